// The engine's passes against the simulator through the in-memory port, without a thread.
#include <gtest/gtest.h>

#include <numeric>

#include "link/crc.h"
#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using testing::LinkHarness;
using Codes = std::vector<uint32_t>;

LinkHarness* identified(LinkHarness& h) {
    h.startWithoutThread();
    EXPECT_TRUE(h.runUntilEvent(IdentityReceived));
    EXPECT_TRUE(h.runUntil([&] { return h.state() == Idle && h.in.txCount == 0; }));
    return &h;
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

TEST(LinkEngine, ReadsPassByCrcOrAdditiveValueAndFailOtherwise) {
    struct Case {
        const char* name;
        uint8_t code;
        std::vector<uint8_t> data;
        sim::CheckKind check;
        bool damaged;
        uint32_t expected;
    };
    std::vector<uint8_t> big(1500);
    std::iota(big.begin(), big.end(), 0);
    const std::vector<Case> cases = {
        {"crc", CmdReadParamsExt, big, sim::CheckKind::Crc, false, ReadDone},
        {"additive",
         CmdReadAttribTable,
         {0xFF, 0xFF, 1, 2},
         sim::CheckKind::Additive,
         false,
         ReadDone},
        {"damaged", CmdReadParams, {1, 2, 3}, sim::CheckKind::Crc, true, ReadFailed},
        {"empty", CmdReadBlackBoxData, {}, sim::CheckKind::Crc, false, ReadDone},
        {"0x93 without check word, empty",
         CmdResetBlackBox,
         {},
         sim::CheckKind::Crc,
         false,
         ReadDone},
        {"0x93 with data fails", CmdResetBlackBox, {1, 2}, sim::CheckKind::Crc, false, ReadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        identified(h);
        h.port.withDevice([&](sim::EscSimulator& d) {
            d.setBlock(c.code, c.data);
            d.setCheckKind(c.check);
            d.faults().wrongCheckWords = c.damaged;
        });
        DataBlock block;
        block.code = c.code;
        block.count = 1;
        block.data = {9, 9, 9};
        h.sink.clear();
        ASSERT_TRUE(h.link.beginRead(block));
        ASSERT_TRUE(h.runUntil([&] { return h.state() == Idle; }));
        const auto events = h.sink.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].wParam, c.expected);
        EXPECT_EQ(events[0].lParam, c.code);
        EXPECT_EQ(block.length, c.data.size());
        EXPECT_EQ(block.data, c.data);  // a failed check keeps what arrived
    }
}

TEST(LinkEngine, ReadOfUnknownBlockPostsReadFailed) {
    LinkHarness h;
    identified(h);
    DataBlock block;
    block.code = 0x99;
    block.count = 1;
    h.sink.clear();
    ASSERT_TRUE(h.link.beginRead(block));
    ASSERT_TRUE(h.runUntilEvent(ReadFailed));
    EXPECT_EQ(h.sink.events()[0].lParam, 0x99);
}

std::vector<uint8_t> imageOf(size_t blocks, size_t size) {
    std::vector<uint8_t> image(blocks * size);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return image;
}

TEST(LinkEngine, MultiBlockWriteResendsARejectedBlock) {
    LinkHarness h;
    identified(h);
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().rejectFirstBlocks = 2; });
    DataBlock image;
    image.data = imageOf(3, sim::EscSimulator::kFirmwareBlockSize);
    image.length = sim::EscSimulator::kFirmwareBlockSize;
    image.count = 3;
    image.code = CmdWriteFirmware;
    h.link.setBlocksTotal(3);
    h.sink.clear();
    ASSERT_TRUE(h.link.beginWrite(image));
    ASSERT_TRUE(h.runUntilEvent(WriteDone));
    // Two rejections of the first block: WriteProgress repeated with the same blocksLeft.
    EXPECT_EQ(h.sink.linkCodes(),
              (Codes{WriteProgress, WriteBlockStarted, WriteProgress, WriteBlockStarted,
                     WriteProgress, WriteBlockStarted, WriteProgress, WriteBlockStarted,
                     WriteProgress, WriteBlockStarted, WriteDone}));
    std::vector<intptr_t> progress;
    for (const auto& e : h.sink.events())
        if (e.wParam == WriteProgress)
            progress.push_back(e.lParam);
    EXPECT_EQ(progress, (std::vector<intptr_t>{3, 3, 3, 2, 1}));
    EXPECT_EQ(h.sink.events().back().lParam, CmdWriteFirmware);
    EXPECT_EQ(h.device.uploadedImage(), image.data);
    EXPECT_FALSE(h.in.slowWrite);
    EXPECT_EQ(h.in.retriesLeft, kBlockRetries);
}

TEST(LinkEngine, WriteFailsAfterFourRejectionsAndNextByteRestartsHandshake) {
    LinkHarness h;
    identified(h);
    h.port.keepAliveEnabled = false;
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().rejectAll = true; });
    DataBlock params;
    params.data = {1, 2, 3, 4, 5};
    params.length = 5;
    params.count = 1;
    params.code = CmdWriteParamsExt;
    h.port.withDevice([](sim::EscSimulator& d) { d.setWriteLength(CmdWriteParamsExt, 5); });
    h.sink.clear();
    ASSERT_TRUE(h.link.beginWrite(params));
    ASSERT_TRUE(h.runUntilEvent(WriteFailed));
    EXPECT_EQ(h.device.rejectedBlocks(), 4);
    EXPECT_EQ(h.sink.count(WriteProgress), 4);
    EXPECT_EQ(h.in.retriesLeft, 0u);
    EXPECT_EQ(h.state(), Idle);
    h.sink.clear();
    h.port.withDevice([](sim::EscSimulator& d) { d.powerUp(); });  // a stray byte while idle
    ASSERT_TRUE(h.runUntilEvent(LinkLost));
    EXPECT_EQ(h.sink.linkCodes(), Codes{LinkLost});
    EXPECT_EQ(h.state(), WaitDevice);
}

TEST(LinkEngine, ParameterWriteCarriesCrcAndExactLength) {
    for (uint8_t code : {CmdWriteParams, CmdWriteParamsExt}) {
        LinkHarness h;
        identified(h);
        DataBlock params;
        params.data = imageOf(1, 300);
        params.length = 300;
        params.count = 1;
        params.code = code;
        h.port.withDevice([&](sim::EscSimulator& d) { d.setWriteLength(code, 300); });
        h.sink.clear();
        ASSERT_TRUE(h.link.beginWrite(params));
        ASSERT_TRUE(h.runUntilEvent(WriteDone));
        ASSERT_NE(h.device.lastWrite(code), nullptr);
        EXPECT_EQ(*h.device.lastWrite(code), params.data);
        EXPECT_TRUE(h.device.lastWriteCrcOk());
        EXPECT_EQ(h.device.lastWriteCrc(), crc16(params.data.data(), params.data.size()));
    }
}

TEST(LinkEngine, UnknownWriteCodeSendsNothing) {
    LinkHarness h;
    identified(h);
    DataBlock block;
    block.data = {1, 2, 3, 4};
    block.length = 2;
    block.count = 2;
    block.code = 0x77;
    h.sink.clear();
    const long before = h.port.bytesWritten();
    ASSERT_TRUE(h.link.beginWrite(block));
    h.pass(20);
    EXPECT_EQ(h.sink.linkCodes(),
              (Codes{WriteProgress, WriteBlockStarted, WriteProgress, WriteBlockStarted}));
    EXPECT_EQ(h.port.bytesWritten(), before);
}

TEST(LinkEngine, BlockOutsideTheImageOrTooLongIsNotSent) {
    struct Case {
        uint8_t code;
        size_t dataSize;
        uint16_t length;
        uint8_t count;
    };
    const Case cases[] = {
        {CmdWriteFirmware, 100, 60, 2},      // second block would read past the image
        {CmdWriteParamsExt, 2047, 2047, 1},  // CRC frame longer than the transmit queue allows
        {CmdWriteFirmware, 1, 1, 1},         // plain frame shorter than its two header bytes
    };
    for (const auto& c : cases) {
        LinkHarness h;
        identified(h);
        DataBlock block;
        block.data.assign(c.dataSize, 0x55);
        block.length = c.length;
        block.count = c.count;
        block.code = c.code;
        h.port.withDevice([&](sim::EscSimulator& d) { d.setWriteLength(c.code, c.length); });
        h.sink.clear();
        ASSERT_TRUE(h.link.beginWrite(block));
        ASSERT_TRUE(h.runUntilEvent(WriteFailed));
        EXPECT_EQ(h.in.blocksLeft.load(), 0);
        EXPECT_EQ(h.sink.events().back().lParam, c.code);
    }
}

TEST(LinkEngine, SilentWriteTimesOut) {
    LinkHarness h;
    identified(h);
    h.port.withDevice(
        [](sim::EscSimulator& d) { d.faults().silentAfterBytes = d.bytesSent() + 1; });
    DataBlock image;
    image.data = imageOf(2, 1028);
    image.length = 1028;
    image.count = 2;
    image.code = CmdWriteFirmware;
    h.sink.clear();
    ASSERT_TRUE(h.link.beginWrite(image));
    ASSERT_TRUE(h.runUntilEvent(LinkLost));
    EXPECT_EQ(h.sink.linkCodes(),
              (Codes{WriteProgress, WriteBlockStarted, WriteTimeout, LinkLost}));
    EXPECT_EQ(h.in.blocksLeft.load(), 0);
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

// A read requested while another read runs takes the link at once and restarts the transfer
// with the new block; the stalled block keeps what it held.
TEST(LinkEngine, ReadRequestedDuringAReadRestartsWithTheNewBlock) {
    LinkHarness h;
    identified(h);
    h.port.keepAliveEnabled = false;
    const std::vector<uint8_t> table = {5, 6, 7};
    h.port.withDevice([&](sim::EscSimulator& d) {
        d.faults().noAnswerCodes.insert(CmdReadParamsExt);
        d.setBlock(CmdReadAttribTable, table);
    });
    DataBlock stalled;
    stalled.code = CmdReadParamsExt;
    stalled.count = 1;
    stalled.data = {0xEE};
    ASSERT_TRUE(h.link.beginRead(stalled));
    ASSERT_TRUE(h.runUntilEvent(ReadTimeout));  // the device took the request and stays silent
    h.sink.clear();

    DataBlock next;
    next.code = CmdReadAttribTable;
    next.count = 1;
    const uint32_t before = h.clock.now();
    ASSERT_TRUE(h.link.beginRead(next));
    EXPECT_EQ(h.clock.now(), before);  // no wait for an idle link
    ASSERT_TRUE(h.runUntilEvent(ReadDone));
    EXPECT_EQ(h.sink.linkCodes(), Codes{ReadDone});
    EXPECT_EQ(h.sink.events().back().lParam, CmdReadAttribTable);
    EXPECT_EQ(next.data, table);
    EXPECT_EQ(stalled.data, std::vector<uint8_t>{0xEE});
    EXPECT_EQ(h.state(), Idle);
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

namespace torvik {
namespace {

TEST(LinkEngine, ReadBetweenTwoBlocksLeavesTheWriteIntact) {
    testing::LinkHarness h;
    h.startWithoutThread();
    ASSERT_TRUE(h.runUntilEvent(IdentityReceived));
    const std::vector<uint8_t> params = {4, 5, 6};
    h.port.withDevice([&](sim::EscSimulator& d) { d.setBlock(CmdReadParams, params); });
    DataBlock image;
    image.data.resize(3 * 1028);
    for (size_t i = 0; i < image.data.size(); ++i)
        image.data[i] = static_cast<uint8_t>(i % 253);
    image.length = 1028;
    image.count = 3;
    image.code = CmdWriteFirmware;
    ASSERT_TRUE(h.link.beginWrite(image));
    // Stop in the idle moment after the first block was accepted.
    ASSERT_TRUE(h.runUntil([&] { return h.device.acceptedBlocks() == 1 && h.state() == Idle; }));
    DataBlock block;
    block.code = CmdReadParams;
    block.count = 1;
    ASSERT_TRUE(h.link.beginRead(block));
    ASSERT_TRUE(h.runUntilEvent(ReadDone));
    EXPECT_EQ(block.data, params);
    ASSERT_TRUE(h.runUntilEvent(WriteDone));
    EXPECT_EQ(h.sink.events().back().lParam, CmdWriteFirmware);
    EXPECT_EQ(h.device.uploadedImage(), image.data);
}

}  // namespace
}  // namespace torvik
