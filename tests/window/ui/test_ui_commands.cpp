// The UI command dispatcher: what each code shows, hides, enables and disables.
#include <QAction>
#include <QProgressBar>

#include <gtest/gtest.h>

#include "tests/support/firmware_images.h"
#include "tests/support/panel_fixture.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using C = UiCommand;

// Everything a command can change, to compare before and after.
struct Face {
    // Keyed by control id: first is isVisibleTo the dialog rather than isVisible, so a control
    // counts as shown even while the dialog itself is not on screen; second is isEnabled.
    std::map<int, std::pair<bool, bool>> controls;  // id -> visible, enabled
    // Menu id to whether that menu item is enabled.
    std::map<int, bool> menu;
    // The icon ids the dialog reports for its connection and activity lights, compared as plain
    // numbers.
    int connection = 0;
    int activity = 0;
    QString status;
    int progressMax = 0;
    int progressValue = 0;
    // The defaulted comparison covers every member, including each map entry's key and value, so a
    // change to any listed control, menu item, light, the status text or the bar makes two faces
    // differ.
    bool operator==(const Face&) const = default;
};

// Reads a fixed set of controls and menu items; each id is dereferenced without a check, so every
// listed id must name an existing widget or menu item.
Face faceOf(const CTorvikPanelDlg& dlg) {
    Face face;
    for (const int id :
         {kStatusText, kBusy, kProgress, kTabControl, kFirmwareUpdate, kEscSetup, kProfileGroup,
          kProfileList, kResetProfile, kSave, kExit, kUpgradeFile, kFile, kStatusLog}) {
        QWidget* w = dlg.control(id);
        face.controls[id] = {w->isVisibleTo(&dlg), w->isEnabled()};
    }
    for (const int id : {kMenuZentraGt, kMenuZentraMini, kMenuZentraXl, kMenuFirmwareUpdate,
                         kMenuDataLog, kMenuHelp})
        face.menu[id] = dlg.menuItem(id)->isEnabled();
    face.connection = dlg.connectionLightIcon();
    face.activity = dlg.activityLightIcon();
    // The status control is cast to QLabel and the progress control to QProgressBar without a
    // check, so those two ids must hold exactly those widget types.
    face.status = static_cast<QLabel*>(dlg.control(kStatusText))->text();
    auto* bar = static_cast<QProgressBar*>(dlg.control(kProgress));
    face.progressMax = bar->maximum();
    face.progressValue = bar->value();
    return face;
}

// Posts the command and then pumps the event loop, so the queued command has been handled before
// the caller reads any widget; lParam defaults to 0.
void run(PanelFixture& f, C code, intptr_t lParam = 0) {
    f.dlg->postUiCommand(code, lParam);
    PanelFixture::pump();
}

// Chooses which of the two widget flags a case sets up and checks.
enum class Prop { Visible, Enabled };

// All cases share one fixture, so each case first forces the opposite of its expected state;
// otherwise a case could pass only because an earlier one had already left the widget that way.
TEST(UiCommands, ShowHideEnableDisable) {
    struct Case {
        C code;
        int id;
        Prop prop;
        bool expected;
    };
    const Case cases[] = {
        {C::EnableFileButton, kFile, Prop::Enabled, true},
        {C::DisableFileButton, kFile, Prop::Enabled, false},
        {C::DisableSave, kSave, Prop::Enabled, false},
        {C::ShowSave, kSave, Prop::Visible, true},
        {C::HideSave, kSave, Prop::Visible, false},
        {C::EnableProfileList, kProfileList, Prop::Enabled, true},
        {C::DisableProfileList, kProfileList, Prop::Enabled, false},
        {C::ShowProfileList, kProfileList, Prop::Visible, true},
        {C::HideProfileList, kProfileList, Prop::Visible, false},
        {C::DisableResetProfile, kResetProfile, Prop::Enabled, false},
        {C::ShowResetProfile, kResetProfile, Prop::Visible, true},
        {C::HideResetProfile, kResetProfile, Prop::Visible, false},
        {C::ShowProgress, kProgress, Prop::Visible, true},
        {C::HideProgress, kProgress, Prop::Visible, false},
        {C::EnableFirmwareButton, kFirmwareUpdate, Prop::Enabled, true},
        {C::DisableFirmwareButton, kFirmwareUpdate, Prop::Enabled, false},
        {C::ShowFirmwareButton, kFirmwareUpdate, Prop::Visible, true},
        {C::HideFirmwareButton, kFirmwareUpdate, Prop::Visible, false},
        {C::EnableSetupButton, kEscSetup, Prop::Enabled, true},
        {C::DisableSetupButton, kEscSetup, Prop::Enabled, false},
        {C::ShowSetupButton, kEscSetup, Prop::Visible, true},
        {C::HideSetupButton, kEscSetup, Prop::Visible, false},
        {C::ShowProfileGroup, kProfileGroup, Prop::Visible, true},
        {C::HideProfileGroup, kProfileGroup, Prop::Visible, false},
    };
    PanelFixture f;
    for (const Case& c : cases) {
        QWidget* w = f.control(c.id);
        // Start from the opposite state, so that the command must make the change.
        if (c.prop == Prop::Visible)
            w->setVisible(!c.expected);
        else
            w->setEnabled(!c.expected);
        // Taken after the forced setup, so the forced value is part of the baseline and only the
        // command's own effects show up in the comparison.
        const Face before = faceOf(*f.dlg);
        run(f, c.code);
        // Visibility is read with isVisibleTo the dialog, the same way faceOf reads it, so the two
        // checks agree.
        const bool now = c.prop == Prop::Visible ? w->isVisibleTo(f.dlg.get()) : w->isEnabled();
        EXPECT_EQ(now, c.expected) << static_cast<int>(c.code);
        // Nothing else changed, but for the Firmware Update menu item, which follows ESC Setup.
        Face after = faceOf(*f.dlg);
        // Writes the forced value back into the target's entry so the intended change cancels out;
        // for ShowSave, before holds kSave hidden, after holds it shown, and resetting it to
        // hidden leaves only unintended changes.
        auto& entry = after.controls[c.id];
        (c.prop == Prop::Visible ? entry.first : entry.second) = !c.expected;
        // Only the two setup button commands may also move the Firmware Update menu item: it must
        // match the expected state and is then copied back from the baseline before the
        // comparison.
        if (c.code == C::EnableSetupButton || c.code == C::DisableSetupButton) {
            EXPECT_EQ(after.menu[kMenuFirmwareUpdate], c.expected);
            after.menu[kMenuFirmwareUpdate] = before.menu.at(kMenuFirmwareUpdate);
        }
        EXPECT_EQ(after, before) << static_cast<int>(c.code);
    }
}

// Each case builds its own fixture, so an identification made for one case never leaves the next
// case with a ready device.
TEST(UiCommands, EnablesThatNeedAReadyDevice) {
    struct Case {
        C code;
        int id;
        bool deviceReady;
        bool enabled;
    };
    const Case cases[] = {
        {C::EnableSave, kSave, false, false},
        {C::EnableSave, kSave, true, true},
        {C::EnableResetProfile, kResetProfile, false, false},
        {C::EnableResetProfile, kResetProfile, true, true},
        {C::EnableFileAndReset, kResetProfile, false, false},
        {C::EnableFileAndReset, kResetProfile, true, true},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        if (c.deviceReady)
            identify(f, identityOf('Z', 'V', 21, 17));
        // Guards the precondition, so a wrong result points at the command and not at the setup.
        ASSERT_EQ(f.dlg->session().deviceReady(), c.deviceReady);
        // The control starts disabled, so a true result can only come from the command; for a
        // device that is not ready the command must leave it disabled. EnableFileAndReset is
        // checked through kResetProfile.
        f.control(c.id)->setEnabled(false);
        run(f, c.code);
        EXPECT_EQ(f.control(c.id)->isEnabled(), c.enabled)
            << static_cast<int>(c.code) << " ready " << c.deviceReady;
    }
}

TEST(UiCommands, SetupButtonCommandsAlsoGreyTheMenuItem) {
    PanelFixture f;
    run(f, C::EnableSetupButton);
    EXPECT_TRUE(f.dlg->menuItem(kMenuFirmwareUpdate)->isEnabled());
    run(f, C::DisableSetupButton);
    EXPECT_FALSE(f.dlg->menuItem(kMenuFirmwareUpdate)->isEnabled());
}

TEST(UiCommands, Lights) {
    PanelFixture f;
    run(f, C::ConnectLightGreen);
    EXPECT_EQ(f.dlg->connectionLightIcon(), kLightGreen);
    run(f, C::ConnectLightRed);
    EXPECT_EQ(f.dlg->connectionLightIcon(), kLightRed);
    run(f, C::ActivityLightYellow);
    EXPECT_EQ(f.dlg->activityLightIcon(), kLightYellow);
    EXPECT_TRUE(f.dlg->activityYellow());
    run(f, C::ActivityLightOrange);
    EXPECT_EQ(f.dlg->activityLightIcon(), kLightOrange);
    EXPECT_FALSE(f.dlg->activityYellow());

    // Toggling twice leaves the light as it was, from either colour.
    for (const C start : {C::ActivityLightOrange, C::ActivityLightYellow}) {
        run(f, start);
        // Remembers the colour the toggles must return to; the first toggle must change it and the
        // second must restore it, from orange and from yellow alike.
        const int before = f.dlg->activityLightIcon();
        run(f, C::ToggleActivityLight);
        EXPECT_NE(f.dlg->activityLightIcon(), before);
        run(f, C::ToggleActivityLight);
        EXPECT_EQ(f.dlg->activityLightIcon(), before);
    }
}

TEST(UiCommands, Progress) {
    PanelFixture f;
    auto* bar = static_cast<QProgressBar*>(f.control(kProgress));
    // lParam is not used as the maximum directly: 70000 gives a range of 0 to 4464, and the value
    // restarts at 0.
    run(f, C::StartProgress, 70000);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 4464);
    EXPECT_EQ(bar->value(), 0);
    // SetProgress takes lParam as the bar's value as it stands.
    run(f, C::SetProgress, 1200);
    EXPECT_EQ(bar->value(), 1200);
}

TEST(UiCommands, StatusOffline) {
    PanelFixture f;
    // Enabled beforehand so that greying by the default offline command can be seen.
    f.dlg->menuItem(kMenuDataLog)->setEnabled(true);
    f.dlg->setStatusLine(u"ESC Online Zentra GT V2.1");
    run(f, C::StatusOffline);
    EXPECT_EQ(faceOf(*f.dlg).status.toStdString(), "Device Offline");
    EXPECT_FALSE(f.dlg->menuItem(kMenuDataLog)->isEnabled());

    f.dlg->menuItem(kMenuDataLog)->setEnabled(true);
    // With kOfflineUpgrading the status reads "Upgrade in progress...", the connection light turns
    // green and the Data Log item keeps its state instead of being greyed.
    run(f, C::StatusOffline, kOfflineUpgrading);
    EXPECT_EQ(faceOf(*f.dlg).status.toStdString(), "Upgrade in progress...");
    EXPECT_EQ(f.dlg->connectionLightIcon(), kLightGreen);
    EXPECT_TRUE(f.dlg->menuItem(kMenuDataLog)->isEnabled());
}

TEST(UiCommands, ResetToOfflineAfterALostLink) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    run(f, C::ConnectLightGreen);
    run(f, C::EnableSave);
    // The link-event handling has already destroyed the rows when the command runs.
    f.dlg->DestroyControls();
    run(f, C::ResetToOffline);
    const Face face = faceOf(*f.dlg);
    // Besides shrinking the window to 590 by 170, the reset leaves ESC Setup and Firmware Update
    // shown but disabled, hides the profile and progress controls, keeps File enabled and sets the
    // lights to red and orange.
    EXPECT_EQ(f.dlg->windowSize(), QSize(590, 170));
    EXPECT_EQ(face.controls.at(kEscSetup), std::make_pair(true, false));
    EXPECT_EQ(face.controls.at(kFirmwareUpdate), std::make_pair(true, false));
    for (const int id : {kProfileGroup, kProfileList, kSave, kResetProfile, kProgress})
        EXPECT_FALSE(face.controls.at(id).first) << id;
    EXPECT_FALSE(face.controls.at(kSave).second);
    EXPECT_TRUE(face.controls.at(kFile).second);
    EXPECT_EQ(face.status.toStdString(), "Device Offline");
    EXPECT_FALSE(face.menu.at(kMenuDataLog));
    EXPECT_FALSE(face.menu.at(kMenuFirmwareUpdate));
    EXPECT_EQ(face.connection, kLightRed);
    EXPECT_EQ(face.activity, kLightOrange);
}

TEST(UiCommands, UpdateSaveEnableFollowsPendingChanges) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    run(f, C::UpdateSaveEnable);
    EXPECT_FALSE(f.control(kSave)->isEnabled());
    // Moving the slider alone enables Save, without an UpdateSaveEnable command.
    f.moveSlider("Forward Power", 90);
    EXPECT_TRUE(f.control(kSave)->isEnabled());
    // Without a device the changes stay pending, and Save stays off.
    (void)f.dlg->OnLinkEvent(LinkLost, 0);
    PanelFixture::pump();
    ASSERT_FALSE(f.dlg->session().deviceReady());
    ASSERT_TRUE(f.dlg->model().HasPendingChanges());
    // With changes still pending but no ready device, the command turns Save off, so it needs both
    // a ready device and pending changes.
    run(f, C::UpdateSaveEnable);
    EXPECT_FALSE(f.control(kSave)->isEnabled());
}

TEST(UiCommands, UnknownCodesChangeNothing) {
    PanelFixture f;
    const Face before = faceOf(*f.dlg);
    for (const uintptr_t code : {0u, 3u, 4u, 10u, 12u, 13u, 17u, 33u, 34u, 39u, 49u, 69u, 1000u}) {
        // Called directly rather than posted, so the return value can be checked: each listed code
        // must return 0 and leave the face exactly as the baseline.
        EXPECT_EQ(f.dlg->OnUiCommand(code, 0), 0);
        PanelFixture::pump();
        EXPECT_EQ(faceOf(*f.dlg), before) << code;
    }
}

TEST(UiCommands, FirmwareChosenWritesOnlyALocalFileOfTheDeviceModel) {
    PanelFixture f;
    auto* progress = static_cast<QProgressBar*>(f.control(kProgress));
    // No device has been identified: the window's identity reads model 0xFF.
    TorvikLinkCore& link = f.dlg->link();
    DataBlock& fileImage = f.dlg->session().firmware().image(ImageSource::LocalFile);
    // The container is built for model 'X' while the window's identity reads 0xFF, so choosing it
    // is refused with a single log line and leaves the Firmware Update button and the Data Log
    // item enabled.
    ASSERT_GT(link.loadImage(testing::makeContainer(1028, 9, 2 * 1028, -1, 'X'), fileImage), 0u);
    f.dlg->menuItem(kMenuDataLog)->setEnabled(true);
    f.control(kFirmwareUpdate)->setEnabled(true);
    run(f, C::FirmwareChosen, kLocalFirmwareChoice);
    EXPECT_EQ(f.log(), (std::vector<std::string>{"The selected firmware file is for another ESC "
                                                 "model; nothing was written to the ESC."}));
    EXPECT_TRUE(f.control(kFirmwareUpdate)->isEnabled());
    EXPECT_TRUE(f.dlg->menuItem(kMenuDataLog)->isEnabled());
    // A database row without a database does nothing at all.
    run(f, C::FirmwareChosen, 3);
    // Still one log line, so the database row wrote nothing to the log either.
    EXPECT_EQ(f.log().size(), 1u);

    // Built for 0xFF, matching the unidentified window; the write below reports 4 blocks for it.
    std::vector<uint8_t> file = testing::makeContainer(1028, 9, 4 * 1028, -1, 0xFF);
    ASSERT_GT(link.loadImage(file, fileImage), 0u);
    // Registering the file with the session is what makes the local choice usable; the vector is
    // moved in and not read again here.
    f.dlg->session().firmware().imageLoaded(ImageSource::LocalFile, "/tmp/upgrade.fwu",
                                            std::move(file));
    run(f, C::FirmwareChosen, kLocalFirmwareChoice);
    // Starting the write turns the image into a write-firmware block, sets the bar to count 0 to 3
    // for the 4 blocks, and locks the firmware and setup controls and both menu items.
    EXPECT_EQ(fileImage.code, CmdWriteFirmware);
    EXPECT_EQ(link.blocksTotal(), 4);
    EXPECT_EQ(progress->maximum(), 3);
    EXPECT_FALSE(f.control(kFirmwareUpdate)->isEnabled());
    EXPECT_FALSE(f.control(kEscSetup)->isEnabled());
    EXPECT_FALSE(f.dlg->menuItem(kMenuFirmwareUpdate)->isEnabled());
    EXPECT_FALSE(f.dlg->menuItem(kMenuDataLog)->isEnabled());
}

}  // namespace
}  // namespace torvik::test
