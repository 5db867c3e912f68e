// The step routines fed byte by byte in every link state, without a port or a thread.
#include <gtest/gtest.h>

#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using testing::TestLink;
using Codes = std::vector<uint32_t>;

struct Steps : ::testing::Test {
    Steps() {
        link.ownerWindow = &sink;
        link.reportIdentity = true;
    }
    std::vector<uint8_t> queued() const {
        return {link.txBuf.begin() + link.txHead, link.txBuf.begin() + link.txHead + link.txCount};
    }
    void drain() {
        link.txCount = 0;
        link.txHead = 0;
    }
    void feedIdentify(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            link.identifyStep(b);
    }
    ManualClock clock;
    RecordingSink sink;
    TestLink link{clock};
};

TEST_F(Steps, IdentificationRequestsRecordByRecord) {
    link.linkState = Identify;
    link.step = 1;
    link.identifyStep();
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
    EXPECT_EQ(link.linkState.load(), Idle);
    EXPECT_EQ(sink.linkCodes(), (Codes{IdentifyStarted, IdentityReceived}));
    EXPECT_EQ(link.words, (std::array<uint16_t, 4>{'Z' | 0xA800, 'V' | (21 << 8), 12, 0xFFFF}));
}

TEST_F(Steps, CountOfZeroIsReadAgainAndRepeatedTagOverwrites) {
    link.linkState = Identify;
    link.step = 1;
    link.identifyStep();
    feedIdentify({0, 2, 0x11, 1, 2, 0x11, 'Y', 0xA8, proto::End});
    EXPECT_EQ(link.recordCount, 2u);
    EXPECT_EQ(link.words[0], 'Y' | 0xA800);
}

TEST_F(Steps, AnnouncementAsCountResetsTheLink) {
    link.linkState = Identify;
    link.step = 1;
    link.identifyStep();
    feedIdentify({proto::Announce});
    EXPECT_EQ(link.linkState.load(), Reset);
    EXPECT_EQ(sink.linkCodes(), (Codes{IdentifyStarted, LinkLost}));
}

TEST_F(Steps, KeepAlivePollCutShortOnlyWhileIdentitiesAreNotReported) {
    for (bool report : {false, true}) {
        SCOPED_TRACE(report);
        sink.clear();
        drain();
        link.reportIdentity = report;
        link.linkState = KeepAlive;
        link.step = 1;
        link.identifyStep();
        drain();
        feedIdentify({2, 0x11, 'Z', 0xA8});
        EXPECT_EQ(queued(), std::vector<uint8_t>{report ? proto::Next : proto::End});
        EXPECT_EQ(link.linkState.load(), report ? KeepAlive : Idle);
        EXPECT_EQ(sink.count(KeepAliveAnswered), report ? 0 : 1);
    }
}

TEST_F(Steps, ReadAnswerAssemblesBlock) {
    DataBlock block;
    block.code = CmdReadParamsExt;
    block.count = 1;
    link.readBlock = &block;
    link.linkState = Reading;
    link.step = 1;
    link.readStep();
    EXPECT_EQ(queued(), std::vector<uint8_t>{proto::ReadRequest});
    drain();
    link.readStep(proto::Next);
    EXPECT_EQ(queued(), std::vector<uint8_t>{CmdReadParamsExt});
    const std::vector<uint8_t> data = {0x10, 0x20, 0x30};
    const uint16_t check = crc16(data.data(), data.size());
    for (uint8_t b : {uint8_t{proto::AnswerFollows}, uint8_t{0x42}, uint8_t{3}, uint8_t{0}})
        link.readStep(b);
    for (uint8_t b : data)
        link.readStep(b);
    link.readStep(static_cast<uint8_t>(check & 0xFF));
    link.readStep(static_cast<uint8_t>(check >> 8));
    link.readStep(0x00);  // anything but 0xA5 is ignored here
    EXPECT_EQ(link.linkState.load(), Reading);
    link.readStep(proto::End);
    EXPECT_EQ(link.linkState.load(), Idle);
    EXPECT_EQ(block.data, data);
    EXPECT_EQ(link.firstAnswerByte, 0x42);
    EXPECT_EQ(sink.linkCodes(), Codes{ReadDone});
}

TEST_F(Steps, ReadAnswerWithUnexpectedFirstByteReportsFailureAndWaits) {
    DataBlock block;
    block.code = CmdReadParams;
    block.count = 1;
    link.readBlock = &block;
    link.linkState = Reading;
    link.step = 1;
    link.readStep();
    link.readStep(0x42);
    EXPECT_EQ(sink.linkCodes(), Codes{ReadFailed});
    EXPECT_EQ(link.linkState.load(), Reading);
    EXPECT_EQ(link.step.load(), 3u);
}

TEST_F(Steps, EmptyAnswersPassWithEitherCheckWord) {
    for (uint16_t word : {uint16_t{0xFFFF}, uint16_t{0}, uint16_t{0x1234}}) {
        sink.clear();
        DataBlock block;
        block.code = CmdReadBlackBoxData;
        block.count = 1;
        link.readBlock = &block;
        link.linkState = Reading;
        link.step = 1;
        link.readStep();
        for (uint8_t b : {uint8_t{proto::AnswerFollows}, uint8_t{0}, uint8_t{0}, uint8_t{0},
                          static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8),
                          uint8_t{proto::End}})
            link.readStep(b);
        EXPECT_EQ(sink.linkCodes(), Codes{word == 0x1234 ? ReadFailed : ReadDone});
    }
}

struct WriteSteps : Steps {
    void startBlock(uint8_t code, std::vector<uint8_t> data) {
        block.data = std::move(data);
        block.length = static_cast<uint16_t>(block.data.size());
        block.count = 1;
        block.code = code;
        link.writeBlock = &block;
        link.currentCode = code;
        link.blocksLeft = 1;
        link.linkState = Idle;
        // What the worker does when it takes the block.
        link.blockBuf.assign(block.length + 3u, 0);
        const size_t at = (code == CmdWriteFirmware || code == CmdWriteFirmwareAlt) ? 1 : 3;
        std::copy(block.data.begin(), block.data.end(),
                  link.blockBuf.begin() + static_cast<long>(at));
        link.blocksLeft = 0;
        link.linkState = Writing;
        link.step = 0;
        link.writeStep();
    }
    DataBlock block;
};

TEST_F(WriteSteps, PlainFrameSendsTwoHeaderBytesThenTheRest) {
    startBlock(CmdWriteFirmware, {1, 2, 3, 4, 5});
    EXPECT_EQ(queued(), std::vector<uint8_t>{proto::WriteRequest});
    std::vector<uint8_t> wire;
    for (int i = 0; i < 4; ++i) {
        drain();
        link.writeStep(proto::Next);
        const auto q = queued();
        wire.insert(wire.end(), q.begin(), q.end());
    }
    EXPECT_EQ(wire, (std::vector<uint8_t>{CmdWriteFirmware, 1, 2, 3, 4, 5}));
    link.writeStep(proto::End);
    EXPECT_EQ(sink.linkCodes(), (Codes{WriteBlockStarted, WriteDone}));
    EXPECT_TRUE(link.reportIdentity.load());
}

TEST_F(WriteSteps, CrcFrameSendsCodeThenCheckWordAndData) {
    startBlock(CmdWriteParamsExt, {9, 8, 7});
    drain();
    link.writeStep(proto::Next);
    EXPECT_EQ(queued(), std::vector<uint8_t>{CmdWriteParamsExt});
    drain();
    link.writeStep(proto::Next);
    const uint16_t check = crc16(block.data.data(), 3);
    EXPECT_EQ(queued(), (std::vector<uint8_t>{static_cast<uint8_t>(check & 0xFF),
                                              static_cast<uint8_t>(check >> 8), 9, 8, 7}));
}

TEST_F(WriteSteps, HeaderAnsweredWithOtherByteFailsEveryTime) {
    startBlock(CmdWriteParams, {1, 2});
    link.writeStep(0x55);
    EXPECT_TRUE(link.blockBuf.empty());
    link.writeStep(proto::Next);  // ignored
    link.writeStep(0x66);
    EXPECT_EQ(sink.linkCodes(), (Codes{WriteBlockStarted, WriteFailed, WriteFailed}));
    EXPECT_EQ(link.linkState.load(), Writing);  // ends by the silence limit
}

TEST_F(WriteSteps, RejectionRewindsTheSourceWhileRetriesLast) {
    startBlock(CmdWriteFirmware, {1, 2, 3});
    link.source = 3;
    link.retriesLeft = 1;
    link.step = 3;
    link.writeStep(proto::Reject);
    EXPECT_EQ(link.source, 0u);
    EXPECT_EQ(link.blocksLeft.load(), 1);
    EXPECT_TRUE(link.slowWrite);
    link.step = 3;
    link.linkState = Writing;
    link.blocksLeft = 0;
    link.writeStep(proto::Reject);
    EXPECT_EQ(link.blocksLeft.load(), 0);
    EXPECT_EQ(sink.linkCodes(), (Codes{WriteBlockStarted, WriteFailed}));
}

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
    sim::EscSimulator device;
    sim::MemoryPort port(device, clock, {.announceOnOpen = false});
    link.port = &port;
    ASSERT_TRUE(port.open());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << " byte " << int(c.byte));
        sink.clear();
        drain();
        link.linkState = WaitDevice;
        link.step = c.step;
        port.injectFromDevice({c.byte});
        link.workerPass();
        EXPECT_EQ(link.linkState.load(), c.state);
        EXPECT_EQ(link.step.load(), c.stepAfter);
        EXPECT_EQ(queued(), c.reply);
        EXPECT_EQ(sink.linkCodes(), c.events);
    }
}

}  // namespace
}  // namespace torvik
