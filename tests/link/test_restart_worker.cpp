// A device that restarts while connected, through the real worker: over USBDevice and the fake
// USB adapter (manual clock) and over WiFiDevice and the simulator's TCP server (real time), with
// the device repeating its announcement every 200 ms or every second. Neither adapter goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "link/usb_device.h"
#include "link/wifi_device.h"
#include "platform/tcp/tcp_server.h"
#include "sim/esc_service.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/link_harness.h"
#include "tests/support/recording_sink.h"

namespace torvik {
namespace {

using Codes = std::vector<uint32_t>;

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 11);
    return v;
}

// Records when each link event was posted, on the link's clock.
class TimedSink final : public EventSink {
  public:
    explicit TimedSink(Clock& clock) : clock_(clock) {}
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        {
            std::lock_guard lock(mutex_);
            times_.emplace_back(static_cast<uint32_t>(wParam), clock_.now());
        }
        events.post(message, wParam, lParam);
    }
    // Tick of the first event `code` posted at or after `since`.
    [[nodiscard]] std::optional<uint32_t> timeOf(uint32_t code, uint32_t since) const {
        std::lock_guard lock(mutex_);
        for (const auto& [c, t] : times_) {
            if (c == code && t >= since)
                return t;
        }
        return std::nullopt;
    }
    RecordingSink events;

  private:
    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::pair<uint32_t, uint32_t>> times_;
};

enum class Via { Usb, Tcp };

// The worker and the simulated ESC behind either adapter. Faults are set before start().
class Rig {
  public:
    // Over TCP the service restarts the ESC `tcpRestartMs` after the connection, if given.
    Rig(Via via, uint32_t announceMs, std::optional<uint32_t> tcpRestartMs = std::nullopt)
        : via_(via),
          clock_(via == Via::Usb ? static_cast<Clock&>(manual_) : SteadyClock::instance()),
          sink_(clock_),
          link_(clock_) {
        device.setBlock(CmdReadParamsExt, pattern(64, 1));
        if (via == Via::Usb) {
            manual_.setRealPace(testing::kThreadedPace);
            adapter_ = std::make_unique<sim::FakeHidAdapter>(
                device, manual_, sim::FakeHidAdapter::Options{.reannounceMs = announceMs});
            usb_ = std::make_unique<USBDevice>(*adapter_);
            usb_->keepAliveEnabled = true;
            port_ = usb_.get();
        } else {
            service_ = std::make_unique<sim::EscService>(device);
            service_->setAnnounceInterval(std::chrono::milliseconds(announceMs));
            if (tcpRestartMs)
                service_->setRestartAfter(std::chrono::milliseconds(*tcpRestartMs));
            EXPECT_TRUE(server_.listen("127.0.0.1", 0)) << server_.error();
            wifi_ = std::make_unique<WiFiDevice>();
            EXPECT_TRUE(wifi_->setPeer("127.0.0.1", server_.port()));
            wifi_->keepAliveEnabled = true;
            wifi_->manualOpen = false;
            wifi_->state = OpenPending;
            port_ = wifi_.get();
        }
        link_.setPort(port_);
        link_.setOwnerWindow(&sink_);
        link_.resetLink();
    }
    ~Rig() {
        link_.runWorker(false);
        if (serving_.joinable()) {
            server_.stop();
            serving_.join();
        }
    }

    void start() {
        if (via_ == Via::Tcp)
            serving_ = std::thread([this] { server_.run(*service_); });
        link_.setReportIdentity(true);
        ASSERT_TRUE(link_.runWorker(true));
        ASSERT_TRUE(events().waitFor(IdentityReceived));
        link_.setReportIdentity(false);  // as the window does once the device is shown
    }
    // The window's reaction to a lost link: the next identification is reported.
    void windowSeesLinkLost(int occurrences = 1) {
        ASSERT_TRUE(events().waitFor(LinkLost, occurrences));
        link_.announceNextIdentity();
    }
    // Restarts the ESC now (USB only: the TCP service restarts at its set time).
    void restartNow() {
        adapter_->withDevice([](sim::EscSimulator& d) { d.restart(); });
    }
    [[nodiscard]] int opens() const { return via_ == Via::Usb ? adapter_->opens() : 1; }

    RecordingSink& events() { return sink_.events; }
    TimedSink& timed() { return sink_; }
    testing::TestLink& link() { return link_; }
    PortBase& port() { return *port_; }
    Clock& clock() { return clock_; }

    sim::EscSimulator device;

  private:
    Via via_;
    ManualClock manual_;
    Clock& clock_;
    TimedSink sink_;
    testing::TestLink link_;
    std::unique_ptr<sim::FakeHidAdapter> adapter_;
    std::unique_ptr<USBDevice> usb_;
    std::unique_ptr<sim::EscService> service_;
    TcpServer server_;
    std::thread serving_;
    std::unique_ptr<WiFiDevice> wifi_;
    PortBase* port_ = nullptr;
};

struct Param {
    Via via;
    uint32_t announceMs;
};

std::string name(const ::testing::TestParamInfo<Param>& info) {
    return std::string(info.param.via == Via::Usb ? "Usb" : "Tcp") +
           std::to_string(info.param.announceMs) + "ms";
}

class RestartWorker : public ::testing::TestWithParam<Param> {};

TEST_P(RestartWorker, IdleRestartIsFollowedByTheIdentificationWithinOneSecond) {
    for (const bool keepAlive : {true, false}) {
        SCOPED_TRACE(keepAlive ? "keep-alive on" : "keep-alive off (after a firmware write)");
        // Over TCP the restart comes well after the first identification, which may need the
        // second announcement.
        Rig rig(GetParam().via, GetParam().announceMs, 2500);
        rig.start();
        if (HasFatalFailure())
            return;
        rig.port().keepAliveEnabled = keepAlive;
        rig.events().clear();
        const uint32_t restartedAt = rig.clock().now();
        if (GetParam().via == Via::Usb)
            rig.restartNow();
        rig.windowSeesLinkLost();
        ASSERT_TRUE(rig.events().waitFor(IdentityReceived));
        const auto lost = rig.timed().timeOf(LinkLost, restartedAt);
        ASSERT_TRUE(lost);
        const auto found = rig.timed().timeOf(IdentityReceived, *lost);
        ASSERT_TRUE(found);
        // The first announcement came kRestartQuietMs before the link took it for one.
        EXPECT_LE(*found - (*lost - kRestartQuietMs), 1000u);
        if (GetParam().via == Via::Usb) {
            EXPECT_LE(*found - restartedAt, 1000u);
        }
        EXPECT_EQ(rig.events().count(LinkLost), 1);
        EXPECT_EQ(rig.opens(), 1);  // the port was never closed
    }
}

TEST_P(RestartWorker, TransferMeetingARestartFailsOnceThenTheDeviceIsIdentified) {
    struct Case {
        const char* name;
        std::function<void(sim::SimFaults&)> arm;
        uint8_t code;
        uint32_t failure;
    };
    const Case cases[] = {
        {"parameter read", [](sim::SimFaults& f) { f.restartOnCode = CmdReadParamsExt; },
         CmdReadParamsExt, ReadFailed},
        {"firmware upload after block 1 of 4", [](sim::SimFaults& f) { f.restartAfterBlock = 1; },
         CmdWriteFirmware, WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(GetParam().via, GetParam().announceMs);
        c.arm(rig.device.faults());
        rig.start();
        if (HasFatalFailure())
            return;
        rig.port().keepAliveEnabled = false;
        rig.events().clear();
        DataBlock block;
        block.code = c.code;
        block.count = 1;
        if (c.code == CmdWriteFirmware) {
            block.count = 4;
            block.length = 1028;
            block.data = pattern(4 * 1028, 3);
            rig.link().setBlocksTotal(4);
            ASSERT_TRUE(rig.link().beginWrite(block));
        } else {
            ASSERT_TRUE(rig.link().beginRead(block));
        }
        rig.windowSeesLinkLost();
        ASSERT_TRUE(rig.events().waitFor(IdentityReceived));
        EXPECT_EQ(rig.events().count(c.failure), 1);
        EXPECT_EQ(rig.events().count(LinkLost), 1);
        for (const uint32_t never : {ReadDone, WriteDone, ReadTimeout, WriteTimeout})
            EXPECT_EQ(rig.events().count(never), 0) << never;
        // The failure comes before the lost link.
        const Codes codes = rig.events().linkCodes();
        EXPECT_LT(std::find(codes.begin(), codes.end(), c.failure) - codes.begin(),
                  std::find(codes.begin(), codes.end(), LinkLost) - codes.begin());

        // Settings can be read again.
        DataBlock again;
        again.code = CmdReadParamsExt;
        again.count = 1;
        ASSERT_TRUE(rig.link().beginRead(again));
        ASSERT_TRUE(rig.events().waitFor(ReadDone));
        EXPECT_EQ(again.data, pattern(64, 1));
        EXPECT_EQ(rig.opens(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, RestartWorker,
                         ::testing::Values(Param{Via::Usb, 200}, Param{Via::Usb, 1000},
                                           Param{Via::Tcp, 200}, Param{Via::Tcp, 1000}),
                         name);

}  // namespace
}  // namespace torvik
