// The window against the simulated ESC behind the fake USB adapter, through the real worker and
// USBDevice: arrival and identification, ESC Setup, Save, Reset Profile, the close prompt and
// removal.
//
// Real time: the requests' 500 ms claim of the idle link must not be eaten up by the worker
// sleeping on a shared manual clock. Nothing here waits for time to pass except the hold after a
// profile reset, which is real time by design.
#include <QAction>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "firmware/model/embedded_catalogue.h"
#include "sim/demo_device.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using Lines = std::vector<std::string>;

// Counts the link events delivered to the window, as the window sees them, and can make one
// arrive twice in a row.
class LinkEventSpy : public QObject {
  public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == PostedMessageEvent::eventType()) {
            const auto* message = static_cast<PostedMessageEvent*>(event);
            if (message->message() == kLinkEventMessage) {
                codes.push_back(message->wParam());
                if (repeatOnce && repeatOnce->first == message->wParam() &&
                    repeatOnce->second == message->lParam()) {
                    repeatOnce.reset();
                    QCoreApplication::postEvent(
                        receiver, new PostedMessageEvent(kLinkEventMessage, message->wParam(),
                                                         message->lParam()));
                }
            }
        }
        return false;
    }
    [[nodiscard]] bool seen(uintptr_t code) const {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    std::vector<uintptr_t> codes;
    std::optional<std::pair<uintptr_t, intptr_t>> repeatOnce;
};

// The real window, link and USBDevice; the ESC behind the fake adapter is set up by the test
// before the worker starts.
class DeviceRig : public PanelRig {
  public:
    explicit DeviceRig(const std::function<void(sim::EscSimulator&)>& setUp, bool plugged = true)
        : PanelRig(setUp, {.plugged = plugged}) {
        dlg->installEventFilter(&spy);
    }

    // Identified, then ESC Setup has read both blocks and the pages are shown.
    void setUpPages() {
        PanelRig::setUpPages();
        ASSERT_TRUE(control(kSave)->isVisible());
    }

    LinkEventSpy spy;
};

void zentraXl(sim::EscSimulator& esc) {
    sim::setUpDemoDevice(esc, demo::DemoModel::ZentraXL);
}

TEST(PanelDevice, ArrivalIdentifiesTheEscAndRemovalTakesThePanelOffline) {
    // 'Z', 'V' 21, level 12.
    DeviceRig rig(
        [](sim::EscSimulator& esc) { sim::loadDemoBlocks(esc, demo::DemoModel::ZentraGT); },
        /*plugged=*/false);
    USBDevice& usb = rig.dlg->link().usbPort;
    ASSERT_EQ(usb.state.load(), Closed);

    rig.adapter.plug();
    ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Zentra GT V2.1 connected."); })) << rig.text();
    PanelFixture::pump();
    Lines expected{"USB Interface detected.", "Waiting ESC...", "Zentra GT V2.1 connected."};
    // Level 12 is offered an update; the update notice goes unanswered (Cancel) here.
    if (embeddedFirmwareIsStandIn())
        expected.emplace_back(
            "This build carries no firmware images: update the ESC with Firmware Update (local "
            "file or database).");
    EXPECT_EQ(rig.log(), expected);
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra GT V2.1");
    EXPECT_EQ(rig.dlg->connectionLightIcon(), kLightGreen);
    EXPECT_TRUE(rig.control(kEscSetup)->isEnabled());
    EXPECT_TRUE(rig.control(kFirmwareUpdate)->isEnabled());
    EXPECT_TRUE(rig.dlg->menuItem(kMenuDataLog)->isEnabled());  // level 12
    EXPECT_FALSE(rig.dlg->menuItem(kMenuZentraGt)->isEnabled());

    // ESC Setup from the button, then the adapter goes away with the pages shown.
    rig.click(kEscSetup);
    ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Getting AttribTable... Done."); }))
        << rig.text();
    rig.adapter.unplug();
    ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Device disconnected."); })) << rig.text();
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(rig.log(), (Lines{"USB Interface removed.", "Device disconnected."}));
    EXPECT_EQ(usb.state.load(), Closed);
    EXPECT_EQ(rig.statusLine(), "Device Offline");
    EXPECT_EQ(rig.dlg->connectionLightIcon(), kLightRed);
    EXPECT_EQ(rig.dlg->windowSize(), QSize(590, 170));
    for (const int id : {kEscSetup, kFirmwareUpdate}) {
        EXPECT_TRUE(rig.control(id)->isVisible()) << id;
        EXPECT_FALSE(rig.control(id)->isEnabled()) << id;
    }
    for (const int id : {kProfileGroup, kSave, kResetProfile})
        EXPECT_FALSE(rig.control(id)->isVisible()) << id;
    EXPECT_TRUE(rig.dlg->menuItem(kMenuZentraGt)->isEnabled());
    EXPECT_FALSE(rig.dlg->menuItem(kMenuDataLog)->isEnabled());
}

TEST(PanelDevice, AnotherInterfaceComingAndGoingKeepsTheLink) {
    DeviceRig rig(zentraXl);
    ASSERT_TRUE(pumpUntil([&] { return rig.dlg->session().deviceReady(); })) << rig.text();
    const uint32_t state = rig.dlg->link().usbPort.state.load();

    rig.dlg->OnDeviceChange({HidChange::Added, "/sys/devices/virtual/hidraw/hidraw7"});
    rig.dlg->OnDeviceChange({HidChange::Removed, "/sys/devices/virtual/hidraw/hidraw7"});
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.log(), (Lines{"USB Interface removed."}));
    EXPECT_EQ(rig.dlg->link().usbPort.state.load(), state);
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra XL C3.4");
}

TEST(PanelDevice, UnsupportedEscIsReportedAgainAtEveryPoll) {
    DeviceRig rig(
        [](sim::EscSimulator& esc) { esc.setIdentity({.modelCode = 'M', .featureLevel = 0xFF}); });
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Connected ESC not in support list.") >= 2; }))
        << rig.text();
    EXPECT_EQ(rig.statusLine(), "Device Offline");
    EXPECT_FALSE(rig.dlg->session().deviceReady());
    EXPECT_FALSE(rig.control(kFirmwareUpdate)->isEnabled());
    EXPECT_FALSE(rig.control(kEscSetup)->isEnabled());
}

TEST(PanelDevice, SaveWritesTheEditAndTheReReadKeepsThePages) {
    DeviceRig rig(zentraXl);
    rig.setUpPages();
    EXPECT_TRUE(rig.dlg->session().extendedParams());
    EXPECT_EQ(rig.dlg->link().paramBlock.data, demo::demoParamBlock(demo::DemoModel::ZentraXL));
    EXPECT_EQ(static_cast<QComboBox*>(rig.control(kProfileList))->count(), 9);
    EXPECT_EQ(rig.dlg->pages().tabs().tabBar().count(), 5);
    EXPECT_FALSE(rig.control(kEscSetup)->isVisible());
    EXPECT_FALSE(rig.control(kSave)->isEnabled());

    // Forward Power (parameter 2 of profile 0, byte 14) is on the first tab; look at another
    // tab while the block goes out and comes back.
    const std::vector<uint8_t> before = rig.dlg->link().paramBlock.data;
    rig.row(QStringLiteral("Forward Power")).slider->setValue(80);
    PanelFixture::pump();
    EXPECT_TRUE(rig.control(kSave)->isEnabled());
    rig.dlg->pages().tabs().tabBar().setCurrentIndex(2);
    const unsigned generation = rig.dlg->model().pagesGeneration();

    rig.click(kSave);
    const std::vector<uint8_t> written = rig.awaitWrite(CmdWriteParamsExt);
    ASSERT_EQ(written.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(written[i], i == 14 ? 80 : before[i]) << i;
    EXPECT_TRUE(rig.device<bool>([](sim::EscSimulator& d) { return d.lastWriteCrcOk(); }));

    // Save is followed by a fresh read of both blocks.
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Getting AttribTable... Done.") == 2; }))
        << rig.text();
    PanelFixture::pump();
    EXPECT_EQ(rig.readRequests(CmdReadParamsExt), 2);
    EXPECT_EQ(rig.dlg->link().paramBlock.data, written);
    EXPECT_EQ(rig.row(QStringLiteral("Forward Power")).slider->value(), 80);
    EXPECT_FALSE(rig.control(kSave)->isEnabled());
    EXPECT_TRUE(rig.control(kResetProfile)->isEnabled());
    EXPECT_EQ(rig.dlg->model().pagesGeneration(), generation);
    EXPECT_EQ(rig.dlg->pages().tabs().tabBar().currentIndex(), 2);
    const Lines log = rig.log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Updating Parameters to ESC..."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Save Parameters... Done."), log.end());
}

TEST(PanelDevice, WithoutTheExtendedReadTheBlockIsReadAndWrittenPlain) {
    DeviceRig rig([](sim::EscSimulator& esc) {
        zentraXl(esc);
        esc.faults().noAnswerCodes = {CmdReadParamsExt};
    });
    // A stall warning that was already queued when the window replaced the read must not
    // abandon the replacement.
    rig.spy.repeatOnce = {{ReadTimeout, CmdReadParamsExt}};
    rig.setUpPages();
    EXPECT_FALSE(rig.dlg->session().extendedParams());
    EXPECT_EQ(rig.readRequests(CmdReadParams), 1);
    EXPECT_FALSE(rig.logHas("Read operation Fail!"));

    rig.row(QStringLiteral("Forward Power")).slider->setValue(90);
    PanelFixture::pump();
    rig.click(kSave);
    const std::vector<uint8_t> written = rig.awaitWrite(CmdWriteParams);
    ASSERT_GT(written.size(), 14u);
    EXPECT_EQ(written[14], 90);
    // The re-read after the save asks with the plain code straight away.
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Getting AttribTable... Done.") == 2; }));
    EXPECT_EQ(rig.readRequests(CmdReadParams), 2);
    EXPECT_EQ(rig.readRequests(CmdReadParamsExt), 1);
}

TEST(PanelDevice, ResetProfileAtLevel254HoldsTheLinkAndReadsNothing) {
    DeviceRig rig([](sim::EscSimulator& esc) {
        zentraXl(esc);
        sim::SimIdentity id = sim::demoIdentity(demo::DemoModel::ZentraXL);
        id.featureLevel = 254;
        esc.setIdentity(id);
    });
    rig.setUpPages();
    // Profile 2 stores Brake PWM 0xFF, above the row's range: it shows the highest choice.
    rig.dlg->SelectProfile(2);
    PanelFixture::pump();
    EXPECT_EQ(rig.row(QStringLiteral("Brake PWM")).valueText->text().toStdString(), "6.4kHz");

    // At levels 240 and above the identification enables neither ESC Setup nor Reset Profile;
    // the button's handler runs directly.
    rig.dlg->ResetProfile();
    PanelFixture::pump();
    EXPECT_FALSE(rig.control(kResetProfile)->isEnabled());
    const std::vector<uint8_t> written = rig.awaitWrite(CmdWriteParamsExt);
    ASSERT_GT(written.size(), 11u);
    EXPECT_EQ(written[11], 0x32);

    ASSERT_TRUE(pumpUntil([&] { return rig.dlg->linkHeld(); })) << rig.text();
    const auto heldAt = std::chrono::steady_clock::now();
    const long bytes = rig.device<long>([](sim::EscSimulator& d) { return d.bytesSent(); });
    const size_t events = rig.spy.codes.size();
    pumpFor(std::chrono::milliseconds(600));
    // Nothing moved: the worker neither polled nor read.
    EXPECT_TRUE(rig.dlg->linkHeld());
    EXPECT_EQ(rig.device<long>([](sim::EscSimulator& d) { return d.bytesSent(); }), bytes);
    EXPECT_EQ(rig.spy.codes.size(), events);

    ASSERT_TRUE(pumpUntil([&] { return !rig.dlg->linkHeld(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - heldAt, std::chrono::milliseconds(700));
    // The worker goes on (polls again), and no re-read follows.
    ASSERT_TRUE(pumpUntil([&] {
        return rig.device<long>([](sim::EscSimulator& d) { return d.bytesSent(); }) > bytes;
    }));
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.readRequests(CmdReadParamsExt), 1);
    EXPECT_FALSE(rig.control(kResetProfile)->isEnabled());
}

TEST(PanelDevice, ResetProfileBelowLevel254ReadsTheResetValuesBack) {
    DeviceRig rig(zentraXl);
    rig.setUpPages();
    rig.click(kResetProfile);
    const std::vector<uint8_t> written = rig.awaitWrite(CmdWriteParamsExt);
    ASSERT_GT(written.size(), 11u);
    EXPECT_EQ(written[11], 0x10);  // profile 0
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Getting AttribTable... Done.") == 2; }));
    PanelFixture::pump();
    EXPECT_FALSE(rig.dlg->linkHeld());
    EXPECT_TRUE(rig.control(kResetProfile)->isEnabled());
}

TEST(PanelDevice, YesInTheClosePromptSavesReadsBackAndCloses) {
    DeviceRig rig(zentraXl);
    rig.setUpPages();
    rig.row(QStringLiteral("Forward Power")).slider->setValue(70);
    PanelFixture::pump();

    rig.prompter.answerNext(Prompter::Answer::Yes);
    rig.click(kExit);
    EXPECT_EQ(rig.prompter.questions().size(), 1u);
    EXPECT_TRUE(rig.dlg->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return !rig.dlg->isVisible(); })) << rig.text();
    EXPECT_EQ(rig.awaitWrite(CmdWriteParamsExt).at(14), 70);
    EXPECT_EQ(rig.readRequests(CmdReadParamsExt), 2);
    EXPECT_EQ(rig.readRequests(CmdReadAttribTable), 2);
    EXPECT_EQ(rig.prompter.questions().size(), 1u);
}

// The UI commands the other dialogs post: SaveParams writes the edited block, ReadDataLog reads
// the BlackBox head and then its data for the summary, ResetDataLog sends the reset read.
TEST(PanelDevice, SaveAndDataLogCommandsReachTheEsc) {
    const std::vector<uint8_t> head = {1, 2, 3, 4};
    const std::vector<uint8_t> data = {9, 8, 7, 6, 5};
    DeviceRig rig([&](sim::EscSimulator& esc) {
        zentraXl(esc);
        esc.setBlock(CmdReadBlackBoxHead, head);
        esc.setBlock(CmdReadBlackBoxData, data);
    });
    rig.setUpPages();
    rig.row(QStringLiteral("Forward Power")).slider->setValue(80);
    PanelFixture::pump();
    rig.dlg->postUiCommand(UiCommand::SaveParams);
    const std::vector<uint8_t> written = rig.awaitWrite(CmdWriteParamsExt);
    ASSERT_GT(written.size(), 14u);
    EXPECT_EQ(written[14], 80);
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Getting AttribTable... Done.") == 2; }))
        << rig.text();

    std::vector<std::vector<uint8_t>> summary;
    rig.dlg->setBlackBoxSummaryHandler([&](const DataBlock& h, const DataBlock& d) {
        summary = {h.data, d.data};
    });
    rig.dlg->postUiCommand(UiCommand::ReadDataLog);
    ASSERT_TRUE(pumpUntil([&] { return !summary.empty(); })) << rig.text();
    EXPECT_EQ(summary, (std::vector<std::vector<uint8_t>>{head, data}));

    rig.dlg->postUiCommand(UiCommand::ResetDataLog);
    ASSERT_TRUE(pumpUntil([&] { return rig.readRequests(CmdResetBlackBox) == 1; })) << rig.text();
    EXPECT_EQ(rig.dlg->link().blackBoxData.code, CmdResetBlackBox);
}

}  // namespace
}  // namespace torvik::test
