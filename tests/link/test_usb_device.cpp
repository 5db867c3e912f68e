// USBDevice against the fake adapter: report layouts, the start report, the interface search and
// the port contract. The adapter's waits run on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/usb_device.h"
#include "sim/fake_hid_adapter.h"

namespace torvik {
namespace {

using sim::FakeHidAdapter;
using Layout = FakeHidAdapter::Layout;
using Bytes = std::vector<uint8_t>;

// Wires one simulated ESC behind one fake adapter and a USBDevice on top of it. Each test builds a
// fresh fixture, so counts such as opens() and outputReports() cover only that test.
struct UsbFixture {
    // Defaults to a numbered, unpaced adapter. The layout selects 64- or 65-byte reports, and
    // pacing limits traffic to one report per clock frame, as the tests below check.
    explicit UsbFixture(Layout layout = Layout::Numbered, bool paced = false)
        : adapter(device, clock, {.layout = layout, .paced = paced}), port(adapter) {}

    // Reads until the port returns bytes or `tries` reads came back empty.
    Bytes readSome(int tries = 4) {
        // Sized to the port's fixed read buffer, because read() takes only a pointer and no
        // length.
        Bytes buffer(PortBase::kReadBufferSize);
        for (int i = 0; i < tries; ++i) {
            // Each read that returns 0 uses up one try. With the default of four tries, a port
            // that stays silent yields an empty vector instead of looping forever.
            const int n = port.read(buffer.data());
            if (n > 0)
                return Bytes(buffer.begin(), buffer.begin() + n);
        }
        return {};
    }

    // Members are built in declaration order, so the clock and the simulator exist before the
    // adapter that takes them, and the adapter exists before the port that wraps it. Reordering
    // these fields would hand the adapter unbuilt objects.
    ManualClock clock{1000};
    sim::EscSimulator device;
    FakeHidAdapter adapter;
    USBDevice port;
};

// Builds a report of exactly `length` bytes: the given head followed by zeros. For example,
// report({2, 1, 7}, 64) is 2, 1, 7 and then 61 zeros; a head longer than `length` is cut.
Bytes report(std::initializer_list<uint8_t> head, size_t length) {
    Bytes r(head);
    r.resize(length, 0);
    return r;
}

TEST(UsbDevice, ConstructedState) {
    UsbFixture f;
    // A new port is Closed, keeps keep-alive on and opens itself (manualOpen is false). It holds
    // no path, buffer or report lengths, and its startByte is 1.
    EXPECT_TRUE(f.port.keepAliveEnabled.load());
    EXPECT_FALSE(f.port.manualOpen);
    EXPECT_EQ(f.port.state.load(), Closed);
    EXPECT_FALSE(f.port.hasHandle());
    EXPECT_TRUE(f.port.devicePath.empty());
    EXPECT_TRUE(f.port.ioBuf.empty());
    EXPECT_EQ(f.port.startByte, 1);
    EXPECT_EQ(f.port.inputReportLength + f.port.outputReportLength + f.port.featureReportLength, 0);
    uint8_t buffer[PortBase::kReadBufferSize];
    // Without a handle, both read and write report 0 bytes instead of failing.
    EXPECT_EQ(f.port.read(buffer), 0);
    EXPECT_EQ(f.port.write(buffer, 1), 0);
}

// The start report and the data reports of both layouts: an unnumbered adapter gets report ID 0
// in every output report, the start report included.
TEST(UsbDevice, OutputReportsOfBothLayouts) {
    // startId and dataId are the first bytes expected in the start report and in a data report.
    // The unnumbered layout uses 0 for both, and its reports are one byte longer.
    struct Case {
        Layout layout;
        uint16_t length;
        uint8_t startId;
        uint8_t dataId;
    };
    for (const Case c : {Case{Layout::Numbered, 64, 3, 1}, Case{Layout::Unnumbered, 65, 0, 0}}) {
        // The length alone tells the two cases apart in failure output.
        SCOPED_TRACE(c.length);
        UsbFixture f(c.layout);
        ASSERT_TRUE(f.port.open()) << f.port.lastError();
        EXPECT_EQ(f.port.state.load(), Open);
        EXPECT_EQ(f.port.inputReportLength, c.length);
        EXPECT_EQ(f.port.outputReportLength, c.length);
        EXPECT_EQ(f.port.ioBufSize, c.length);
        // reportId holds the data report ID in both layouts, although the unnumbered adapter is
        // sent 0 in that byte.
        EXPECT_EQ(f.port.reportId, USBDevice::kDataReportId);

        // The start report powers the ESC up: it announces itself through the adapter.
        EXPECT_EQ(f.readSome(), Bytes{0x13});
        // A one-byte write is accepted whole, and the simulator's reply is read back, so a single
        // write makes one round trip.
        const uint8_t next = 0xA3;
        EXPECT_EQ(f.port.write(&next, 1), 1);
        EXPECT_EQ(f.readSome(), Bytes{0xA4});

        // Exactly two reports reach the adapter: the start report from open(), then the data
        // report. Both are zero-padded to the full report length and carry a count byte of 1
        // before their payload.
        const auto reports = f.adapter.outputReports();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0], report({c.startId, 1, 1}, c.length));
        EXPECT_EQ(reports[1], report({c.dataId, 1, 0xA3}, c.length));
    }
}

TEST(UsbDevice, WriteTakesAtMostOneReportOfPayload) {
    UsbFixture f;
    ASSERT_TRUE(f.port.open());
    // 200 bytes are more than one 64-byte report can carry once the ID byte and the count byte are
    // taken.
    Bytes burst(200);
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(f.port.write(burst.data(), 200), 62);  // outputReportLength - 2
    // The last report shows the layout: ID 1, count 62, then the first 62 burst bytes. The
    // remaining 138 bytes are left for the caller to write again.
    const auto sent = f.adapter.outputReports().back();
    ASSERT_EQ(sent.size(), 64u);
    EXPECT_EQ(sent[0], 1);
    EXPECT_EQ(sent[1], 62);
    EXPECT_TRUE(std::equal(sent.begin() + 2, sent.end(), burst.begin()));
    // A zero-length write sends nothing and returns 0.
    EXPECT_EQ(f.port.write(burst.data(), 0), 0);
}

// Input reports as the connection hands them on (ID byte first).
TEST(UsbDevice, InputReports) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes expected;
    };
    // A report whose first byte is neither a numbered data ID nor 0 is passed on unparsed, all 64
    // bytes of it.
    const Bytes unexpected = report({0x55, 1, 2, 3}, 64);
    // The count is clamped to what follows the header. An 8-byte numbered report with its 2-byte
    // header returns at most 6 bytes. A 5-byte unnumbered report with its 3-byte header returns at
    // most 2, here 9 and one zero pad byte.
    const Case cases[] = {
        {"numbered", report({2, 3, 0xA, 0xB, 0xC}, 64), {0xA, 0xB, 0xC}},
        {"numbered, n = 0", report({2, 0, 0x13}, 64), {}},
        {"unnumbered", report({0, 2, 2, 0x13, 0xA4}, 65), {0x13, 0xA4}},
        {"unnumbered, n = 0", report({0, 2, 0, 7}, 65), {}},
        {"unexpected first byte, handed on whole", unexpected, unexpected},
        {"count beyond the report's end", report({2, 200, 9}, 8), report({9}, 6)},
        {"unnumbered count beyond the end", report({0, 2, 200, 9}, 5), {9, 0}},
        {"shorter than two bytes", {2}, {}},
        {"unnumbered without a count", {0, 2}, {}},
    };
    UsbFixture f;
    ASSERT_TRUE(f.port.open());
    (void)f.readSome();  // the announcement
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each injected report is consumed by exactly one read, and a report too short for its
        // header yields 0 bytes.
        f.adapter.injectInputReport(c.input);
        Bytes buffer(PortBase::kReadBufferSize, 0xEE);
        const int n = f.port.read(buffer.data());
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + n), c.expected);
    }
}

TEST(UsbDevice, OpenOnAnOpenPortKeepsTheConnection) {
    UsbFixture f;
    ASSERT_TRUE(f.port.open());
    // The handle is captured to show that the second open() reuses the connection rather than
    // reopening it.
    const int handle = f.port.handle.load();
    EXPECT_TRUE(f.port.open());
    EXPECT_EQ(f.adapter.opens(), 1);
    EXPECT_EQ(f.adapter.outputReports().size(), 1u);  // no second start report
    EXPECT_EQ(f.port.handle.load(), handle);
}

TEST(UsbDevice, CloseLeavesTheStateAlone) {
    UsbFixture f;
    ASSERT_TRUE(f.port.open());
    // close() drops the handle and zeroes the report lengths, yet it leaves the state at Open,
    // since changing the state is the owner's job.
    EXPECT_TRUE(f.port.close());
    EXPECT_EQ(f.port.state.load(), Open);
    EXPECT_FALSE(f.port.hasHandle());
    EXPECT_EQ(f.port.inputReportLength + f.port.outputReportLength + f.port.featureReportLength, 0);
    uint8_t buffer[PortBase::kReadBufferSize];
    EXPECT_EQ(f.port.read(buffer), 0);
    EXPECT_EQ(f.port.write(buffer, 1), 0);
    // An open port that lost its handle reconnects: its owner set the state back first.
    f.port.state = Closed;
    // Once the state is set back to Closed, open() performs a second adapter open.
    EXPECT_TRUE(f.port.open());
    EXPECT_EQ(f.adapter.opens(), 2);
}

TEST(UsbDevice, FindInterfaceWithAPathAlreadySet) {
    UsbFixture f;
    // An unrelated interface is listed ahead of the adapter.
    f.adapter.addInterface(
        {"/sys/devices/virtual/misc/uhid/0003:046D:C52B.0003/hidraw/hidraw5", {0x046D, 0xC52B}, {}},
        true);
    // With devicePath preset, findInterface succeeds for indices 0 to 63, fails from 64 on, and
    // never changes the path.
    f.port.devicePath = FakeHidAdapter::kAdapterPath;
    for (int index : {0, 1, 5, 63})
        EXPECT_TRUE(f.port.findInterface(index)) << index;
    EXPECT_FALSE(f.port.findInterface(64));
    EXPECT_EQ(f.port.devicePath, FakeHidAdapter::kAdapterPath);
    // open() tries the supplied path first, although another interface is listed before it.
    ASSERT_TRUE(f.port.open());
    EXPECT_EQ(f.adapter.opens(), 1);
    EXPECT_EQ(f.port.devicePath, FakeHidAdapter::kAdapterPath);
}

// Interfaces listed before the adapter that open() must pass over.
TEST(UsbDevice, SkipsInterfacesThatAreNotTheAdapter) {
    const auto good = FakeHidAdapter::reportDescriptor(Layout::Numbered);
    // Descriptor used for the case whose output reports are too short.
    const Bytes twoByteOutput = {0x75, 0x08, 0x95, 0x01, 0x91, 0x02, 0x95, 0x3F, 0x81, 0x02};
    struct Case {
        const char* name;
        FakeHidAdapter::Interface interface;
    };
    const Case cases[] = {
        {"path without the IDs",
         {"/sys/devices/x/0003:046D:C52B.0002/hidraw/hidraw1", {0x10C4, 0xFCA7}, good}},
        {"path names the IDs, attributes do not",
         {"/sys/devices/x/0003:10C4:FCA7.0002/hidraw/hidraw1", {0x10C4, 0xEA60}, good}},
        {"IDs in upper case, descriptor unreadable",
         {"/sys/devices/x/0003:10C4:FCA7.0003/HIDRAW/HIDRAW2", {0x10C4, 0xFCA7}, good, false}},
        {"output reports too short",
         {"/sys/devices/x/0003:10c4:fca7.0004/hidraw/hidraw3", {0x10C4, 0xFCA7}, twoByteOutput}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsbFixture f;
        f.adapter.addInterface(c.interface, true);
        // open() still ends on the adapter: none of the listed interfaces is kept, the adapter's
        // 64-byte layout is used, and a single open is counted.
        ASSERT_TRUE(f.port.open()) << f.port.lastError();
        EXPECT_EQ(f.port.devicePath, FakeHidAdapter::kAdapterPath);
        EXPECT_EQ(f.port.outputReportLength, 64);
        EXPECT_EQ(f.adapter.opens(), 1);
    }
}

TEST(UsbDevice, FailuresOfTheAdapter) {
    UsbFixture f;
    // A failing open leaves no handle, no path and a Closed state, and lastError carries the
    // system's error text.
    f.adapter.setFailOpen(true);
    EXPECT_FALSE(f.port.open());
    EXPECT_FALSE(f.port.hasHandle());
    EXPECT_EQ(f.port.state.load(), Closed);
    EXPECT_TRUE(f.port.devicePath.empty());
    EXPECT_NE(f.port.lastError().find("Permission denied"), std::string::npos);

    f.adapter.setFailOpen(false);
    // The same port opens once the adapter stops failing. The announcement is drained so that
    // later reads see only the stall.
    ASSERT_TRUE(f.port.open());
    (void)f.readSome();

    // A stalled adapter: a write gives up after 150 ms, a read after 50 ms, both with 0.
    f.adapter.setStalled(true);
    const uint8_t byte = 0x15;
    uint32_t before = f.clock.now();
    EXPECT_EQ(f.port.write(&byte, 1), 0);
    EXPECT_EQ(f.clock.now() - before, 150u);
    uint8_t buffer[PortBase::kReadBufferSize];
    before = f.clock.now();
    EXPECT_EQ(f.port.read(buffer), 0);
    EXPECT_EQ(f.clock.now() - before, 50u);
    // The engine may shorten the read wait when its own timer falls due sooner.
    f.port.setReadWaitLimit(7);
    before = f.clock.now();
    EXPECT_EQ(f.port.read(buffer), 0);
    EXPECT_EQ(f.clock.now() - before, 7u);
    f.adapter.setStalled(false);
    // Once the stall ends, the same byte is accepted, so the port stayed usable throughout.
    EXPECT_EQ(f.port.write(&byte, 1), 1);
}

TEST(UsbDevice, UnplugIsReportedAndLeftToTheOwner) {
    UsbFixture f;
    // Notifications are registered before the open, so the unplug event is queued for receive().
    ASSERT_TRUE(f.port.registerNotifications());
    ASSERT_GE(f.port.notifyHandle->fd(), 0);
    ASSERT_TRUE(f.port.open());
    f.adapter.unplug();

    const auto removed = f.port.notifyHandle->receive();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->change, HidChange::Removed);
    // The path is upper-cased to show that isDevicePath matches regardless of case, while one
    // extra trailing character makes the match fail.
    std::string upper = removed->path;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_TRUE(f.port.isDevicePath(upper));
    EXPECT_FALSE(f.port.isDevicePath(upper + "1"));
    // One unplug produces one removal event, so a further receive() returns nothing.
    EXPECT_FALSE(f.port.notifyHandle->receive());

    // Reads and writes only time out; the state is the owner's to change.
    uint8_t buffer[PortBase::kReadBufferSize];
    EXPECT_EQ(f.port.read(buffer), 0);
    EXPECT_EQ(f.port.write(buffer, 1), 0);
    EXPECT_EQ(f.port.state.load(), Open);

    // These are the owner's steps after a removal: mark the port Closed, close it, and forget the
    // path. open() then fails while the adapter is unplugged.
    f.port.state = Closed;
    f.port.close();
    f.port.devicePath.clear();
    EXPECT_FALSE(f.port.open());
    // The arrival event supplies the path for the reopen, after which the simulator announces
    // itself again with the same first byte.
    f.adapter.plug();
    const auto added = f.port.notifyHandle->receive();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->change, HidChange::Added);
    f.port.devicePath = added->path;
    EXPECT_TRUE(f.port.open());
    EXPECT_EQ(f.readSome(), Bytes{0x13});
}

TEST(UsbDevice, PacedAdapterDeliversOneReportPerFrame) {
    UsbFixture f(Layout::Numbered, true);
    ASSERT_TRUE(f.port.open());
    // Three one-byte reports are queued at once.
    for (int i = 0; i < 3; ++i)
        f.adapter.injectInputReport(report({2, 1, static_cast<uint8_t>(i)}, 64));
    uint8_t buffer[PortBase::kReadBufferSize];
    // Time is measured on the manual clock, where a frame is one unit, so three queued reports
    // take two units to read.
    const uint32_t start = f.clock.now();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(f.port.read(buffer), 1);
    EXPECT_EQ(f.clock.now() - start, 2u);  // the first in this frame, then one per frame
    const uint8_t byte = 0;
    const uint32_t writes = f.clock.now();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(f.port.write(&byte, 1), 1);
    EXPECT_EQ(f.clock.now() - writes, 2u);  // the first fits this frame, then one per frame
}

}  // namespace
}  // namespace torvik
