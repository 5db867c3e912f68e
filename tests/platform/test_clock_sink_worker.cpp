/*
 * Checks the platform timing and threading helpers. A ManualClock started just below the 32-bit
 * top wraps when slept past it, and ticksSince reports such a wrapped pair as no value. A
 * RecordingSink keeps the order of events posted from another thread. A WorkerThread started once
 * parks its loop at passGate while held, resumes on release, and joins on stop even while held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/worker_thread.h"
#include "tests/support/recording_sink.h"

namespace torvik {
namespace {

TEST(Clock, ManualClockWrapsAndSleepAdvances) {
    ManualClock clock(0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 wraps past 2^32 to 0x10.
    clock.sleep(0x20);
    EXPECT_EQ(clock.now(), 0x10u);
    EXPECT_EQ(ticksSince(0xFFFFFFF0u, clock.now()), std::nullopt);  // wrapped: restart
    // An unwrapped pair gives the plain difference, 350 - 100 = 250.
    EXPECT_EQ(ticksSince(100, 350), 250u);
    const uint32_t a = SteadyClock::instance().now();
    const uint32_t b = SteadyClock::instance().now();
    EXPECT_TRUE(ticksSince(a, b).has_value());
}

TEST(RecordingSink, KeepsOrderAcrossThreads) {
    RecordingSink sink;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            sink.post(kLinkEventMessage, 6, i);
    });
    ASSERT_TRUE(sink.waitFor(6, 100));
    poster.join();
    const auto events = sink.events();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(events[static_cast<size_t>(i)].lParam, i);
}

TEST(WorkerThread, HoldParksBetweenPassesAndStopJoins) {
    WorkerThread worker;
    std::atomic<int> passes{0};
    worker.setRunning(true);
    ASSERT_TRUE(worker.start([&] {
        while (worker.running()) {
            ++passes;
            worker.passGate();
        }
    }));
    // A second start while the first loop runs is refused.
    EXPECT_FALSE(worker.start([] {}));
    while (passes.load() < 10)
        std::this_thread::yield();
    worker.hold();
    // After hold returns, the count must stay at this value through the yields below.
    const int parked = passes.load();
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(passes.load(), parked);
    worker.release();
    while (passes.load() < parked + 10)
        std::this_thread::yield();
    worker.hold();  // stop works while held, too
    worker.stop();
    EXPECT_FALSE(worker.started());
}

}  // namespace
}  // namespace torvik
