// How long the engine lets a port read wait: until its next timer falls due, at most 50 ms. The
// Wi-Fi port waits that long in poll() instead of checking every 100 microseconds, so an idle
// link sleeps, while the silence limits and the keep-alive interval keep their timing.
#include <gtest/gtest.h>

#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using testing::LinkHarness;

TEST(IdleReadWait, FollowsTheNextTimer) {
    struct Case {
        const char* name;
        uint32_t state;
        uint32_t sinceIo;  // ms since the last port traffic
        uint32_t sinceRx;  // ms since the last transaction activity; 0: no timer runs
        bool keepAlive;
        bool identifyPending;
        uint32_t expected;
    };
    const Case cases[] = {
        {"reset: the next pass has work", Reset, 0, 0, true, false, 0},
        {"idle, keep-alive far off", Idle, 200, 0, true, false, 50},
        {"idle, keep-alive due in 21 ms", Idle, 480, 0, true, false, 21},
        {"idle, keep-alive due now", Idle, 501, 0, true, false, 0},
        {"idle without keep-alive", Idle, 480, 0, false, false, 50},
        {"idle, identification pending", Idle, 10, 0, true, true, 0},
        {"waiting for a device that never spoke", WaitDevice, 0, 0, true, false, 50},
        {"handshake, silence limit in 11 ms", WaitDevice, 0, 790, true, false, 11},
        {"read, warning in 11 ms", Reading, 0, 390, true, false, 11},
        {"read, warning due: passes keep their pace", Reading, 0, 420, true, false, 50},
        {"read, silence limit in 11 ms", Reading, 0, 790, true, false, 11},
        {"identification, silence limit far off", Identify, 0, 100, true, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h({}, {.announceOnOpen = false, .reannounceMs = 0});
        h.in.workerStart();
        h.clock.set(100000);
        h.port.keepAliveEnabled = c.keepAlive;
        h.in.identifyPending = c.identifyPending;
        h.in.linkState = c.state;
        h.in.lastIoTime = 100000 - c.sinceIo;
        h.in.lastRxTime = c.sinceRx == 0 ? 0 : 100000 - c.sinceRx;
        h.pass();
        EXPECT_EQ(h.port.readWaitLimit.load(), c.expected);
    }
}

TEST(IdleReadWait, TickCountThatWentBackRestartsTheTimerFirst) {
    for (uint32_t now : {0u, 5u}) {
        SCOPED_TRACE(now);
        LinkHarness h({}, {.announceOnOpen = false, .reannounceMs = 0});
        h.in.workerStart();
        h.clock.set(now);
        h.in.linkState = Reading;
        h.in.lastRxTime = 0xFFFFFF00u;
        h.pass();  // no wait: this pass restarts the silence timer
        EXPECT_EQ(h.port.readWaitLimit.load(), 0u);
        h.pass();
        EXPECT_EQ(h.port.readWaitLimit.load(), 50u);
        EXPECT_EQ(h.sink.count(LinkLost), 0);
    }
}

}  // namespace
}  // namespace torvik
