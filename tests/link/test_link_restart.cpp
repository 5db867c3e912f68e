// A device that restarts while connected, against the engine's passes on the manual clock: the
// restart is found in every link state, the transaction in progress fails once, and the link
// identifies the device again; bytes that only look like an announcement are data.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using testing::LinkHarness;
using Codes = std::vector<uint32_t>;

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// The window's part: a lost link asks for the next identification; an announced device is
// reported. Runs passes until `done`.
bool runAsWindow(LinkHarness& h, const std::function<bool()>& done, int maxPasses = 200000) {
    size_t seen = 0;
    return h.runUntil(
        [&] {
            const Codes codes = h.sink.linkCodes();
            for (; seen < codes.size(); ++seen) {
                if (codes[seen] == LinkLost)
                    h.link.announceNextIdentity();
                if (codes[seen] == DeviceAnnounced)
                    h.link.setReportIdentity(true);
            }
            return done();
        },
        maxPasses);
}

void identify(LinkHarness& h) {
    h.startWithoutThread();
    ASSERT_TRUE(h.runUntilEvent(IdentityReceived));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == Idle && h.in.txCount == 0; }));
    h.link.setReportIdentity(false);  // as the window does once the device is shown
}

// Codes since the last IdentityReceived-free start, without the keep-alive traffic.
Codes withoutPolls(const Codes& codes) {
    Codes out;
    for (uint32_t c : codes) {
        if (c != KeepAliveAnswered)
            out.push_back(c);
    }
    return out;
}

struct RestartCase {
    const char* name;
    bool keepAlive;
    // Starts the transaction (or nothing) and arms the device's restart.
    std::function<void(LinkHarness&)> start;
    Codes expected;  // up to and including the new identification
};

TEST(LinkRestart, FoundInEveryLinkStateThenIdentifiedAgain) {
    static DataBlock block;
    const auto read = [](uint8_t code) {
        return [code](LinkHarness& h) {
            h.port.withDevice([&](sim::EscSimulator& d) { d.faults().restartOnCode = code; });
            block = {};
            block.code = code;
            block.count = 1;
            ASSERT_TRUE(h.link.beginRead(block));
        };
    };
    const RestartCase cases[] = {
        {"idle, keep-alive on",
         true,
         [](LinkHarness& h) { h.port.withDevice([](sim::EscSimulator& d) { d.restart(); }); },
         {LinkLost, DeviceAnnounced, IdentifyStarted, IdentityReceived}},
        {"idle, keep-alive off",
         false,
         [](LinkHarness& h) { h.port.withDevice([](sim::EscSimulator& d) { d.restart(); }); },
         {LinkLost, DeviceAnnounced, IdentifyStarted, IdentityReceived}},
        {"keep-alive poll sent to a device that just restarted",
         true,
         [](LinkHarness& h) {
             ASSERT_TRUE(h.runUntil([&] { return h.state() == KeepAlive; }));
             h.port.withDevice([](sim::EscSimulator& d) { d.restart(); });
         },
         {IdentifyStarted, LinkLost, DeviceAnnounced, IdentifyStarted, IdentityReceived}},
        {"parameter read",
         false,
         read(CmdReadParamsExt),
         {ReadFailed, LinkLost, DeviceAnnounced, IdentifyStarted, IdentityReceived}},
        {"attribute read",
         false,
         read(CmdReadAttribTable),
         {ReadFailed, LinkLost, DeviceAnnounced, IdentifyStarted, IdentityReceived}},
        {"parameter write",
         false,
         [](LinkHarness& h) {
             h.port.withDevice(
                 [](sim::EscSimulator& d) { d.faults().restartOnCode = CmdWriteParamsExt; });
             block = {};
             block.code = CmdWriteParamsExt;
             block.count = 1;
             block.data = pattern(40, 3);
             block.length = 40;
             ASSERT_TRUE(h.link.beginWrite(block));
         },
         {WriteProgress, WriteBlockStarted, WriteFailed, LinkLost, DeviceAnnounced, IdentifyStarted,
          IdentityReceived}},
        {"firmware upload after block 2 of 4",
         false,
         [](LinkHarness& h) {
             h.port.withDevice([](sim::EscSimulator& d) { d.faults().restartAfterBlock = 2; });
             block = {};
             block.code = CmdWriteFirmware;
             block.count = 4;
             block.length = 1028;
             block.data = pattern(4 * 1028, 9);
             ASSERT_TRUE(h.link.beginWrite(block));
         },
         {WriteProgress, WriteBlockStarted, WriteProgress, WriteBlockStarted, WriteProgress,
          WriteBlockStarted, WriteFailed, LinkLost, DeviceAnnounced, IdentifyStarted,
          IdentityReceived}},
    };
    for (const uint32_t interval : {200u, 1000u}) {
        for (const RestartCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", announcements every " + std::to_string(interval) +
                         " ms");
            LinkHarness h({}, {.delayMs = 1, .reannounceMs = interval});
            h.device.setBlock(CmdReadParamsExt, pattern(64, 1));
            h.device.setBlock(CmdReadAttribTable, pattern(90, 2));
            h.device.setBlock(CmdReadParams, pattern(64, 1));
            identify(h);
            h.port.keepAliveEnabled = c.keepAlive;
            h.pass(50);
            h.sink.clear();
            c.start(h);
            const uint32_t start = h.clock.now();
            ASSERT_TRUE(runAsWindow(h, [&] { return h.sink.count(IdentityReceived) > 0; }));
            EXPECT_EQ(withoutPolls(h.sink.linkCodes()), c.expected);
            // One announcement is enough: the restart costs the quiet time and the handshake.
            EXPECT_LT(h.clock.now() - start, 400u);
            EXPECT_EQ(h.port.opens(), 1);
            EXPECT_EQ(h.device.restarts(), 1);

            // Settings can be read again.
            h.port.keepAliveEnabled = false;
            h.sink.clear();
            DataBlock again;
            again.code = CmdReadParamsExt;
            again.count = 1;
            ASSERT_TRUE(runAsWindow(h, [&] { return h.state() == Idle; }));
            ASSERT_TRUE(h.link.beginRead(again));
            ASSERT_TRUE(h.runUntilEvent(ReadDone));
            EXPECT_EQ(again.data, pattern(64, 1));
            EXPECT_EQ(h.sink.linkCodes(), Codes{ReadDone});
        }
    }
}

// Bytes from the device at set moments, in a set link state: which ones the link takes for an
// announcement.
TEST(LinkRestart, AnnouncementIsALoneZeroX13) {
    struct Chunk {
        uint32_t afterMs;  // after the previous chunk
        std::vector<uint8_t> bytes;
    };
    struct Case {
        const char* name;
        std::function<void(LinkHarness&)> arrange;
        std::vector<Chunk> chunks;
        bool restart;
    };
    static DataBlock block;
    const auto reading = [](LinkHarness& h) {
        // A read whose answer the device never sends by itself.
        h.port.withDevice(
            [](sim::EscSimulator& d) { d.faults().noAnswerCodes.insert(CmdReadAttribTable); });
        block = {};
        block.code = CmdReadAttribTable;
        block.count = 1;
        ASSERT_TRUE(h.link.beginRead(block));
        ASSERT_TRUE(h.runUntil([&] { return h.in.txCount == 0 && h.in.lastIoTime != 0; }));
        h.pass(5);  // 0x17, 0xA3, the code
    };
    const std::vector<uint8_t> answerHead = {proto::AnswerFollows, 0, 2, 0};
    const Case cases[] = {
        {"idle, alone", [](LinkHarness&) {}, {{0, {0x13}}}, true},
        {"idle, with company in the same read", [](LinkHarness&) {}, {{0, {0x13, 0x05}}}, false},
        {"idle, company 119 ms later", [](LinkHarness&) {}, {{0, {0x13}}, {119, {0x05}}}, false},
        {"idle, two announcements 200 ms apart",
         [](LinkHarness&) {},
         {{0, {0x13}}, {200, {0x13}}},
         true},
        {"read, as the answer's first byte", reading, {{0, {0x13}}}, true},
        {"read, inside the answer's data", reading, {{0, answerHead}, {0, {0x13, 0x13}}}, false},
        {"read, answer bytes 100 ms apart around a 0x13",
         reading,
         {{0, answerHead}, {100, {0x13}}, {100, {0x13}}, {100, {0x01, 0x02}}},
         false},
        {"read, after the answer's last byte",
         reading,
         {{0, {proto::AnswerFollows, 0, 0, 0, 0xFF, 0xFF, proto::End, 0x13}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkHarness h;
        identify(h);
        h.port.setOptions({.reannounceMs = 0});
        h.port.keepAliveEnabled = false;
        c.arrange(h);
        h.sink.clear();
        uint32_t last = h.clock.now();
        for (const Chunk& chunk : c.chunks) {
            const uint32_t at = last + chunk.afterMs;
            ASSERT_TRUE(h.runUntil([&] { return h.clock.now() >= at; }));
            ASSERT_EQ(h.clock.now(), at);
            last = at;
            h.port.injectFromDevice(chunk.bytes);
            h.pass();
        }
        // Long enough for the decision, short of the silence limit.
        const uint32_t until = h.clock.now() + kRestartQuietMs + 20;
        ASSERT_TRUE(h.runUntil([&] { return h.clock.now() >= until; }));
        EXPECT_EQ(h.sink.count(LinkLost), c.restart ? 1 : 0)
            << ::testing::PrintToString(h.sink.linkCodes());
        EXPECT_EQ(h.state() == WaitDevice, c.restart);
    }
}

TEST(LinkRestart, WorkerWakesForTheDecision) {
    LinkHarness h;
    identify(h);
    h.port.setOptions({.reannounceMs = 0});
    h.port.keepAliveEnabled = false;
    h.port.injectFromDevice({proto::Announce});
    h.pass();  // the 0x13 is held
    const uint32_t heldAt = h.clock.now();
    h.clock.set(heldAt + 100);
    h.pass();
    EXPECT_EQ(h.port.readWaitLimit.load(), kRestartQuietMs - 100);
    EXPECT_EQ(h.sink.count(LinkLost), 0);
    h.clock.set(heldAt + kRestartQuietMs);
    h.pass();
    EXPECT_EQ(h.port.readWaitLimit.load(), 0u);
    EXPECT_EQ(h.sink.count(LinkLost), 1);
    EXPECT_EQ(h.in.queued(), std::vector<uint8_t>{proto::Next});
}

// The window abandons a stalled 0x83 read, with or without a plain read after it; the rest of the
// abandoned answer arrives late and holds 0x13 at its start and inside.
TEST(LinkRestart, LateBytesOfAnAbandonedReadAreNoRestart) {
    const std::vector<uint8_t> late = {0x13, 0x13, 0x40, 0x13, 0x13, 0x07, 0x13, 0xA5};
    for (const bool followUp : {false, true}) {
        SCOPED_TRACE(followUp ? "plain read after it" : "nothing after it");
        LinkHarness h({}, {.delayMs = 1});
        h.device.setBlock(CmdReadParams, pattern(30, 5));
        identify(h);
        h.port.setOptions({.delayMs = 1, .reannounceMs = 0});
        h.port.keepAliveEnabled = false;
        h.port.withDevice(
            [](sim::EscSimulator& d) { d.faults().noAnswerCodes.insert(CmdReadParamsExt); });
        DataBlock block;
        block.code = CmdReadParamsExt;
        block.count = 1;
        ASSERT_TRUE(h.link.beginRead(block));
        ASSERT_TRUE(h.runUntilEvent(ReadTimeout));
        ASSERT_TRUE(h.link.abandonReadIf(CmdReadParamsExt));
        if (followUp) {
            block.code = CmdReadParams;
            ASSERT_TRUE(h.link.beginRead(block));
        }
        // The stalled answer goes on: its start, a pause, then the rest in two parts.
        h.port.injectFromDevice({proto::AnswerFollows, 0x13, 30, 0});
        h.pass(3);
        h.clock.advance(kRestartQuietMs + 30);
        h.port.injectFromDevice({0x13});
        h.pass(3);
        h.clock.advance(40);
        h.port.injectFromDevice(late);
        const uint32_t until = h.clock.now() + 600;
        ASSERT_TRUE(h.runUntil([&] { return h.clock.now() >= until; }));
        EXPECT_EQ(h.sink.count(LinkLost), 0) << ::testing::PrintToString(h.sink.linkCodes());
        EXPECT_NE(h.state(), WaitDevice);
        EXPECT_EQ(h.device.restarts(), 0);
    }
}

}  // namespace
}  // namespace torvik
