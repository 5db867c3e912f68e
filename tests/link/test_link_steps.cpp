// The step routines fed byte by byte in every link state, without a port or a thread.
#include <gtest/gtest.h>

#include "link/block_frame.h"
#include "tests/support/link_harness.h"
#include "tests/support/recording_sink.h"

namespace torvik {
namespace {

using testing::TestLink;
using Codes = std::vector<uint32_t>;

struct Steps : ::testing::Test {
    Steps() {
        // Registering the sink as the owner window makes every posted event land in it, and
        // reporting identities makes polls read every record instead of ending after the first
        // one, as the keep-alive test below shows.
        link.setOwnerWindow(&sink);
        link.setReportIdentity(true);
    }
    // Returns the bytes still waiting to be sent, `txCount` of them starting at `txHead`, without
    // consuming them.
    std::vector<uint8_t> queued() const {
        return {in.txBuf.begin() + in.txHead, in.txBuf.begin() + in.txHead + in.txCount};
    }
    // Acts as if the port had sent everything queued, so the next `queued()` shows only the reply
    // to the next byte.
    void drain() {
        in.txCount = 0;
        in.txHead = 0;
    }
    // Hands the bytes to `identifyStep` one at a time, in order, as the worker does with each byte
    // it receives.
    void feedIdentify(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            in.identifyStep(b);
    }
    // Members are built in declaration order: `link` takes `clock` and `in` takes `link`, so these
    // four must stay in this order.
    ManualClock clock;
    RecordingSink sink;
    TestLink link{clock};
    LinkBaseTestAccess in{link};
};

// Step 1 with no byte queues the request. After the count (3), each record is a tag and two bytes,
// and every record but the last is answered with Next. The fourth word keeps 0xFFFF because no
// record filled it.
TEST_F(Steps, IdentificationRequestsRecordByRecord) {
    in.linkState = Identify;
    in.step = 1;
    in.identifyStep();
    EXPECT_EQ(queued(), std::vector<uint8_t>{proto::IdentifyRequest});
    drain();
    feedIdentify({3, 0x11, 'Z', 0xA8});
    EXPECT_EQ(queued(), std::vector<uint8_t>{proto::Next});
    drain();
    feedIdentify({0x77});  // stray bytes between records are ignored
    feedIdentify({0x13, 'V', 21});
    EXPECT_EQ(queued(), std::vector<uint8_t>{proto::Next});
    drain();
    feedIdentify({0x15, 12, 0});
    EXPECT_TRUE(queued().empty());  // the last record: the device sends 0xA5 next
    feedIdentify({proto::End});
    EXPECT_EQ(in.linkState.load(), Idle);
    EXPECT_EQ(sink.linkCodes(), (Codes{IdentifyStarted, IdentityReceived}));
    EXPECT_EQ(link.words, (std::array<uint16_t, 4>{'Z' | 0xA800, 'V' | (21 << 8), 12, 0xFFFF}));
}

// The zero count is skipped, so 2 becomes the count. Both records carry tag 0x11, so the second
// record's bytes, 'Y' and 0xA8, replace the first.
TEST_F(Steps, CountOfZeroIsReadAgainAndRepeatedTagOverwrites) {
    in.linkState = Identify;
    in.step = 1;
    in.identifyStep();
    feedIdentify({0, 2, 0x11, 1, 2, 0x11, 'Y', 0xA8, proto::End});
    EXPECT_EQ(in.recordCount, 2u);
    EXPECT_EQ(link.words[0], 'Y' | 0xA800);
}

// An announcement where the count belongs means the device has restarted: the link goes to Reset
// and reports the loss.
TEST_F(Steps, AnnouncementAsCountResetsTheLink) {
    in.linkState = Identify;
    in.step = 1;
    in.identifyStep();
    feedIdentify({proto::Announce});
    EXPECT_EQ(in.linkState.load(), Reset);
    EXPECT_EQ(sink.linkCodes(), (Codes{IdentifyStarted, LinkLost}));
}

TEST_F(Steps, KeepAlivePollCutShortOnlyWhileIdentitiesAreNotReported) {
    // The fixture is shared by both passes, so the sink and queue are cleared each time. Without
    // reporting, the first record ends the poll with End and posts KeepAliveAnswered. With
    // reporting, the link asks for the next record and stays in KeepAlive.
    for (bool report : {false, true}) {
        SCOPED_TRACE(report);
        sink.clear();
        drain();
        link.setReportIdentity(report);
        in.linkState = KeepAlive;
        in.step = 1;
        in.identifyStep();
        drain();
        feedIdentify({2, 0x11, 'Z', 0xA8});
        EXPECT_EQ(queued(), std::vector<uint8_t>{report ? proto::Next : proto::End});
        EXPECT_EQ(in.linkState.load(), report ? KeepAlive : Idle);
        EXPECT_EQ(sink.count(KeepAliveAnswered), report ? 0 : 1);
    }
}

// Step 1 sends the read request, and the device's Next brings the block code. The answer is
// AnswerFollows, a first byte kept in `firstAnswerByte`, the length low byte first (3, 0), the
// data, then the crc16 low byte first. End completes the read.
TEST_F(Steps, ReadAnswerAssemblesBlock) {
    DataBlock block;
    block.code = CmdReadParamsExt;
    block.count = 1;
    in.readBlock = &block;
    in.linkState = Reading;
    in.step = 1;
    in.readStep();
    EXPECT_EQ(queued(), std::vector<uint8_t>{proto::ReadRequest});
    drain();
    in.readStep(proto::Next);
    EXPECT_EQ(queued(), std::vector<uint8_t>{CmdReadParamsExt});
    const std::vector<uint8_t> data = {0x10, 0x20, 0x30};
    const uint16_t check = crc16(data.data(), data.size());
    for (uint8_t b : {uint8_t{proto::AnswerFollows}, uint8_t{0x42}, uint8_t{3}, uint8_t{0}})
        in.readStep(b);
    for (uint8_t b : data)
        in.readStep(b);
    in.readStep(static_cast<uint8_t>(check & 0xFF));
    in.readStep(static_cast<uint8_t>(check >> 8));
    in.readStep(0x00);  // anything but 0xA5 is ignored here
    EXPECT_EQ(in.linkState.load(), Reading);
    in.readStep(proto::End);
    EXPECT_EQ(in.linkState.load(), Idle);
    EXPECT_EQ(block.data, data);
    EXPECT_EQ(in.firstAnswerByte, 0x42);
    EXPECT_EQ(sink.linkCodes(), Codes{ReadDone});
}

// A first byte other than AnswerFollows posts ReadFailed and moves to step 3, where further bytes
// post nothing. Setting step back to 1 arms the report again.
TEST_F(Steps, ReadAnswerWithUnexpectedFirstByteReportsFailureAndWaits) {
    DataBlock block;
    block.code = CmdReadParams;
    block.count = 1;
    in.readBlock = &block;
    in.linkState = Reading;
    in.step = 1;
    in.readStep();
    in.readStep(0x42);
    in.readStep(0x13);  // reported once, not once per byte
    in.readStep(0x42);
    EXPECT_EQ(sink.linkCodes(), Codes{ReadFailed});
    EXPECT_EQ(in.linkState.load(), Reading);
    EXPECT_EQ(in.step.load(), 3u);
    // The next read reports its own failure again.
    in.step = 1;
    in.readStep();
    in.readStep(0x42);
    EXPECT_EQ(sink.linkCodes(), (Codes{ReadFailed, ReadFailed}));
}

// With a length of 0 there is no data to check: the words 0xFFFF and 0 both pass, while 0x1234
// fails.
TEST_F(Steps, EmptyAnswersPassWithEitherCheckWord) {
    for (uint16_t word : {uint16_t{0xFFFF}, uint16_t{0}, uint16_t{0x1234}}) {
        sink.clear();
        DataBlock block;
        block.code = CmdReadBlackBoxData;
        block.count = 1;
        in.readBlock = &block;
        in.linkState = Reading;
        in.step = 1;
        in.readStep();
        for (uint8_t b : {uint8_t{proto::AnswerFollows}, uint8_t{0}, uint8_t{0}, uint8_t{0},
                          static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8),
                          uint8_t{proto::End}})
            in.readStep(b);
        EXPECT_EQ(sink.linkCodes(), Codes{word == 0x1234 ? ReadFailed : ReadDone});
    }
}

// `blocksLeft` 0 makes this the last block. Step 0 called with no byte queues the write request
// and posts WriteBlockStarted.
struct WriteSteps : Steps {
    void startBlock(uint8_t code, std::vector<uint8_t> data) {
        block.data = std::move(data);
        block.length = static_cast<uint16_t>(block.data.size());
        block.count = 1;
        block.code = code;
        in.writeBlock = &block;
        in.currentCode = code;
        // The frame the worker makes when it takes the block.
        in.blockBuf = blockFrame(code, block, 0, block.length).value();
        in.blocksLeft = 0;
        in.linkState = Writing;
        in.step = 0;
        in.writeStep();
    }
    DataBlock block;
};

// Four Next replies are collected into `wire`, which ends up as the code followed by the five data
// bytes. End then posts WriteDone, and the identity report setting is left as it was.
TEST_F(WriteSteps, PlainFrameSendsTwoHeaderBytesThenTheRest) {
    startBlock(CmdWriteFirmware, {1, 2, 3, 4, 5});
    EXPECT_EQ(queued(), std::vector<uint8_t>{proto::WriteRequest});
    std::vector<uint8_t> wire;
    for (int i = 0; i < 4; ++i) {
        drain();
        in.writeStep(proto::Next);
        const auto q = queued();
        wire.insert(wire.end(), q.begin(), q.end());
    }
    EXPECT_EQ(wire, (std::vector<uint8_t>{CmdWriteFirmware, 1, 2, 3, 4, 5}));
    in.writeStep(proto::End);
    EXPECT_EQ(sink.linkCodes(), (Codes{WriteBlockStarted, WriteDone}));
    EXPECT_TRUE(link.reportsIdentity());
}

// In the CRC frame, the first Next sends the code alone. The second sends crc16 of the data, low
// byte first, followed by the data.
TEST_F(WriteSteps, CrcFrameSendsCodeThenCheckWordAndData) {
    startBlock(CmdWriteParamsExt, {9, 8, 7});
    drain();
    in.writeStep(proto::Next);
    EXPECT_EQ(queued(), std::vector<uint8_t>{CmdWriteParamsExt});
    drain();
    in.writeStep(proto::Next);
    const uint16_t check = crc16(block.data.data(), 3);
    EXPECT_EQ(queued(), (std::vector<uint8_t>{static_cast<uint8_t>(check & 0xFF),
                                              static_cast<uint8_t>(check >> 8), 9, 8, 7}));
}

// A header reply other than Next clears the frame and posts WriteFailed. The later Next and 0x66
// add no further events.
TEST_F(WriteSteps, HeaderAnsweredWithOtherByteFailsOnce) {
    startBlock(CmdWriteParams, {1, 2});
    in.writeStep(0x55);
    EXPECT_TRUE(in.blockBuf.empty());
    in.writeStep(proto::Next);  // ignored
    in.writeStep(0x66);
    EXPECT_EQ(sink.linkCodes(), (Codes{WriteBlockStarted, WriteFailed}));
    EXPECT_EQ(in.linkState.load(), Writing);  // ends by the silence limit
}

// At step 3 with one retry left, Reject rewinds the source to 0, counts the block as left again
// and switches to slow writing. The second Reject, with the retry used up, posts WriteFailed and
// leaves `blocksLeft` at 0.
TEST_F(WriteSteps, RejectionRewindsTheSourceWhileRetriesLast) {
    startBlock(CmdWriteFirmware, {1, 2, 3});
    in.source = 3;
    in.retriesLeft = 1;
    in.step = 3;
    in.writeStep(proto::Reject);
    EXPECT_EQ(in.source, 0u);
    EXPECT_EQ(in.blocksLeft.load(), 1);
    EXPECT_TRUE(in.slowWrite);
    in.step = 3;
    in.linkState = Writing;
    in.blocksLeft = 0;
    in.writeStep(proto::Reject);
    EXPECT_EQ(in.blocksLeft.load(), 0);
    EXPECT_EQ(sink.linkCodes(), (Codes{WriteBlockStarted, WriteFailed}));
}

// Each row starts in WaitDevice at the given step, delivers one byte through the port and runs one
// worker pass. At step 0, Next goes straight to Idle with a Reject reply, and Announce moves to
// step 2 with a Next reply. At step 2, Reject posts DeviceAnnounced. Any other byte returns to
// step 0.
TEST_F(Steps, HandshakeTable) {
    struct Case {
        uint32_t step;
        uint8_t byte;
        uint32_t state;
        uint32_t stepAfter;
        std::vector<uint8_t> reply;
        Codes events;
    };
    const Case cases[] = {
        {0, proto::Next, Idle, 0, {proto::Reject}, {}},
        {0, proto::Announce, WaitDevice, 2, {proto::Next}, {}},
        {0, 0x42, WaitDevice, 0, {}, {}},
        {2, proto::Reject, Idle, 0, {}, {DeviceAnnounced}},
        {2, proto::Next, Idle, 0, {}, {}},
        {2, 0x42, WaitDevice, 0, {}, {}},
    };
    // `workerPass` reads from a port, so a simulator-backed one is opened. Because it does not
    // announce on open, only the injected byte arrives.
    sim::EscSimulator device;
    sim::MemoryPort port(device, clock, {.announceOnOpen = false});
    link.setPort(&port);
    ASSERT_TRUE(port.open());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " byte " << int(c.byte));
        sink.clear();
        drain();
        in.linkState = WaitDevice;
        in.step = c.step;
        port.injectFromDevice({c.byte});
        in.workerPass();
        EXPECT_EQ(in.linkState.load(), c.state);
        EXPECT_EQ(in.step.load(), c.stepAfter);
        EXPECT_EQ(queued(), c.reply);
        EXPECT_EQ(sink.linkCodes(), c.events);
    }
}

}  // namespace
}  // namespace torvik
