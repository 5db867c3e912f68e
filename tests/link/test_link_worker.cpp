// The real worker thread against the simulator through the in-memory port. Time is the manual
// clock, which the worker's own waits advance; the test thread only waits for posted events.
#include <gtest/gtest.h>

#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using testing::LinkHarness;
using Codes = std::vector<uint32_t>;

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 13 + i / 256);
    return v;
}

TEST(LinkWorker, ConnectsIdentifiesReadsWritesAndPolls) {
    LinkHarness h({}, {.readChunk = 64, .writeChunk = 63, .delayMs = 2});
    const auto params = pattern(200, 1);
    h.device.setBlock(CmdReadParamsExt, params);
    h.startThread();
    ASSERT_TRUE(h.sink.waitFor(IdentityReceived));
    const Codes first = h.sink.linkCodes();  // polls may follow already: time runs on
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(Codes(first.begin(), first.begin() + 3),
              (Codes{DeviceAnnounced, IdentifyStarted, IdentityReceived}));
    // On the manual clock an idle worker runs through time as fast as it can: without polls the
    // link stays idle, so the requests below find it idle however far time has run.
    h.port.keepAliveEnabled = false;

    DataBlock block;
    block.code = CmdReadParamsExt;
    block.count = 1;
    ASSERT_TRUE(h.link.beginRead(block));
    ASSERT_TRUE(h.sink.waitFor(ReadDone));
    EXPECT_EQ(block.data, params);

    DataBlock image;
    image.data = pattern(4 * 1028, 7);
    image.length = 1028;
    image.count = 4;
    image.code = CmdWriteFirmware;
    h.link.setBlocksTotal(4);
    h.port.withDevice([](sim::EscSimulator& d) { d.faults().rejectFirstBlocks = 1; });
    ASSERT_TRUE(h.link.beginWrite(image));
    ASSERT_TRUE(h.sink.waitFor(WriteDone));
    EXPECT_EQ(h.sink.count(WriteProgress), 5);
    h.port.withDevice([&](sim::EscSimulator& d) { EXPECT_EQ(d.uploadedImage(), image.data); });

    h.link.setReportIdentity(false);
    h.port.keepAliveEnabled = true;
    ASSERT_TRUE(h.sink.waitFor(KeepAliveAnswered, 2));
    EXPECT_FALSE(h.link.runWorker(true));  // a second start creates no second thread
    EXPECT_TRUE(h.link.runWorker(false));
    EXPECT_TRUE(h.link.runWorker(false));
    EXPECT_EQ(h.sink.count(LinkLost), 0);
}

TEST(LinkWorker, ReadRequestedDuringMultiBlockWrite) {
    LinkHarness h;
    const auto params = pattern(120, 3);
    h.device.setBlock(CmdReadParams, params);
    h.startThread();
    ASSERT_TRUE(h.sink.waitFor(IdentityReceived));
    h.port.keepAliveEnabled = false;
    DataBlock image;
    image.data = pattern(24 * 1028, 9);
    image.length = 1028;
    image.count = 24;
    image.code = CmdWriteFirmware;
    ASSERT_TRUE(h.link.beginWrite(image));
    ASSERT_TRUE(h.sink.waitFor(WriteProgress, 20, 1, 10000));
    DataBlock block;
    block.code = CmdReadParams;
    block.count = 1;
    const bool claimed = h.link.beginRead(block);
    ASSERT_TRUE(h.sink.waitFor(ReadDone, CmdReadParams, 1, 10000));
    // Either the read took an idle moment between two blocks and completed, or it found none
    // within 500 ms and left the write alone.
    if (claimed) {
        EXPECT_EQ(block.data, params);
    }
    ASSERT_TRUE(h.sink.waitFor(WriteDone));
    h.link.runWorker(false);
    EXPECT_EQ(h.device.uploadedImage(), image.data);
    EXPECT_EQ(h.sink.count(WriteFailed), 0);
    EXPECT_EQ(h.sink.count(LinkLost), 0);
}

TEST(LinkWorker, UnplugPostsLinkLostAndReplugIdentifiesAgain) {
    LinkHarness h;
    h.startThread();
    ASSERT_TRUE(h.sink.waitFor(IdentityReceived));
    h.port.state = Closed;  // the window on removal
    ASSERT_TRUE(h.sink.waitFor(LinkLost));
    h.link.announceNextIdentity();
    ASSERT_TRUE(h.link.openPort());  // the window on arrival
    ASSERT_TRUE(h.sink.waitFor(IdentityReceived, 2));
    EXPECT_EQ(h.sink.count(LinkLost), 1);
}

TEST(LinkWorker, HeldWorkerDoesNothingUntilReleased) {
    LinkHarness h;
    h.startThread();
    ASSERT_TRUE(h.sink.waitFor(IdentityReceived));
    h.link.holdWorker();
    const long written = h.port.bytesWritten();
    const uint32_t before = h.clock.now();
    h.clock.advance(5000);  // well past the keep-alive interval and the silence limit
    // Nothing may happen while held; give the thread a real chance to misbehave.
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(h.port.bytesWritten(), written);
    EXPECT_GT(h.clock.now(), before);
    h.link.releaseWorker();
    ASSERT_TRUE(h.sink.waitFor(IdentifyStarted, 2));  // keep-alive resumes
}

TEST(LinkWorker, StopJoinsWithWorkerWaitingInReads) {
    // A port whose read waits its full time on the real clock: the stop still joins.
    sim::EscSimulator device;
    sim::MemoryPort port(device, SteadyClock::instance(),
                         {.readWaitMs = 50, .announceOnOpen = false});
    testing::TestLink link;
    link.setPort(&port);
    link.resetLink();
    ASSERT_TRUE(link.runWorker(true));
    EXPECT_TRUE(link.runWorker(false));
    EXPECT_FALSE(link.workerRunning());
}

}  // namespace
}  // namespace torvik
