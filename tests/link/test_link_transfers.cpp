// The engine's reads and writes against the simulator through the in-memory port, without a
// thread: check words, rejected and resent blocks, limits of what is sent, and a read that meets
// another transfer.
#include <gtest/gtest.h>

#include <numeric>

#include "link/crc.h"
#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using testing::LinkHarness;
using Codes = std::vector<uint32_t>;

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
        EXPECT_TRUE(h.startIdentified());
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
        // The loop waits for the engine to return to Idle rather than for one event, because the
        // case decides whether the event is ReadDone or ReadFailed.
        ASSERT_TRUE(h.runUntil([&] { return h.state() == Idle; }));
        const auto events = h.sink.events();
        // A read posts exactly one event; its wParam carries the outcome and its lParam echoes the
        // block code.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].wParam, c.expected);
        EXPECT_EQ(events[0].lParam, c.code);
        // Length becomes the count of bytes received, so the empty cases end at 0 even though the
        // block started with three bytes.
        EXPECT_EQ(block.length, c.data.size());
        // The {9, 9, 9} put in before the read must be replaced in every case, including the empty
        // ones, which end with no data.
        EXPECT_EQ(block.data, c.data);  // a failed check keeps what arrived
    }
}

// No block is set for code 0x99 in the simulator, and the failure still names the requested code.
TEST(LinkEngine, ReadOfUnknownBlockPostsReadFailed) {
    LinkHarness h;
    EXPECT_TRUE(h.startIdentified());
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
    EXPECT_TRUE(h.startIdentified());
    // The simulator rejects the first two block transmissions, and both are sends of block one.
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().rejectFirstBlocks = 2; });
    DataBlock image;
    image.data = imageOf(3, sim::EscSimulator::kFirmwareBlockSize);
    image.length = sim::EscSimulator::kFirmwareBlockSize;
    image.count = 3;
    image.code = CmdWriteFirmware;
    // With a total of 3, each WriteProgress carries the number of blocks still to send, which is 3
    // before the first block is accepted.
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
    // The first block is sent three times, so 3 appears three times, followed by 2 and 1.
    EXPECT_EQ(progress, (std::vector<intptr_t>{3, 3, 3, 2, 1}));
    EXPECT_EQ(h.sink.events().back().lParam, CmdWriteFirmware);
    EXPECT_EQ(h.device.uploadedImage(), image.data);
    // After the write succeeds, slowWrite is clear and the retry budget is back at kBlockRetries
    // for the next write.
    EXPECT_FALSE(h.in.slowWrite);
    EXPECT_EQ(h.in.retriesLeft, kBlockRetries);
}

TEST(LinkEngine, WriteFailsAfterFourRejectionsAndNextByteRestartsHandshake) {
    LinkHarness h;
    EXPECT_TRUE(h.startIdentified());
    // Keep-alive is off so that the only byte seen after the failure is the simulator's power-up.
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
    // Each of the four sends gets a WriteProgress, and when the fourth rejection brings the retry
    // budget to 0 the engine posts WriteFailed.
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
        EXPECT_TRUE(h.startIdentified());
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
    EXPECT_TRUE(h.startIdentified());
    DataBlock block;
    block.data = {1, 2, 3, 4};
    // The buffer holds four bytes, two blocks of two, but the code is unknown. The engine still
    // posts progress and block-started for both blocks, and the port's byte count does not move.
    block.length = 2;
    block.count = 2;
    block.code = 0x77;
    h.sink.clear();
    const long before = h.port.bytesWritten();
    ASSERT_TRUE(h.link.beginWrite(block));
    // No Done or Failed event ends this write, so a fixed 20 passes stand in for waiting on an
    // event.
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
        EXPECT_TRUE(h.startIdentified());
        DataBlock block;
        block.data.assign(c.dataSize, 0x55);
        block.length = c.length;
        block.count = c.count;
        block.code = c.code;
        h.port.withDevice([&](sim::EscSimulator& d) { d.setWriteLength(c.code, c.length); });
        h.sink.clear();
        ASSERT_TRUE(h.link.beginWrite(block));
        ASSERT_TRUE(h.runUntilEvent(WriteFailed));
        // Each refused block drops the whole transfer: no blocks remain, and the failure names the
        // code.
        EXPECT_EQ(h.in.blocksLeft.load(), 0);
        EXPECT_EQ(h.sink.events().back().lParam, c.code);
    }
}

TEST(LinkEngine, SilentWriteTimesOut) {
    LinkHarness h;
    EXPECT_TRUE(h.startIdentified());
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

// A read requested while another read runs takes the link at once and restarts the transfer
// with the new block; the stalled block keeps what it held.
TEST(LinkEngine, ReadRequestedDuringAReadRestartsWithTheNewBlock) {
    LinkHarness h;
    EXPECT_TRUE(h.startIdentified());
    h.port.keepAliveEnabled = false;
    const std::vector<uint8_t> table = {5, 6, 7};
    h.port.withDevice([&](sim::EscSimulator& d) {
        // The device takes the parameter request and never answers it, while the attribute table
        // answers at once.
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
    // The second request is checked for not consuming clock time before it returns, which shows it
    // took the link from the stalled read.
    const uint32_t before = h.clock.now();
    ASSERT_TRUE(h.link.beginRead(next));
    EXPECT_EQ(h.clock.now(), before);  // no wait for an idle link
    ASSERT_TRUE(h.runUntilEvent(ReadDone));
    EXPECT_EQ(h.sink.linkCodes(), Codes{ReadDone});
    EXPECT_EQ(h.sink.events().back().lParam, CmdReadAttribTable);
    EXPECT_EQ(next.data, table);
    // The stalled read's block is not touched by its own timeout or by the new read.
    EXPECT_EQ(stalled.data, std::vector<uint8_t>{0xEE});
    EXPECT_EQ(h.state(), Idle);
}

TEST(LinkEngine, ReadBetweenTwoBlocksLeavesTheWriteIntact) {
    testing::LinkHarness h;
    // The engine starts without a thread and waits for IdentityReceived, so the events from the
    // handshake stay in the sink for the end check.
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
    // After the read completes, the write resumes on its own, and the simulator's image must match
    // all three blocks.
    ASSERT_TRUE(h.runUntilEvent(WriteDone));
    EXPECT_EQ(h.sink.events().back().lParam, CmdWriteFirmware);
    EXPECT_EQ(h.device.uploadedImage(), image.data);
}

}  // namespace
}  // namespace torvik
