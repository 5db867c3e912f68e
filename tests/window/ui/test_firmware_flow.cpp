// The automatic firmware update through the real window, link and USBDevice (fake adapter) or
// WiFiDevice (TCP) and the simulated ESC: the update notice, the one- and two-stage writes, the
// restart of the ESC into its new firmware, the completion box and the stand-in guard.
//
// The ESC restarts after a complete upload of an image it knows; the adapter then goes away
// (USB: unplugged until the test plugs it in again; TCP: the connection closes), which the
// window sees as a lost link.
#include <QAction>

#include <chrono>
#include <numeric>
#include <span>
#include <thread>

#include <gtest/gtest.h>

#include "firmware/model/embedded_catalogue.h"
#include "sim/demo_device.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using Lines = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

constexpr size_t kImageHeader = 9;

const char* const kNoticeText =
    "Your ESC needs an update to enable all features within the Torvik Panel software.\n\nClick "
    "OK to install the update or click Cancel to exit without installing the update.\n\n\n"
    "WARNING:\nFlashing the firmware in your Torvik ESC will reset all settings to default and "
    "require recalibration.";
const char* const kCompletedText =
    "Congratulations!\n\nYour Torvik ESC is ready for use with the new Torvik Panel "
    "Software.\n\nPlease note that you need to update your Cordex firmware to version V2.1 in "
    "order to connect Cordex properly with the Torvik ESC.\n\nYou can use this Torvik Panel "
    "Software to perform the Cordex firmware update.";
const char* const kNoImagesLine =
    "This build carries no firmware images: update the ESC with Firmware Update (local file or "
    "database).";

// The image bytes of an embedded item, as they travel (the container without its header).
Bytes payload(uint16_t id) {
    const std::span<const uint8_t> item = embeddedFirmware(id);
    return {item.begin() + kImageHeader, item.end()};
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The simulated ESC knows the panel's embedded images: uploading one restarts it. It holds its
// model's settings, which the window backs up before the first stage.
void knowEmbeddedImages(sim::EscSimulator& esc) {
    if (const auto model = demo::demoModelOfDevice(esc.identity().modelCode))
        sim::loadDemoBlocks(esc, *model);
    for (const uint16_t id : embeddedFirmwareIds()) {
        const std::span<const uint8_t> item = embeddedFirmware(id);
        ASSERT_TRUE(esc.addKnownFirmware({item.begin(), item.end()})) << id;
    }
}

// The window with stand-in images allowed, the ESC behind the fake USB adapter. With
// `unplugOnRestart` the adapter goes away when the ESC restarts, so a test can look at the window
// between the stages; without it the ESC restarts behind the adapter, as a real one does, and
// the link finds it again by itself.
class UsbRig : public PanelRig {
  public:
    explicit UsbRig(const sim::SimIdentity& identity, bool allowStandIns = true,
                    bool unplugOnRestart = true)
        : PanelRig(
              [&](sim::EscSimulator& esc) {
                  esc.setIdentity(identity);
                  knowEmbeddedImages(esc);
              },
              {.unplugOnRestart = unplugOnRestart, .allowStandInFirmware = allowStandIns}) {}

    // The ESC restarted after an upload and the adapter went away; the window saw the loss.
    void awaitRestart(int updatesSoFar) {
        ASSERT_TRUE(pumpUntil([&] { return updates() == updatesSoFar && !adapter.connected(); }))
            << text();
        ASSERT_TRUE(pumpUntil([&] { return !dlg->session().deviceReady(); })) << text();
        PanelFixture::pump();
    }
};

sim::SimIdentity identity(uint8_t model, uint8_t level, uint8_t number = 21) {
    return {.modelCode = model, .versionNumber = number, .featureLevel = level};
}

TEST(FirmwareFlow, TwoStageUpdateOfAZentraGtAtLevel13) {
    UsbRig rig(identity('Z', 13));
    if (embeddedFirmwareIsStandIn()) {
        EXPECT_TRUE(rig.dlg->windowTitle().contains(QStringLiteral("stand-in firmware allowed")))
            << rig.dlg->windowTitle().toStdString();
    }
    rig.prompter.answerNext(Prompter::Answer::Ok);

    // Stage one: image 128, the progress bar from 0 to 95, no box; the window waits.
    rig.awaitRestart(1);
    ASSERT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE"}));
    const auto& notice = rig.prompter.questions()[0];
    EXPECT_EQ(notice.text.toStdString(), kNoticeText);
    EXPECT_EQ(notice.buttons, Prompter::Buttons::OkCancel);
    EXPECT_EQ(notice.icon, Prompter::Icon::Information);
    EXPECT_EQ(rig.uploaded(), payload(128));
    EXPECT_EQ(
        MessageSpy::args(rig.spy.uiCommands, static_cast<uintptr_t>(UiCommand::StartProgress)),
        (std::vector<intptr_t>{95}));
    std::vector<intptr_t> positions(96);
    std::iota(positions.begin(), positions.end(), 0);
    EXPECT_EQ(MessageSpy::args(rig.spy.uiCommands, static_cast<uintptr_t>(UiCommand::SetProgress)),
              positions);
    // (The removal of the adapter clears the status log.)
    EXPECT_EQ(MessageSpy::args(rig.spy.linkEvents, WriteDone),
              (std::vector<intptr_t>{CmdWriteFirmware}));
    EXPECT_TRUE(rig.dlg->session().secondStage());
    EXPECT_TRUE(rig.dlg->session().updateAccepted());
    EXPECT_TRUE(rig.dlg->session().upgradeInProgress());
    EXPECT_FALSE(rig.dlg->link().usbPort.keepAliveEnabled.load());
    EXPECT_EQ(rig.statusLine(), "Upgrade in progress...");
    EXPECT_FALSE(rig.control(kEscSetup)->isEnabled());

    // The ESC comes back as the stage-one firmware ('Z' P1.1, level 17): no second notice,
    // image 166 at once, then the completion box.
    rig.adapter.plug();
    rig.awaitRestart(2);
    EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED"}));
    const auto& completed = rig.prompter.questions().back();
    EXPECT_EQ(completed.text.toStdString(), kCompletedText);
    EXPECT_EQ(completed.buttons, Prompter::Buttons::Ok);
    EXPECT_EQ(completed.icon, Prompter::Icon::Information);
    EXPECT_EQ(rig.dlg->identity().versionLetter, 'P');
    EXPECT_EQ(rig.dlg->identity().versionNumber, 11);
    EXPECT_FALSE(rig.dlg->session().secondStage());
    EXPECT_FALSE(rig.dlg->session().updateAccepted());
    EXPECT_EQ(rig.uploaded(), concat(payload(128), payload(166)));
    EXPECT_EQ(rig.statusLine(), "Device Offline");

    // The final firmware ('[' A3.0) is a current Zentra GT: settings, no more writes.
    rig.adapter.plug();
    ASSERT_TRUE(pumpUntil([&] { return rig.control(kEscSetup)->isEnabled(); })) << rig.text();
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra GT A3.0");
    // The backup of stage one is of model 'Z', the same product in the same layout: restored by
    // row, it finds every value in place.
    ASSERT_TRUE(pumpUntil([&] {
        return rig.historyHas("The ESC still holds the settings saved before the firmware update.");
    })) << rig.text();
    EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED"}));
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.uploaded().size(), payload(128).size() + payload(166).size());
}

TEST(FirmwareFlow, TwoStageUpdateBehindAnAdapterThatStaysPluggedIn) {
    UsbRig rig(identity('Z', 13), true, false);
    rig.prompter.answerNext(Prompter::Answer::Ok);
    // Both restarts happen behind the open port, the first with the keep-alive poll off.
    ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra GT A3.0"; }))
        << rig.text();
    EXPECT_TRUE(rig.adapter.connected());
    EXPECT_EQ(rig.updates(), 2);
    EXPECT_EQ(rig.uploaded(), concat(payload(128), payload(166)));
    ASSERT_TRUE(pumpUntil([&] {
        return rig.historyHas("The ESC still holds the settings saved before the firmware update.");
    })) << rig.text();
    EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED"}));
    EXPECT_FALSE(rig.dlg->session().secondStage());
    EXPECT_FALSE(rig.dlg->session().updateAccepted());
}

TEST(FirmwareFlow, SingleStageUpdateOfAZentraMiniAtLevel12) {
    UsbRig rig(identity('X', 12));
    rig.prompter.answerNext(Prompter::Answer::Ok);
    rig.awaitRestart(1);
    EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED"}));
    EXPECT_EQ(rig.uploaded(), payload(164));
    EXPECT_FALSE(rig.dlg->session().secondStage());
    // Below level 13 the window keeps polling: no "Upgrade in progress...".
    EXPECT_FALSE(rig.dlg->session().upgradeInProgress());
    EXPECT_EQ(rig.statusLine(), "Device Offline");

    // Back as 'X' B3.1 at level 17: the accepted update is over, no notice, settings.
    rig.adapter.plug();
    ASSERT_TRUE(pumpUntil([&] { return rig.control(kEscSetup)->isEnabled(); })) << rig.text();
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra Mini B3.1");
    EXPECT_FALSE(rig.dlg->session().updateAccepted());
    EXPECT_EQ(rig.prompter.questions().size(), 2u);
}

TEST(FirmwareFlow, DeclinedNoticeWritesNothingAndLeavesSettingsFromLevel12) {
    struct Case {
        uint8_t level;
        bool setup;
    };
    for (const Case c : {Case{12, true}, Case{11, false}}) {
        SCOPED_TRACE(int{c.level});
        UsbRig rig(identity('Z', c.level));
        rig.prompter.answerNext(Prompter::Answer::Cancel);
        ASSERT_TRUE(pumpUntil([&] { return rig.dlg->session().deviceReady(); })) << rig.text();
        pumpFor(std::chrono::milliseconds(200));
        EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE"}));
        EXPECT_EQ(rig.control(kEscSetup)->isEnabled(), c.setup);
        EXPECT_FALSE(rig.dlg->session().updateAccepted());
        EXPECT_EQ(rig.device<int>([](sim::EscSimulator& d) { return d.acceptedBlocks(); }), 0);
    }
}

// An ESC left between the stages by no first stage written here is asked before its second
// stage goes out.
TEST(FirmwareFlow, RecoveringEscIsAskedForItsSecondStage) {
    UsbRig rig(identity('Z', 0xF0));
    rig.prompter.answerNext(Prompter::Answer::Ok);
    rig.awaitRestart(1);
    EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED"}));
    EXPECT_EQ(rig.uploaded(), payload(166));
    EXPECT_FALSE(rig.dlg->session().secondStage());
}

TEST(FirmwareFlow, LevelElevenAfterAnAcceptedUpdateGetsTheImageAgainWith0x88) {
    UsbRig rig(identity('X', 12));
    rig.device<int>([](sim::EscSimulator& d) {
        d.setLevelAfterUpdate(11);
        return 0;
    });
    rig.prompter.answerNext(Prompter::Answer::Ok);
    rig.awaitRestart(1);
    ASSERT_EQ(rig.uploaded(), payload(164));

    // Back at level 11 with the update accepted: the whole image once more, with 0x88.
    rig.adapter.plug();
    rig.awaitRestart(2);
    EXPECT_EQ(rig.uploaded(), concat(payload(164), payload(164))) << rig.text();
    const auto started = MessageSpy::args(rig.spy.linkEvents, WriteBlockStarted);
    EXPECT_EQ(std::count(started.begin(), started.end(), CmdWriteFirmwareAlt), 96);
    EXPECT_EQ(std::count(started.begin(), started.end(), CmdWriteFirmware), 96);
    EXPECT_FALSE(rig.dlg->session().updateAccepted());
    // No second notice, and the 0x88 write shows no completion box.
    EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED"}));
}

TEST(FirmwareFlow, StandInImagesAreNotWrittenWithoutTheTestingSwitch) {
    if (!embeddedFirmwareIsStandIn())
        GTEST_SKIP() << "this build carries real firmware images";
    for (const uint8_t level : {uint8_t{13}, uint8_t{0xF0}}) {
        SCOPED_TRACE(int{level});
        UsbRig rig(identity('Z', level), /*allowStandIns=*/false);
        ASSERT_TRUE(pumpUntil([&] { return rig.logHas(kNoImagesLine); })) << rig.text();
        pumpFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(rig.prompter.questions().empty());
        EXPECT_EQ(rig.device<int>([](sim::EscSimulator& d) { return d.acceptedBlocks(); }), 0);
        EXPECT_TRUE(MessageSpy::args(rig.spy.linkEvents, WriteBlockStarted).empty());
        EXPECT_FALSE(rig.dlg->windowTitle().contains(QStringLiteral("stand-in")));
        // Level 13 lies in the levels whose settings stay available without the update.
        EXPECT_EQ(rig.control(kEscSetup)->isEnabled(), level == 13);
    }
}

// Puts another ESC (with its model's settings) behind the adapter in place of the one there.
void swapEsc(UsbRig& rig, const sim::SimIdentity& identity) {
    rig.adapter.withDevice([&](sim::EscSimulator& d) {
        d.setIdentity(identity);
        if (const auto model = demo::demoModelOfDevice(identity.modelCode))
            sim::loadDemoBlocks(d, *model);
    });
}

sim::SimIdentity currentMini(uint8_t level = 17) {
    return {.modelCode = 'X', .versionLetter = 'B', .versionNumber = 31, .featureLevel = level};
}

const char* const kDroppedLine =
    "The second stage of the firmware update is not written: the connected ESC is not the one "
    "that took the first stage.";

// Stage one went to a Zentra GT; a Zentra Mini comes back on the adapter instead.
TEST(FirmwareSafety, TheSecondStageGoesOnlyToTheEscThatTookTheFirst) {
    UsbRig rig(identity('Z', 13));
    rig.prompter.answerNext(Prompter::Answer::Ok);
    rig.awaitRestart(1);
    ASSERT_EQ(rig.uploaded(), payload(128));
    ASSERT_TRUE(rig.dlg->session().secondStage());

    swapEsc(rig, currentMini());
    rig.adapter.plug();
    // The GT's backup is offered, and refused for the Mini.
    ASSERT_TRUE(pumpUntil([&] { return rig.boxTitles().size() == 2u; })) << rig.text();
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.boxTitles(), (std::vector<std::string>{"UPDATE NOTICE", "Restore Settings"}));
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra Mini B3.1");
    EXPECT_TRUE(rig.control(kEscSetup)->isEnabled());
    EXPECT_TRUE(rig.logHas(kDroppedLine)) << rig.text();
    EXPECT_EQ(rig.uploaded(), payload(128));
    EXPECT_EQ(rig.updates(), 1);
    EXPECT_FALSE(rig.dlg->session().secondStage());
    EXPECT_FALSE(rig.dlg->session().updateAccepted());

    // The Mini's settings.
    rig.dlg->OnEscSetup();
    ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Getting AttribTable... Done."); }))
        << rig.text();
    ASSERT_TRUE(pumpUntil([&] { return rig.control(kSave)->isVisible(); })) << rig.text();
    EXPECT_GT(rig.dlg->pages().rowCount(), 0u);
}

// The ESC restarts, or the link is lost, while the settings are backed up after an accepted
// notice: nothing is written, and the next identification asks again. Also after an update of
// another model earlier in the session, whose image a 0x88 rewrite must not send.
TEST(FirmwareSafety, AnUpdateLeftDuringItsBackupIsAskedForAgain) {
    struct Case {
        const char* what;
        bool earlierUpdate;
        bool restart;  // else the backup's reads go unanswered until the link is lost
    };
    for (const Case c : {Case{"restart", false, true}, Case{"link loss", false, false},
                         Case{"restart after a GT update", true, true}}) {
        SCOPED_TRACE(c.what);
        UsbRig rig(c.earlierUpdate ? identity('Z', 12) : currentMini(11), true, false);
        size_t notices = 0;
        if (c.earlierUpdate) {
            // A Zentra GT updated to its single image (137); it comes back as 'Z' A3.0.
            rig.prompter.answerNext(Prompter::Answer::Ok);
            ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra GT A3.0"; }))
                << rig.text();
            ASSERT_EQ(rig.uploaded(), payload(137));
            ++notices;
            swapEsc(rig, currentMini(11));
        }
        rig.adapter.withDevice([&](sim::EscSimulator& d) {
            d.clearUploadedImage();
            if (c.restart)
                d.faults().restartOnCode = CmdReadParamsExt;
            else
                d.faults().noAnswerCodes = {CmdReadParamsExt, CmdReadParams};
            if (c.earlierUpdate)
                d.restart();
        });
        rig.prompter.answerNext(Prompter::Answer::Ok);
        ASSERT_TRUE(pumpUntil([&] {
            return rig.logHas(
                "The ESC went away before its settings were backed up; no firmware was written.");
        })) << rig.text();
        EXPECT_FALSE(rig.dlg->session().updateAccepted());
        if (!c.restart) {
            // The ESC stayed silent; it announces itself again after a reset.
            rig.adapter.withDevice([](sim::EscSimulator& d) {
                d.faults().noAnswerCodes.clear();
                d.restart();
            });
        }
        // Identified again: the notice again (declined now), and nothing written.
        rig.prompter.answerNext(Prompter::Answer::Cancel);
        ASSERT_TRUE(pumpUntil([&] {
            const auto titles = rig.boxTitles();
            return static_cast<size_t>(std::count(titles.begin(), titles.end(), "UPDATE NOTICE")) ==
                   notices + 2;
        })) << rig.text();
        pumpFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(rig.uploaded().empty());
        const auto started = MessageSpy::args(rig.spy.linkEvents, WriteBlockStarted);
        EXPECT_EQ(std::count(started.begin(), started.end(), CmdWriteFirmwareAlt), 0);
        EXPECT_FALSE(rig.dlg->session().updateAccepted());
        EXPECT_FALSE(rig.dlg->session().secondStage());
    }
}

// A Zentra GT was updated; a Mini at level 11 comes back instead: it is not sent the GT's image
// again with 0x88, and is offered the update anew.
TEST(FirmwareSafety, TheRewriteSendsOnlyTheImageThisEscTook) {
    UsbRig rig(identity('Z', 12));
    rig.prompter.answerNext(Prompter::Answer::Ok);
    rig.awaitRestart(1);
    ASSERT_EQ(rig.uploaded(), payload(137));
    swapEsc(rig, currentMini(11));
    rig.adapter.plug();
    ASSERT_TRUE(pumpUntil([&] { return rig.boxTitles().size() == 3u; })) << rig.text();
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.boxTitles(),
              (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED", "UPDATE NOTICE"}));
    EXPECT_EQ(rig.uploaded(), payload(137));
    const auto started = MessageSpy::args(rig.spy.linkEvents, WriteBlockStarted);
    EXPECT_EQ(std::count(started.begin(), started.end(), CmdWriteFirmwareAlt), 0);
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra Mini B3.1");
}

TEST(FirmwareFlow, OverTcpTheRestartedEscIsReachedAgain) {
    // The simulated ESC served as a Wi-Fi adapter on a loopback port, as torvik-esc-sim serves it.
    PanelRig rig(
        [](sim::EscSimulator& esc) {
            esc.setIdentity(identity('X', 12));
            knowEmbeddedImages(esc);
        },
        {.via = Via::Tcp, .allowStandInFirmware = true});
    ASSERT_TRUE(rig.listening);
    rig.prompter.answerNext(Prompter::Answer::Ok);

    // The ESC restarts after the upload behind the open connection; the link finds 'X' B3.1.
    ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra Mini B3.1"; }))
        << rig.statusLine();
    PanelFixture::pump();
    EXPECT_EQ(rig.prompter.questions().size(), 2u);
    EXPECT_EQ(rig.prompter.questions().back().title.toStdString(), "UPDATE COMPLETED");
    EXPECT_TRUE(rig.control(kEscSetup)->isEnabled());

    const sim::EscSimulator& esc = rig.stopServer();
    EXPECT_EQ(esc.uploadedImage(), payload(164));
    EXPECT_EQ(esc.completedUpdates(), 1);
    EXPECT_EQ(rig.service.connections(), 1);
}

}  // namespace
}  // namespace torvik::test
