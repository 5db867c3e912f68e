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
    // The link paces block uploads with 1 ms sleeps: the default timer slack of 50 us adds 5 %
    // to each. Set once per sleeping thread.
    static thread_local const bool tightSlack = prctl(PR_SET_TIMERSLACK, kTimerSlackNs) == 0;
    (void)tightSlack;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
