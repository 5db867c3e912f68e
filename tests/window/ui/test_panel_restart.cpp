// The window against a simulated ESC that restarts while connected, behind the fake USB adapter
// or the simulator's TCP server, announcing itself every 200 ms or every second. Neither adapter
// goes away: the link finds the restart by itself. Real time, as in test_panel_device.cpp.
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "sim/demo_device.h"
#include "tests/support/firmware_images.h"
#include "tests/support/link_test_access.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using Lines = std::vector<std::string>;

struct Param {
    Via via;
    uint32_t announceMs;
};

// The real window and link with the Zentra GT (level 12) behind either adapter. The ESC is set up
// before any thread touches it.
class RestartRig : public PanelRig {
  public:
    RestartRig(Param param, const std::function<void(sim::EscSimulator&)>& setUp,
               std::optional<uint32_t> tcpRestartMs = std::nullopt)
        : PanelRig(
              [&](sim::EscSimulator& esc) {
                  sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
                  setUp(esc);
              },
              {.via = param.via, .announceMs = param.announceMs, .tcpRestartMs = tcpRestartMs}) {
        EXPECT_TRUE(param.via == Via::Usb || listening) << server.error();
    }

    void awaitIdentified(size_t times = 1) {
        PanelRig::awaitIdentified("Zentra GT V2.1 connected.", times);
    }
};

std::string name(const ::testing::TestParamInfo<Param>& info) {
    return std::string(info.param.via == Via::Usb ? "Usb" : "Tcp") +
           std::to_string(info.param.announceMs) + "ms";
}

class PanelRestart : public ::testing::TestWithParam<Param> {};

// With the keep-alive poll on, and off as after a firmware write at level 13 or above.
TEST_P(PanelRestart, IdleRestartShowsTheLossAndIdentifiesTheEscAgain) {
    for (const bool keepAlive : {true, false}) {
        SCOPED_TRACE(keepAlive ? "keep-alive on" : "keep-alive off");
        // Over TCP the restart comes well after the first identification, which may need the
        // second announcement.
        RestartRig rig(
            GetParam(), [](sim::EscSimulator&) {}, 2500);
        rig.awaitIdentified();
        if (HasFatalFailure())
            return;
        rig.port().keepAliveEnabled = keepAlive;
        const size_t before = rig.log().size();
        rig.restartNow();
        ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Zentra GT V2.1 connected.") == 2; }))
            << rig.text();
        PanelFixture::pump();
        EXPECT_EQ(rig.logSince(before),
                  (Lines{"Device disconnected.", "Zentra GT V2.1 connected."}));
        EXPECT_EQ(rig.statusLine(), "ESC Online Zentra GT V2.1");
        EXPECT_TRUE(rig.control(kEscSetup)->isEnabled());
        EXPECT_EQ(rig.opens(), 1);
        EXPECT_NE(rig.port().state.load(), Closed);
    }
}

// ESC Setup's reads, Save's write and a firmware upload meet a restart: one failure line, the
// loss, the identification; ESC Setup then works again.
TEST_P(PanelRestart, TransferMeetingARestartFailsOnceThenSetupWorksAgain) {
    struct Case {
        const char* name;
        std::function<void(sim::SimFaults&)> arm;
        std::function<void(RestartRig&)> run;
        const char* failure;
        // A firmware write re-arms the identity report, so its loss is not announced.
        size_t disconnected = 1;
    };
    const auto setup = [](RestartRig& rig) { rig.dlg->OnEscSetup(); };
    const Case cases[] = {
        {"parameter read", [](sim::SimFaults& f) { f.restartOnCode = CmdReadParamsExt; }, setup,
         "Read operation Fail!"},
        {"attribute read", [](sim::SimFaults& f) { f.restartOnCode = CmdReadAttribTable; }, setup,
         "Fail to get Attribute Table!"},
        {"parameter write", [](sim::SimFaults& f) { f.restartOnCode = CmdWriteParamsExt; },
         [](RestartRig& rig) {
             rig.setUpPages();
             rig.dlg->link().paramBlock.code = CmdWriteParamsExt;
             ASSERT_TRUE(rig.dlg->link().beginWrite(rig.dlg->link().paramBlock));
         },
         "Update Parameters ERROR!!"},
        {"firmware upload after block 2 of 6", [](sim::SimFaults& f) { f.restartAfterBlock = 2; },
         [](RestartRig& rig) {
             auto& link = rig.dlg->link();
             // A block that outlives the write.
             DataBlock& image = rig.dlg->session().firmware().image(ImageSource::LocalFile);
             ASSERT_GT(link.loadImage(testing::makeContainer(1028, 9, 6 * 1028), image), 0u);
             image.code = CmdWriteFirmware;
             link.setBlocksTotal(image.count);
             ASSERT_TRUE(link.beginWrite(image));
             ASSERT_TRUE(pumpUntil([&] { return rig.control(kProgress)->isVisible(); }));
         },
         "Fail to Update Firmware!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartRig rig(GetParam(), [&](sim::EscSimulator& esc) { c.arm(esc.faults()); });
        rig.awaitIdentified();
        if (HasFatalFailure())
            return;
        rig.port().keepAliveEnabled = false;  // no poll between the steps of the test
        c.run(rig);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Zentra GT V2.1 connected.") == 2; }))
            << rig.text();
        PanelFixture::pump();
        EXPECT_EQ(rig.logCount(c.failure), 1u) << rig.text();
        EXPECT_EQ(rig.logCount("Device disconnected."), c.disconnected) << rig.text();
        EXPECT_FALSE(rig.control(kProgress)->isVisible());
        EXPECT_EQ(rig.opens(), 1);

        const size_t done = rig.logCount("Getting AttribTable... Done.");
        rig.setUpPages(done + 1);
        EXPECT_EQ(rig.logCount(c.failure), 1u) << rig.text();
        EXPECT_TRUE(rig.control(kSave)->isVisible());
    }
}

// Counts the identities the worker posts to the window on their way.
class CountingSink final : public EventSink {
  public:
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == kLinkEventMessage && wParam == IdentityReceived)
            identities.fetch_add(1);
        next.load()->post(message, wParam, lParam);
    }
    std::atomic<EventSink*> next{nullptr};
    std::atomic<int> identities{0};
};

// Lets the window handle the lost link, then holds the next posted event until the worker has
// posted the next identity, as a busy window thread would see it.
class OfflineResetHold : public QObject {
  public:
    explicit OfflineResetHold(CountingSink& sink) : sink_(sink) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != PostedMessageEvent::eventType() || held)
            return false;
        const auto* message = static_cast<PostedMessageEvent*>(event);
        if (!lostSeen) {
            lostSeen = message->message() == kLinkEventMessage && message->wParam() == LinkLost;
            return false;
        }
        held = true;
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sink_.identities.load() == identitiesBefore &&
               std::chrono::steady_clock::now() < guard)
            std::this_thread::yield();
        identityQueued = sink_.identities.load() > identitiesBefore;
        return false;
    }
    bool lostSeen = false;
    int identitiesBefore = 0;
    bool held = false;
    bool identityQueued = false;

  private:
    CountingSink& sink_;
};

TEST(PanelRestartOrder, IdentityQueuedRightAfterALossIsShownLast) {
    CountingSink counting;
    RestartRig rig(Param{Via::Usb, 200}, [](sim::EscSimulator&) {});
    rig.awaitIdentified();
    if (HasFatalFailure())
        return;
    counting.next = LinkBaseTestAccess(rig.dlg->link()).ownerWindow();
    rig.dlg->link().setOwnerWindow(&counting);
    OfflineResetHold hold(counting);
    hold.identitiesBefore = counting.identities.load();
    rig.dlg->installEventFilter(&hold);
    rig.restartNow();
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Zentra GT V2.1 connected.") == 2; }))
        << rig.text();
    // Let every command posted so far run.
    for (int i = 0; i < 5; ++i)
        PanelFixture::pump();
    rig.dlg->removeEventFilter(&hold);
    ASSERT_TRUE(hold.identityQueued);
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra GT V2.1");
    EXPECT_TRUE(rig.control(kEscSetup)->isEnabled());
    EXPECT_TRUE(rig.control(kFirmwareUpdate)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Adapters, PanelRestart,
                         ::testing::Values(Param{Via::Usb, 200}, Param{Via::Usb, 1000},
                                           Param{Via::Tcp, 200}, Param{Via::Tcp, 1000}),
                         name);

}  // namespace
}  // namespace torvik::test
