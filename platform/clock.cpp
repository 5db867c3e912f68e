#include "platform/clock.h"

#include <sys/prctl.h>

#include <chrono>
#include <thread>

namespace torvik {

namespace {
constexpr unsigned long kTimerSlackNs = 1000;
}  // namespace

uint32_t SteadyClock::now() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

void SteadyClock::sleep(uint32_t ms) {
    // Sleeps to the start of the tick `ms` ticks on rather than for `ms` from now: the link paces
    // reports with 1 ms sleeps, one per tick, and a relative sleep's overshoot (tens of
    // microseconds) would add up over a firmware upload. The tight timer slack keeps the wake-up
    // close to the boundary. Set once per sleeping thread.
    static thread_local const bool tightSlack = prctl(PR_SET_TIMERSLACK, kTimerSlackNs) == 0;
    (void)tightSlack;
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    using namespace std::chrono;
    const auto tick = duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
    std::this_thread::sleep_until(steady_clock::time_point(tick + milliseconds(ms)));
}

SteadyClock& SteadyClock::instance() {
    static SteadyClock clock;
    return clock;
}

void ManualClock::sleep(uint32_t ms) {
    ticks_.fetch_add(ms);
    // Let the other thread of a threaded test run; time itself does not depend on this.
    if (const uint32_t pace = realPace_.load(); pace != 0 && ms != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(uint64_t{ms} * pace));
    else
        std::this_thread::yield();
}

}  // namespace torvik
