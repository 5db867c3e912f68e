// The real worker through USBDevice and the fake adapter to the simulator, on a manual clock: the
// adapter's waits advance it, the test thread only waits for posted events.
#include <gtest/gtest.h>

#include <functional>

#include "link/usb_device.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/link_harness.h"
#include "tests/support/link_test_access.h"
#include "tests/support/recording_sink.h"

namespace torvik {
namespace {

using sim::FakeHidAdapter;
using Codes = std::vector<uint32_t>;

struct UsbLink {
    explicit UsbLink(FakeHidAdapter::Options options)
        : adapter(device, clock, options), port(adapter), link(clock) {
        link.setPort(&port);
        link.setOwnerWindow(&sink);
        link.resetLink();
    }
    ~UsbLink() { link.runWorker(false); }

    ManualClock clock{1000};
    sim::EscSimulator device;
    FakeHidAdapter adapter;
    USBDevice port;
    RecordingSink sink;
    testing::TestLink link;
};

TEST(UsbWorker, IdentifiesPollsAndLosesTheDevice) {
    struct Case {
        const char* name;
        FakeHidAdapter::Options options;
    };
    const Case cases[] = {
        {"numbered", {.layout = FakeHidAdapter::Layout::Numbered}},
        {"unnumbered", {.layout = FakeHidAdapter::Layout::Unnumbered}},
        {"numbered, paced", {.layout = FakeHidAdapter::Layout::Numbered, .paced = true}},
        {"unnumbered, paced, busy at first",
         {.layout = FakeHidAdapter::Layout::Unnumbered, .paced = true, .failFirstWrites = 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsbLink u(c.options);
        u.device.setIdentity({.modelCode = 'G', .versionLetter = 'V', .versionNumber = 23});
        // Set before the start, so that the first identification is announced however fast the
        // worker runs on the manual clock.
        u.link.setReportIdentity(true);
        ASSERT_TRUE(u.link.runWorker(true));
        ASSERT_TRUE(u.sink.waitFor(IdentityReceived));
        // Time runs on while the test looks: polls may follow already.
        const Codes codes = u.sink.linkCodes();
        ASSERT_GE(codes.size(), 3u);
        EXPECT_EQ(Codes(codes.begin(), codes.begin() + 3),
                  (Codes{DeviceAnnounced, IdentifyStarted, IdentityReceived}))
            << ::testing::PrintToString(codes);
        EXPECT_EQ(u.port.state.load(), Identified);

        // Idle: keep-alive polls, answered without a new announcement.
        u.link.setReportIdentity(false);
        ASSERT_TRUE(u.sink.waitFor(KeepAliveAnswered, 2));

        // Unplugged: reads only time out until the window's removal handling closes the port.
        u.adapter.unplug();
        u.port.state = Closed;
        ASSERT_TRUE(u.sink.waitFor(LinkLost));
        u.link.runWorker(false);
        EXPECT_EQ(u.link.words[0], 'G' | (0xA8 << 8));
        EXPECT_EQ(u.link.words[1], 'V' | (23 << 8));
        EXPECT_FALSE(u.port.hasHandle());
        EXPECT_EQ(u.sink.count(LinkLost), 1);
        EXPECT_EQ(u.sink.count(HandshakeTimeout) + u.sink.count(IdentifyTimeout), 0);
    }
}

TEST(UsbWorker, AdapterThatFailsToOpenIsRetriedUntilItOpens) {
    UsbLink u({});
    u.adapter.setFailOpen(true);
    u.link.setReportIdentity(true);
    ASSERT_TRUE(u.link.runWorker(true));
    {
        // The window's arrival handling, under the link's locks: the open fails, so the worker
        // retries it on every pass.
        std::scoped_lock lock(LinkBaseTestAccess(u.link).portMutex,
                              LinkBaseTestAccess(u.link).stateMutex);
        u.port.devicePath = FakeHidAdapter::kAdapterPath;
        EXPECT_FALSE(u.port.open());
        u.port.state = OpenPending;
    }
    u.adapter.setFailOpen(false);
    ASSERT_TRUE(u.sink.waitFor(IdentityReceived));
    const Codes codes = u.sink.linkCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(Codes(codes.begin(), codes.begin() + 3),
              (Codes{DeviceAnnounced, IdentifyStarted, IdentityReceived}));
    EXPECT_GE(u.adapter.opens(), 1);
}

// On the real clock a worker without an adapter sleeps on a wake-up signal; the window's open
// (openPort) ends the sleep, and a stop ends it too.
TEST(UsbWorker, ArrivalWakesTheWorkerThatWaitsWithoutAnAdapter) {
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, SteadyClock::instance());
    adapter.unplug();
    USBDevice port(adapter);
    RecordingSink sink;
    testing::TestLink link(SteadyClock::instance());
    link.setPort(&port);
    link.setOwnerWindow(&sink);
    link.resetLink();
    link.setReportIdentity(true);
    ASSERT_TRUE(link.runWorker(true));

    adapter.plug();
    // The window's arrival handling: the path from the notification, then the open.
    {
        std::lock_guard lock(LinkBaseTestAccess(link).portMutex);
        port.devicePath = sim::FakeHidAdapter::kAdapterPath;
    }
    ASSERT_TRUE(link.openPort());
    ASSERT_TRUE(sink.waitFor(IdentityReceived));
    const Codes codes = sink.linkCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(Codes(codes.begin(), codes.begin() + 3),
              (Codes{DeviceAnnounced, IdentifyStarted, IdentityReceived}));

    adapter.unplug();
    port.state = Closed;
    ASSERT_TRUE(sink.waitFor(LinkLost));
    EXPECT_TRUE(link.runWorker(false));
}

// A manual clock that runs `onWait` once, inside the next wait for a wake-up: the place where the
// worker's pass waits while the window's thread acts.
class InterleavingClock final : public Clock {
  public:
    [[nodiscard]] uint32_t now() const override { return time.now(); }
    void sleep(uint32_t ms) override { time.sleep(ms); }
    void waitForWake(WakeSignal& signal, uint32_t ms) override {
        (void)signal;
        if (onWait) {
            const std::function<void()> action = std::move(onWait);
            onWait = nullptr;
            action();
        }
        time.sleep(ms);
    }
    ManualClock time;
    std::function<void()> onWait;
};

// The removal and the arrival of one replug handled by the window while the worker waits in its
// pass over the closed port: the loss is reported once and the reopened adapter is kept, so the
// ESC is identified again.
TEST(UsbWorker, AdapterOpenedAgainWhileTheWorkerWaitsOnItsRemovalIsKept) {
    InterleavingClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, clock);
    USBDevice port(adapter);
    RecordingSink sink;
    testing::TestLink link(clock);
    link.setPort(&port);
    link.setOwnerWindow(&sink);
    link.resetLink();
    LinkBaseTestAccess access(link);
    const auto passUntil = [&](uint32_t code, int occurrences) {
        for (int i = 0; i < 5000 && sink.count(code) < occurrences; ++i)
            access.workerPass();
        return sink.count(code) >= occurrences;
    };

    port.devicePath = sim::FakeHidAdapter::kAdapterPath;
    link.setReportIdentity(true);
    ASSERT_TRUE(link.openPort());
    ASSERT_TRUE(passUntil(IdentityReceived, 1));

    adapter.unplug();
    port.state = Closed;
    clock.onWait = [&] {
        adapter.plug();
        EXPECT_TRUE(link.openPort());
    };
    access.workerPass();
    EXPECT_EQ(sink.count(LinkLost), 1);
    EXPECT_TRUE(port.hasHandle());
    EXPECT_EQ(port.state.load(), Open);

    link.setReportIdentity(true);
    EXPECT_TRUE(passUntil(IdentityReceived, 2)) << ::testing::PrintToString(sink.linkCodes());
    EXPECT_EQ(sink.count(LinkLost), 1);
}

}  // namespace
}  // namespace torvik
