// The link object's requests through the real worker, USBDevice and the fake adapter to the
// simulator, on a manual clock.
#include <gtest/gtest.h>

#include <future>

#include "link/torvik_link_core.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/firmware_images.h"
#include "tests/support/link_test_access.h"
#include "tests/support/recording_sink.h"

namespace torvik {
namespace {

using Codes = std::vector<uint32_t>;

// Deterministic filler whose bytes depend on the seed. The i / 200 term keeps long blocks from
// repeating every 256 bytes of the i * 5 term. For example, pattern(3, 1) is 17, 22, 27.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed * 17 + i * 5 + i / 200);
    return v;
}

// A device simulator behind a fake HID adapter, a recording sink as owner window and a link core,
// all on one manual clock. The clock and device are declared before the adapter that takes them,
// so they are constructed first.
struct Connected {
    explicit Connected(sim::FakeHidAdapter::Options options = {})
        : adapter(device, clock, options) {}
    // Stops the worker before the link and the objects it uses are destroyed.
    ~Connected() { link.runWorker(false); }

    void start() {
        clock.setRealPace(40);
        // The owner window is set before the reset and before the worker starts, so every event
        // the link posts reaches the sink.
        link.setOwnerWindow(&sink);
        link.resetLink();
        ASSERT_TRUE(link.runWorker(true));
        link.setReportIdentity(true);
        // Waiting for the first identity means each check begins with a device that has answered.
        ASSERT_TRUE(sink.waitFor(IdentityReceived));
        // On the manual clock an idle worker runs through time as fast as it can; without polls the
        // link stays idle, so a request finds it idle however far time has run.
        link.activePort()->keepAliveEnabled = false;
    }
    // Waits for the event that ends a transfer of `code` and returns its code.
    uint32_t outcome(uint8_t code, std::initializer_list<uint32_t> ends) {
        uint32_t found = 0;
        // The predicate scans the events the sink holds, and found stays 0 until an event matches.
        sink.waitUntil([&](const std::vector<PostedEvent>& events) {
            for (const auto& e : events)
                for (uint32_t end : ends)
                    if (e.message == kLinkEventMessage && e.wParam == end && e.lParam == code) {
                        found = end;
                        return true;
                    }
            return false;
        });
        return found;
    }

    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter;
    RecordingSink sink;
    TorvikLinkCore link{adapter, clock};
};

// Covers every read code, including the attribute table, which goes through beginRead directly.
// Each one must end in ReadDone and leave the device's bytes in its block, with the length equal
// to their size.
TEST(LinkCore, EveryReadCodeFillsItsBlock) {
    Connected c;
    const auto params = pattern(180, 1), paramsExt = pattern(220, 2), attrib = pattern(700, 3),
               head = pattern(32, 4), data = pattern(1500, 5);
    c.device.setBlock(CmdReadParams, params);
    c.device.setBlock(CmdReadParamsExt, paramsExt);
    c.device.setBlock(CmdReadAttribTable, attrib);
    c.device.setBlock(CmdReadBlackBoxHead, head);
    c.device.setBlock(CmdReadBlackBoxData, data);
    c.start();

    struct Case {
        uint8_t code;
        std::function<bool()> request;
        const DataBlock* block;
        std::vector<uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {CmdReadParams, [&] { return c.link.requestParamBlock(CmdReadParams); }, &c.link.paramBlock,
         params},
        {CmdReadParamsExt, [&] { return c.link.requestParamBlock(CmdReadParamsExt); },
         &c.link.paramBlock, paramsExt},
        {CmdReadAttribTable,
         [&] {
             // No request helper exists for the attribute table here. Its code and the base's
             // readBlock pointer are therefore set by hand through the test accessor before the
             // read begins.
             c.link.attribTableBlock.code = CmdReadAttribTable;
             LinkBaseTestAccess(c.link).readBlock = &c.link.attribTableBlock;
             return c.link.beginRead(c.link.attribTableBlock);
         },
         &c.link.attribTableBlock, attrib},
        {CmdReadBlackBoxHead, [&] { return c.link.requestBlackBox(CmdReadBlackBoxHead); },
         &c.link.blackBoxHead, head},
        {CmdReadBlackBoxData, [&] { return c.link.requestBlackBox(CmdReadBlackBoxData); },
         &c.link.blackBoxData, data},
        {CmdResetBlackBox,
         [&] { return c.link.requestBlackBox(CmdResetBlackBox); },
         &c.link.blackBoxData,
         {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.code));
        ASSERT_TRUE(k.request());
        // A ReadFailed would also end the wait, so the outcome itself is compared with ReadDone.
        EXPECT_EQ(c.outcome(k.code, {ReadDone, ReadFailed}), ReadDone);
        EXPECT_EQ(k.block->data, k.expected);
        EXPECT_EQ(k.block->length, k.expected.size());
    }
    // The head request also prepares the data read that follows it.
    c.link.blackBoxData.code = 0;
    ASSERT_TRUE(c.link.requestBlackBox(CmdReadBlackBoxHead));
    EXPECT_EQ(c.link.blackBoxData.code, CmdReadBlackBoxData);
    // paramBlock still holds the identity info from the start-up identification.
    EXPECT_EQ(c.link.paramBlock.info[0], 'Z' | 0xA800);
}

// Both parameter writes must end in WriteDone, and the simulator must have received exactly the
// 150 bytes with a CRC that checks.
TEST(LinkCore, ParameterWritesCarryCrcAndExactlyTheBlock) {
    Connected c;
    c.device.setBlock(CmdReadParams, pattern(150, 6));
    c.device.setBlock(CmdReadParamsExt, pattern(150, 7));
    c.start();
    for (uint8_t code : {CmdWriteParams, CmdWriteParamsExt}) {
        SCOPED_TRACE(int(code));
        c.link.paramBlock.data = pattern(150, code);
        c.link.paramBlock.length = 150;
        c.link.paramBlock.code = code;
        ASSERT_TRUE(c.link.beginWrite(c.link.paramBlock));
        EXPECT_EQ(c.outcome(code, {WriteDone, WriteFailed}), WriteDone);
        c.adapter.withDevice([&](sim::EscSimulator& d) {
            ASSERT_NE(d.lastWrite(code), nullptr);
            EXPECT_EQ(*d.lastWrite(code), c.link.paramBlock.data);
            EXPECT_TRUE(d.lastWriteCrcOk());
        });
    }
}

TEST(LinkCore, UploadOf96BlocksWithRejectionsIsByteIdentical) {
    // Declared before c, so it is destroyed after ~Connected has stopped the worker.
    DataBlock image;  // outlives the worker
    Connected c({.paced = true});
    c.start();
    const auto container = testing::makeContainer(1028, 9, 96 * 1028);
    ASSERT_EQ(c.link.loadImage(container, image), 98688u);
    // The simulator refuses the first three blocks. Each retried block posts another progress
    // event, giving 96 + 3 = 99 WriteProgress events.
    c.adapter.withDevice([](sim::EscSimulator& d) { d.faults().rejectFirstBlocks = 3; });
    image.code = CmdWriteFirmware;
    c.link.setBlocksTotal(image.count);
    ASSERT_TRUE(c.link.beginWrite(image));
    ASSERT_EQ(c.outcome(CmdWriteFirmware, {WriteDone, WriteFailed}), WriteDone);
    // Stopping the worker first leaves the simulator's image settled before it is compared.
    c.link.runWorker(false);
    EXPECT_EQ(c.device.uploadedImage(), image.data);
    EXPECT_EQ(c.sink.count(WriteProgress), 96 + 3);
    EXPECT_EQ(c.sink.count(WriteDone), 1);
}

TEST(LinkCore, OneBlockImagePostsProgressStartAndDone) {
    DataBlock image;  // outlives the worker
    Connected c;
    c.start();
    const auto container = testing::makeContainer(1028, 9, 1028);
    ASSERT_EQ(c.link.loadImage(container, image), 1028u);
    image.code = CmdWriteFirmware;
    // Turning reporting off and clearing the sink leaves only this write's events. It also lets
    // the final check show that the write itself turned identity reporting back on.
    c.link.setReportIdentity(false);
    c.sink.clear();
    ASSERT_TRUE(c.link.beginWrite(image));
    ASSERT_EQ(c.outcome(CmdWriteFirmware, {WriteDone, WriteFailed}), WriteDone);
    c.link.runWorker(false);
    std::vector<PostedEvent> writes;
    for (const auto& e : c.sink.events())
        if (e.wParam == WriteProgress || e.wParam == WriteBlockStarted || e.wParam == WriteDone)
            writes.push_back(e);
    ASSERT_EQ(writes.size(), 3u);
    // For a single block the order is one progress event, then block started, then done.
    EXPECT_EQ(writes[0], (PostedEvent{kLinkEventMessage, WriteProgress, 1}));
    EXPECT_EQ(writes[1], (PostedEvent{kLinkEventMessage, WriteBlockStarted, CmdWriteFirmware}));
    EXPECT_EQ(writes[2], (PostedEvent{kLinkEventMessage, WriteDone, CmdWriteFirmware}));
    EXPECT_TRUE(c.link.reportsIdentity());  // a firmware write announces the next identity
}

// A parameter read requested in the middle of an upload must still end in ReadDone. The upload
// must still finish with a byte-identical image.
TEST(LinkCore, ReadRequestedDuringUpload) {
    DataBlock image;  // outlives the worker
    Connected c;
    const auto params = pattern(64, 9);
    c.device.setBlock(CmdReadParamsExt, params);
    c.start();
    const auto container = testing::makeContainer(1028, 9, 30 * 1028);
    ASSERT_EQ(c.link.loadImage(container, image), 30u * 1028);
    image.code = CmdWriteFirmware;
    ASSERT_TRUE(c.link.beginWrite(image));
    ASSERT_TRUE(c.sink.waitFor(WriteProgress, 10));
    const bool claimed = c.link.requestParamBlock(CmdReadParamsExt);
    EXPECT_EQ(c.outcome(CmdReadParamsExt, {ReadDone, ReadFailed}), ReadDone);
    // Even a request that did not claim the link posts ReadDone, so the data is compared only when
    // the request claimed it.
    if (claimed) {
        EXPECT_EQ(c.link.paramBlock.data, params);
    }
    ASSERT_EQ(c.outcome(CmdWriteFirmware, {WriteDone, WriteFailed}), WriteDone);
    c.link.runWorker(false);
    EXPECT_EQ(c.device.uploadedImage(), image.data);
}

TEST(LinkCore, RequestsWithoutAnIdleLinkAndIdentityWhileNotReporting) {
    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, clock);
    RecordingSink sink;
    TorvikLinkCore link(adapter, clock);
    link.setOwnerWindow(&sink);
    // Without a worker the link never becomes idle, so each request has to give up.
    link.resetLink();  // no worker: the link never becomes idle
    const uint32_t start = clock.now();
    EXPECT_FALSE(link.requestParamBlock(CmdReadParamsExt));
    // The claim wait runs on the manual clock and must exceed kClaimWaitMs before failing.
    EXPECT_GT(clock.now() - start, kClaimWaitMs);
    link.paramBlock.data = {1, 2};
    link.paramBlock.code = CmdWriteParamsExt;
    EXPECT_FALSE(link.beginWrite(link.paramBlock));
    // A failed read claim still posts ReadDone, while a failed write claim posts WriteFailed.
    EXPECT_EQ(sink.events(),
              (std::vector<PostedEvent>{{kLinkEventMessage, ReadDone, CmdReadParamsExt},
                                        {kLinkEventMessage, WriteFailed, CmdWriteParamsExt}}));
    // An identification that completes while identities are not reported changes nothing.
    link.paramBlock.info = {1, 2, 3, 4};
    link.setReportIdentity(false);
    link.onIdentity();
    EXPECT_EQ(link.paramBlock.info, (std::array<uint16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(sink.events().size(), 2u);
}

// The window asks for the adapter's name while the worker holds the port through its I/O: the
// answer never waits for the port.
TEST(LinkCore, AdapterIsNamedWithoutWaitingForThePort) {
    Connected c;
    c.start();
    const std::string path = sim::FakeHidAdapter::kAdapterPath;
    std::future<std::string> answer;
    {
        // Holding portMutex through the accessor stands in for the worker holding the port through
        // its I/O. Both name queries must finish while it is held.
        const std::lock_guard held(LinkBaseTestAccess(c.link).portMutex);
        answer = std::async(std::launch::async, [&] {
            std::string text = c.link.adapterName();
            // Only the adapter's own path is recognised; another device path and an empty path are
            // not, which gives " yes no no".
            for (const std::string& p : {path, std::string("/dev/other"), std::string()})
                text += c.link.isUsbAdapterPath(p) ? " yes" : " no";
            return text;
        });
        // A guard against a hang, not a time limit: the answer comes at once.
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    // The name is "usb:" followed by the adapter path.
    EXPECT_EQ(answer.get(), "usb:" + path + " yes no no");
}

}  // namespace
}  // namespace torvik
