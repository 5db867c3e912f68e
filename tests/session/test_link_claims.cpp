// A job's request that finds the link busy waits on the session's timer, never on the caller's
// thread: it goes out once the link is idle, or is given up after 500 ms as the link reports a
// busy link. Without Qt or threads, on the manual clock.
#include <gtest/gtest.h>

#include <optional>

#include "demo/demo_tables.h"
#include "tests/support/session_harness.h"

namespace torvik::test {
namespace {

// The session on the manual clock, its timers run by the test rather than slept through.
struct ClaimHarness : SessionHarness {
    ClaimHarness() { clock.setSleepsAtOnce(false); }
};

// Lets `ms` pass in steps of the session's timers, running those due at each step.
void pass(SessionHarness& h, uint32_t ms, const std::function<void(uint32_t)>& atStep = {}) {
    for (uint32_t t = kClaimPollMs; t <= ms; t += kClaimPollMs) {
        h.clock.advance(kClaimPollMs);
        if (atStep)
            atStep(t);
        std::deque<std::function<void()>> due;
        due.swap(h.view.timers);
        for (auto& timer : due)
            timer();
        h.drain();
    }
}

TEST(LinkClaims, BusyLinkIsClaimedWhenIdleOrGivenUpAfterHalfASecond) {
    struct Request {
        const char* what;
        std::function<void(EscSession&)> make;
        const char* transfer;
        uint32_t givenUpAs;  // the link event of a request that found the link busy
        uint8_t code;
    };
    const Request requests[] = {
        {"ESC Setup", [](EscSession& s) { s.escSetup(); }, "read 0x83", ReadDone, CmdReadParamsExt},
        {"Save",
         [](EscSession& s) {
             (void)s.writeSettings(demo::demoParamBlock(demo::DemoModel::ZentraGT),
                                   CmdWriteParamsExt);
         },
         "write 0xA2", WriteFailed, CmdWriteParamsExt},
        {"BlackBox", [](EscSession& s) { s.readBlackBox(); }, "read 0x91", ReadDone,
         CmdReadBlackBoxHead},
    };
    struct Wait {
        std::optional<uint32_t> idleAfter;  // none: the link stays busy
        uint32_t busyState;
    };
    const Wait waits[] = {
        {0, KeepAlive},
        {200, KeepAlive},
        {500, Identify},
        {std::nullopt, KeepAlive},
        {std::nullopt, WaitDevice},
    };
    for (const Request& r : requests) {
        for (const Wait& w : waits) {
            SCOPED_TRACE(std::string(r.what) + ", idle after " +
                         (w.idleAfter ? std::to_string(*w.idleAfter) : "never") + " ms");
            ClaimHarness h;
            h.identify('Z', 17);
            if (w.idleAfter != 0u)
                h.in.linkState = w.busyState;
            const size_t posted = h.sink.events().size();
            const uint32_t start = h.clock.now();
            r.make(h.session);
            h.drain();
            std::optional<uint32_t> claimedAt;
            std::optional<uint32_t> givenUpAt;
            const auto look = [&](uint32_t t) {
                if (!claimedAt && h.transfer() == r.transfer)
                    claimedAt = t;
                if (!givenUpAt && h.sink.events().size() > posted)
                    givenUpAt = t;
            };
            look(0);
            pass(h, 700, [&](uint32_t t) {
                look(t - kClaimPollMs);
                if (w.idleAfter == t)
                    h.idle();
            });
            look(700);

            const auto events = h.sink.events();
            if (w.idleAfter) {
                EXPECT_EQ(claimedAt, w.idleAfter);
                EXPECT_FALSE(givenUpAt) << "event " << events[posted].wParam;
                continue;
            }
            EXPECT_FALSE(claimedAt);
            // The last poll at 500 ms still finds it busy; the next one gives up.
            EXPECT_EQ(givenUpAt, kClaimWaitMs + kClaimPollMs);
            ASSERT_GT(events.size(), posted);
            EXPECT_EQ(events[posted].wParam, r.givenUpAs);
            EXPECT_EQ(events[posted].lParam, r.code);
            EXPECT_GT(h.clock.now() - start, kClaimWaitMs);
            EXPECT_EQ(h.in.linkState.load(), w.busyState) << "the busy link was left alone";
        }
    }
}

// The settings read and the write end as they do when the link never became idle: the read
// finds no parameter block, the write was not taken.
TEST(LinkClaims, GivenUpRequestsEndTheirJobs) {
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "write" : "read");
        ClaimHarness h;
        h.identify('Z', 17);
        h.in.linkState = KeepAlive;
        if (write)
            ASSERT_TRUE(h.session.writeSettings(demo::demoParamBlock(demo::DemoModel::ZentraGT),
                                                CmdWriteParamsExt));
        else
            h.session.escSetup();
        h.drain();
        EXPECT_FALSE(h.session.jobs().idle());
        pass(h, kClaimWaitMs + 2 * kClaimPollMs);
        EXPECT_TRUE(h.session.jobs().idle());
        EXPECT_TRUE(h.view.timers.empty());
        EXPECT_EQ(h.session.state(), ConnectionState::Identified);
    }
}

// A request that waits ends with its job when the link is lost: the link that becomes idle
// afterwards is not claimed for it, and the next connection's request goes out at once.
TEST(LinkClaims, WaitEndsWithTheLostLink) {
    ClaimHarness h;
    h.identify('Z', 17);
    h.in.linkState = KeepAlive;
    h.session.escSetup();
    h.drain();
    pass(h, 100);
    ASSERT_EQ(h.transfer(), "");
    h.event(LinkLost);
    pass(h, kClaimWaitMs + 2 * kClaimPollMs);
    EXPECT_EQ(h.transfer(), "");
    EXPECT_EQ(h.sink.count(ReadDone), 0);
    EXPECT_TRUE(h.session.jobs().idle());

    h.identify('Z', 17);
    h.session.escSetup();
    h.drain();
    EXPECT_EQ(h.transfer(), "read 0x83");
}

// The wait is measured on the session's clock: a tick count that wraps restarts it.
TEST(LinkClaims, TickWrapRestartsTheWait) {
    ClaimHarness h;
    h.identify('Z', 17);
    h.in.linkState = KeepAlive;
    h.clock.set(0xFFFFFFFFu - 195);
    h.session.escSetup();
    h.drain();
    pass(h, 200 + kClaimWaitMs);
    EXPECT_EQ(h.sink.count(ReadDone), 0);
    pass(h, 2 * kClaimPollMs);
    EXPECT_EQ(h.sink.count(ReadDone), 1);
}

// On a clock that moves when slept on (the tests' windows), the wait is slept through at once,
// without timers: the request is given up before the call returns.
TEST(LinkClaims, ClockThatMovesWhenSleptOnIsSleptThrough) {
    SessionHarness h;
    h.identify('Z', 17);
    h.in.linkState = KeepAlive;
    const uint32_t start = h.clock.now();
    h.session.escSetup();
    EXPECT_EQ(h.sink.count(ReadDone), 1);
    EXPECT_GT(h.clock.now() - start, kClaimWaitMs);
    EXPECT_TRUE(h.view.timers.empty());
}

}  // namespace
}  // namespace torvik::test
