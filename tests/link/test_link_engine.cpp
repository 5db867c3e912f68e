// The engine's passes against the simulator through the in-memory port, without a thread: the
// handshake, keep-alive polls, silence limits, requests waiting for the idle link, the port and the
// tick count (reads and writes: test_link_transfers.cpp).
#include <gtest/gtest.h>

#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using testing::LinkHarness;
using Codes = std::vector<uint32_t>;

void identified(LinkHarness& h) {
    EXPECT_TRUE(h.startIdentified());
}

TEST(LinkEngine, HandshakeWithAnnouncementThenIdentification) {
    sim::SimIdentity id;
    id.modelCode = 'Z';
    id.versionLetter = 'V';
    id.versionNumber = 21;
    id.featureLevel = 12;
    id.hasSubVersion = true;
    id.subVersionLetter = 'b';
    id.subVersionNumber = 5;
    LinkHarness h(id);
    identified(h);
    EXPECT_EQ(h.sink.linkCodes(), (Codes{DeviceAnnounced, IdentifyStarted, IdentityReceived}));
    EXPECT_EQ(h.link.words[0], 'Z' | (0xA8 << 8));
    EXPECT_EQ(h.link.words[1], 'V' | (21 << 8));
    EXPECT_EQ(h.link.words[2], 12);
    EXPECT_EQ(h.link.words[3], 'b' | (5 << 8));
    EXPECT_EQ(h.port.state.load(), Identified);
    EXPECT_FALSE(h.in.identifyPending.load());
}

TEST(LinkEngine, DirectHandshakeHasNoAnnouncedEvent) {
    LinkHarness h;
    h.device.setHandshake(sim::HandshakeKind::Direct);
    identified(h);
    EXPECT_EQ(h.sink.linkCodes(), (Codes{IdentifyStarted, IdentityReceived}));
    // A record the device did not send reads 0xFFFF.
    EXPECT_EQ(h.link.words[3], 0xFFFF);
}

TEST(LinkEngine, AnnouncementFollowedInSameReadByConfirmationIsDiscarded) {
    LinkHarness h({}, {.announceOnOpen = false});
    h.startWithoutThread();
    h.pass();  // Reset -> WaitDevice
    h.port.injectFromDevice({proto::Announce, proto::Reject});
    h.pass();  // the 0xA4 goes with the rest of the read
    EXPECT_EQ(h.state(), WaitDevice);
    EXPECT_EQ(h.in.step.load(), 2u);
    EXPECT_TRUE(h.sink.linkCodes().empty());
    h.port.injectFromDevice({proto::Reject});
    h.pass(3);
    EXPECT_EQ(h.sink.linkCodes().front(), DeviceAnnounced);
}

TEST(LinkEngine, KeepAlivePollAfterHalfSecondOfSilence) {
    LinkHarness h;
    identified(h);
    h.link.setReportIdentity(false);
    h.sink.clear();
    const uint32_t lastIo = h.in.lastIoTime.load();
    ASSERT_TRUE(h.runUntilEvent(KeepAliveAnswered));
    EXPECT_EQ(h.sink.linkCodes(), (Codes{IdentifyStarted, KeepAliveAnswered}));
    EXPECT_GT(h.clock.now() - lastIo, kKeepAliveMs);
    EXPECT_EQ(h.state(), Idle);
    // The poll is cut short on the wire: the host ends it with 0xA5 after the first record.
    ASSERT_TRUE(h.runUntil([&] { return h.in.txCount == 0; }));
    EXPECT_EQ(h.device.identifyRequests(), 2);
    // Polls go on while idle.
    ASSERT_TRUE(h.runUntilEvent(KeepAliveAnswered, 3));
}

TEST(LinkEngine, KeepAliveWithOneRecordCompletesWithoutEvent11) {
    LinkHarness h;
    h.device.setRecords({{proto::TagModel, 'Z', 0xA8}});
    identified(h);
    h.link.setReportIdentity(false);
    h.sink.clear();
    ASSERT_TRUE(h.runUntil([&] { return h.link.identityCalls == 3; }));  // identification, 2 polls
    EXPECT_EQ(h.sink.count(KeepAliveAnswered), 0);
    EXPECT_EQ(h.sink.count(IdentifyStarted), 2);
    EXPECT_EQ(h.state(), Idle);
}

TEST(LinkEngine, NoKeepAliveWhenDisabled) {
    LinkHarness h;
    identified(h);
    h.port.keepAliveEnabled = false;
    h.sink.clear();
    h.pass(5000);  // several seconds of idle link
    EXPECT_TRUE(h.sink.linkCodes().empty());
    EXPECT_EQ(h.state(), Idle);
}

TEST(LinkEngine, SilentDeviceNeverStartsTheTimer) {
    LinkHarness h({}, {.announceOnOpen = false});
    h.startWithoutThread();
    h.pass(3000);
    EXPECT_EQ(h.state(), WaitDevice);
    EXPECT_TRUE(h.sink.linkCodes().empty());
}

// The device announces itself to a waiting link and falls silent after `more` further bytes.
void announceThenFallSilent(LinkHarness& h, long more) {
    h.port.setOptions({.announceOnOpen = false});
    h.startWithoutThread();
    h.pass();
    h.port.withDevice([&](sim::EscSimulator& d) {
        d.powerUp();
        d.faults().silentAfterBytes = d.bytesSent() + more;
    });
}

// Each transaction falls silent; the state's timeout event comes with lParam = step, then 255.
TEST(LinkEngine, SilenceLimitsPostTimeoutThenLinkLost) {
    struct Case {
        const char* name;
        std::function<void(LinkHarness&)> arrange;
        Codes expected;
        intptr_t step;
    };
    const std::vector<Case> cases = {
        {"handshake: one stray byte then nothing",
         [](LinkHarness& h) {
             h.port.setOptions({.announceOnOpen = false});
             h.startWithoutThread();
             h.pass(3);
             h.port.injectFromDevice({0x55});
         },
         {HandshakeTimeout, LinkLost},
         0},
        {"handshake: announcement, then no confirmation",
         [](LinkHarness& h) {
             h.port.setOptions({.announceOnOpen = false});
             h.startWithoutThread();
             h.pass();
             h.port.withDevice([](sim::EscSimulator& d) {
                 d.powerUp();
                 d.faults().silentAfterBytes = d.bytesSent();
             });
         },
         {HandshakeTimeout, LinkLost},
         2},
        {"identification: silent after the count",
         [](LinkHarness& h) { announceThenFallSilent(h, 2); },  // 0xA4, count
         {DeviceAnnounced, IdentifyStarted, IdentifyTimeout, LinkLost},
         3},
        {"identification: silent inside a record",
         [](LinkHarness& h) { announceThenFallSilent(h, 3); },  // 0xA4, count, tag
         {DeviceAnnounced, IdentifyStarted, IdentifyTimeout, LinkLost},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        c.arrange(h);
        ASSERT_TRUE(h.runUntilEvent(LinkLost));
        EXPECT_EQ(h.sink.linkCodes(), c.expected);
        const auto events = h.sink.events();
        EXPECT_EQ(events[events.size() - 2].lParam, c.step);
        EXPECT_EQ(h.state(), WaitDevice);
        EXPECT_TRUE(h.link.reportsIdentity());
    }
}

TEST(LinkEngine, KeepAliveTimeoutPostsOnlyLinkLost) {
    LinkHarness h;
    identified(h);
    h.link.setReportIdentity(false);
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().silentAfterBytes = d.bytesSent(); });
    h.sink.clear();
    ASSERT_TRUE(h.runUntilEvent(LinkLost));
    EXPECT_EQ(h.sink.linkCodes(), (Codes{IdentifyStarted, LinkLost}));
    EXPECT_EQ(h.state(), WaitDevice);
}

TEST(LinkEngine, ReadThatNeverAnswersWarnsThenTimesOut) {
    LinkHarness h;
    identified(h);
    h.port.keepAliveEnabled = false;
    h.port.withDevice(
        [](sim::EscSimulator& d) { d.faults().noAnswerCodes.insert(CmdReadParamsExt); });
    DataBlock block;
    block.code = CmdReadParamsExt;
    block.count = 1;
    h.sink.clear();
    ASSERT_TRUE(h.link.beginRead(block));
    const uint32_t start = h.clock.now();
    ASSERT_TRUE(h.runUntilEvent(LinkLost));
    const auto events = h.sink.events();
    ASSERT_GE(events.size(), 4u);
    // Warnings carry the block's code and come only after 400 ms; the last timeout carries the
    // step.
    size_t warnings = 0;
    for (size_t i = 0; i + 2 < events.size(); ++i) {
        EXPECT_EQ(events[i].wParam, ReadTimeout);
        EXPECT_EQ(events[i].lParam, CmdReadParamsExt);
        ++warnings;
    }
    EXPECT_GT(warnings, 1u);
    EXPECT_EQ(events[events.size() - 2].wParam, ReadTimeout);
    EXPECT_EQ(events[events.size() - 2].lParam, 3);
    EXPECT_EQ(events.back().wParam, LinkLost);
    EXPECT_GT(h.clock.now() - start, kSilenceLimitMs);
    EXPECT_EQ(h.state(), WaitDevice);
}

TEST(LinkEngine, AbandonedReadStopsTheWarnings) {
    LinkHarness h;
    identified(h);
    h.port.keepAliveEnabled = false;
    h.port.withDevice(
        [](sim::EscSimulator& d) { d.faults().noAnswerCodes.insert(CmdReadBlackBoxHead); });
    DataBlock block;
    block.code = CmdReadBlackBoxHead;
    block.count = 1;
    ASSERT_TRUE(h.link.beginRead(block));
    ASSERT_TRUE(h.runUntilEvent(ReadTimeout));
    h.link.abandonRead();
    h.sink.clear();
    h.pass(3000);
    EXPECT_TRUE(h.sink.linkCodes().empty());
    EXPECT_EQ(h.state(), Idle);
}

TEST(LinkEngine, RequestsWithoutAnIdleLinkGiveUpAfterHalfASecond) {
    LinkHarness h({}, {.announceOnOpen = false});
    h.startWithoutThread();
    h.pass(2);
    ASSERT_EQ(h.state(), WaitDevice);
    DataBlock block;
    block.code = CmdReadParamsExt;
    const uint32_t start = h.clock.now();
    EXPECT_FALSE(h.link.beginRead(block));
    EXPECT_GT(h.clock.now() - start, kClaimWaitMs);
    block.code = CmdWriteParamsExt;
    block.data = {1};
    EXPECT_FALSE(h.link.beginWrite(block));
    EXPECT_EQ(h.sink.linkCodes(), (Codes{ReadDone, WriteFailed}));
    const auto events = h.sink.events();
    EXPECT_EQ(events[0].lParam, CmdReadParamsExt);
    EXPECT_EQ(events[1].lParam, CmdWriteParamsExt);
    // A block without data is refused silently.
    DataBlock empty;
    EXPECT_FALSE(h.link.beginWrite(empty));
    EXPECT_EQ(h.sink.linkCodes().size(), 2u);
}

// The 500 ms a request waits for the idle link are measured again from a wrap of the tick count.
TEST(LinkEngine, TickWrapDuringTheIdleClaimRestartsTheWait) {
    LinkHarness h({}, {.announceOnOpen = false});
    h.startWithoutThread();
    h.pass(2);
    ASSERT_EQ(h.state(), WaitDevice);
    h.clock.set(0xFFFFFFFFu - 200);
    DataBlock block;
    block.code = CmdReadParamsExt;
    EXPECT_FALSE(h.link.beginRead(block));
    // 200 ms passed before the wrap; the full wait follows it.
    EXPECT_GT(h.clock.now(), kClaimWaitMs);
    EXPECT_LT(h.clock.now(), kClaimWaitMs + 3 * kClaimPollMs);
    EXPECT_EQ(h.sink.linkCodes(), Codes{ReadDone});
}

TEST(LinkEngine, ClosedPortResetsTheLinkOnce) {
    LinkHarness h;
    identified(h);
    h.sink.clear();
    h.port.state = Closed;
    h.pass(10);
    EXPECT_EQ(h.sink.linkCodes(), Codes{LinkLost});
    EXPECT_EQ(h.state(), Reset);
    EXPECT_FALSE(h.port.hasHandle());
    EXPECT_TRUE(h.in.identifyPending.load());
}

TEST(LinkEngine, OpenPendingIsRetriedUnlessManual) {
    LinkHarness h;
    h.port.setOptions({.failOpen = true});
    h.port.state = OpenPending;
    h.pass(3);
    EXPECT_EQ(h.port.state.load(), OpenPending);
    h.port.setOptions({});
    h.pass();
    EXPECT_EQ(h.port.state.load(), Open);
    LinkHarness manual;
    manual.port.manualOpen = true;
    manual.port.state = OpenPending;
    manual.pass(3);
    EXPECT_EQ(manual.port.opens(), 0);
}

TEST(LinkEngine, TickWrapDuringAWaitRestartsIt) {
    LinkHarness h;
    identified(h);
    h.port.keepAliveEnabled = false;
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().noAnswerCodes.insert(CmdReadParams); });
    h.clock.set(0xFFFFFFFFu - 300);
    DataBlock block;
    block.code = CmdReadParams;
    block.count = 1;
    ASSERT_TRUE(h.link.beginRead(block));
    ASSERT_TRUE(h.runUntil([&] { return h.clock.now() < 1000; }));  // wrapped
    h.sink.clear();
    // The silence measurement restarts at the wrap: no timeout until 800 ms after it.
    ASSERT_TRUE(h.runUntil([&] { return h.clock.now() > 700; }));
    EXPECT_EQ(h.sink.count(LinkLost), 0);
    ASSERT_TRUE(h.runUntilEvent(LinkLost));
    EXPECT_GT(h.clock.now(), kSilenceLimitMs);
}

TEST(LinkEngine, RestartOnTickZeroKeepsTheSilenceTimer) {
    // Zero means "no timer"; a wait restarted exactly at the wrap must not stop for good.
    LinkHarness h;
    identified(h);
    h.port.setOptions({.readWaitMs = 0});
    h.port.keepAliveEnabled = false;
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().noAnswerCodes.insert(CmdReadParams); });
    DataBlock block;
    block.code = CmdReadParams;
    block.count = 1;
    h.clock.set(0xFFFFFF00u);
    ASSERT_TRUE(h.link.beginRead(block));
    ASSERT_TRUE(h.runUntil([&] { return h.in.txCount == 0 && h.in.step.load() == 3; }));
    h.pass(3);  // the code goes out; the device stays silent
    h.clock.set(0);
    h.pass();
    EXPECT_NE(h.in.lastRxTime, 0u);
    h.clock.set(kSilenceLimitMs + 5);
    h.pass();
    EXPECT_EQ(h.sink.count(LinkLost), 1);
}

TEST(LinkEngine, AnnouncementInPlaceOfTheCountRestartsTheLink) {
    LinkHarness h;
    identified(h);
    h.link.setReportIdentity(false);
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().announceInsteadOfCount = true; });
    h.sink.clear();
    ASSERT_TRUE(h.runUntilEvent(LinkLost));
    EXPECT_EQ(h.sink.linkCodes(), (Codes{IdentifyStarted, LinkLost}));
    // The device waits for the host's 0xA3 after its announcement; the link finds it again.
    h.link.announceNextIdentity();
    ASSERT_TRUE(h.runUntilEvent(IdentityReceived));
}

}  // namespace
}  // namespace torvik
