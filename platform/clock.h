#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/wake_signal.h"

namespace torvik {

// The 32-bit millisecond tick count and sleeping, behind an interface so that tests drive time.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, truncated to 32 bits; wraps like the system tick
    // count.
    [[nodiscard]] virtual uint32_t now() const = 0;
    // Returns once the tick count has advanced by `ms` from its value at the call.
    virtual void sleep(uint32_t ms) = 0;
    // Waits up to `ms` with nothing to do, ended early by `signal`. Clocks whose time moves only
    // when slept on just sleep.
    virtual void waitForWake(WakeSignal& signal, uint32_t ms) {
        (void)signal;
        sleep(ms);
    }
    // Whether sleep() returns at once, its time moving by being slept on: a thread that must not
    // block may then sleep on it instead of waiting for its owner's timers.
    [[nodiscard]] virtual bool sleepsAtOnce() const { return false; }
};

// Real time from std::chrono::steady_clock.
class SteadyClock final : public Clock {
  public:
    [[nodiscard]] uint32_t now() const override;
    void sleep(uint32_t ms) override;
    void waitForWake(WakeSignal& signal, uint32_t ms) override { signal.waitFor(ms); }
    static SteadyClock& instance();
};

// Time that moves only when told to, or when somebody sleeps on it (sleeping advances it, so
// waits inside the code under test complete at once). Safe to use from several threads.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(uint32_t start = 1000) : ticks_(start) {}
    [[nodiscard]] uint32_t now() const override { return ticks_.load(); }
    void sleep(uint32_t ms) override;
    void advance(uint32_t ms) { ticks_.fetch_add(ms); }
    void set(uint32_t ticks) { ticks_.store(ticks); }
    // With several threads on the clock, each sleeping millisecond also takes this many real
    // microseconds, so that no thread runs through another's time limit before that one runs at
    // all (a starved worker would otherwise see a request give up on it in no real time).
    void setRealPace(uint32_t microsPerMs) { realPace_.store(microsPerMs); }
    // On unless turned off by a test that runs its owner's timers itself.
    [[nodiscard]] bool sleepsAtOnce() const override { return sleepsAtOnce_.load(); }
    void setSleepsAtOnce(bool atOnce) { sleepsAtOnce_.store(atOnce); }

  private:
    std::atomic<uint32_t> ticks_;
    std::atomic<uint32_t> realPace_{0};
    std::atomic<bool> sleepsAtOnce_{true};
};

// Milliseconds from `start` to `now`, or nothing when the tick count went back (it wrapped):
// the caller then restarts its measurement rather than ending the wait.
[[nodiscard]] inline std::optional<uint32_t> ticksSince(uint32_t start, uint32_t now) {
    if (now < start)
        return std::nullopt;
    return now - start;
}

}  // namespace torvik
