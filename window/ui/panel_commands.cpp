// The main window's UI command dispatcher, its read completion and the settings-page glue.
#include <QAction>
#include <QComboBox>
#include <QProgressBar>
#include <QSignalBlocker>

#include <numeric>

#include "platform/utf8_text.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

// StartProgress keeps only the low 16 bits of its argument as the bar's maximum. For example,
// 0x10005 gives a range of 0..5, and -1 gives 0..65535.
constexpr intptr_t kProgressRangeMask = 0xFFFF;

}  // namespace

// ---- UI commands ---------------------------------------------------------------------------

intptr_t CTorvikPanelDlg::OnUiCommand(uintptr_t code, intptr_t argument) {
    using C = UiCommand;
    // A code beyond 32 bits is answered with 0 and ignored before it is converted to UiCommand.
    if (code > std::numeric_limits<uint32_t>::max())
        return 0;
    switch (static_cast<UiCommand>(code)) {
        case C::StatusOffline:
            // With kOfflineUpgrading, the window stays in an upgrade state rather than going
            // offline. The status reads "Upgrade in progress..." and the connection light turns
            // green, while the Data Log menu keeps its state.
            if (argument == kOfflineUpgrading) {
                setStatusLine(u"Upgrade in progress...");
                postUiCommand(C::ConnectLightGreen);
            } else {
                setStatusLine(u"Device Offline");
                setMenuEnabled(kMenuDataLog, false);
            }
            break;
        // Only StatusOffline receives this command's argument; every other step of the reset runs
        // with 0.
        case C::ResetToOffline:
            // At once, in this order: an identification that follows the loss posts its
            // commands after these, so nothing of the offline reset runs after it.
            for (const C next :
                 {C::RefreshPages, C::StatusOffline, C::DisableSave, C::DisableResetProfile,
                  C::ConnectLightRed, C::ActivityLightOrange, C::DisableSetupButton,
                  C::DisableFirmwareButton, C::HideProgress, C::EnableFileButton,
                  C::ShowSetupButton, C::ShowFirmwareButton, C::HideProfileGroup})
                (void)OnUiCommand(static_cast<uintptr_t>(next),
                                  next == C::StatusOffline ? argument : intptr_t{0});
            break;
        // Both steps are posted, not run here, so they apply after any commands already queued,
        // such as the HideProgress that a failed firmware write posts beside this one.
        case C::EnableFileAndReset:
            postUiCommand(C::EnableFileButton);
            postUiCommand(C::EnableResetProfile);
            break;
        case C::ParamBlockArrived:
            // kDemoBlocksKept makes the model keep the user's pending edits instead of replacing
            // them with the arrived block.
            onParamBlockArrived(argument == kDemoBlocksKept);
            break;
        case C::UpdateSaveEnable:
            // Save is enabled only while the model has pending changes and the session reports a
            // ready device. Slider moves, refreshes and refused writes post this command, so the
            // button follows both conditions.
            setControlEnabled(kSave, model_.HasPendingChanges() && session_->deviceReady());
            break;
        case C::AttribTableArrived:
            onAttribTableArrived();
            break;
        case C::RefreshPages:
            onRefreshPages();
            break;
        case C::EnableFileButton:
            setControlEnabled(kFile, true);
            break;
        case C::DisableFileButton:
            setControlEnabled(kFile, false);
            break;
        case C::EnableSave:
            // Enabling Save or Reset Profile is ignored while no device is ready, but disabling
            // always applies. A late enable therefore cannot revive a button after the link is
            // lost.
            if (session_->deviceReady())
                setControlEnabled(kSave, true);
            break;
        case C::DisableSave:
            setControlEnabled(kSave, false);
            break;
        case C::ShowSave:
            setControlVisible(kSave, true);
            break;
        case C::HideSave:
            setControlVisible(kSave, false);
            break;
        case C::EnableProfileList:
            setControlEnabled(kProfileList, true);
            break;
        case C::DisableProfileList:
            setControlEnabled(kProfileList, false);
            break;
        case C::ShowProfileList:
            setControlVisible(kProfileList, true);
            break;
        case C::HideProfileList:
            setControlVisible(kProfileList, false);
            break;
        case C::EnableResetProfile:
            if (session_->deviceReady())
                setControlEnabled(kResetProfile, true);
            break;
        case C::DisableResetProfile:
            setControlEnabled(kResetProfile, false);
            break;
        case C::ShowResetProfile:
            setControlVisible(kResetProfile, true);
            break;
        case C::HideResetProfile:
            setControlVisible(kResetProfile, false);
            break;
        case C::ShowProgress:
            setControlVisible(kProgress, true);
            break;
        case C::HideProgress:
            setControlVisible(kProgress, false);
            break;
        case C::StartProgress:
            // The bar restarts at 0 on each new transfer. For example, startEmbeddedWrite posts
            // image.count - 1, so an image of 40 blocks gives a range of 0..39.
            progress_->setRange(0, static_cast<int>(argument & kProgressRangeMask));
            progress_->setValue(0);
            break;
        case C::SetProgress:
            // QProgressBar ignores a value outside its range, as the system's bar clamps it.
            progress_->setValue(static_cast<int>(
                std::clamp<intptr_t>(argument, progress_->minimum(), progress_->maximum())));
            break;
        case C::ConnectLightGreen:
            setLight(connectionLight_, connectionIcon_, kLightGreen);
            break;
        case C::ConnectLightRed:
            setLight(connectionLight_, connectionIcon_, kLightRed);
            break;
        case C::ActivityLightYellow:
            setLight(activityLight_, activityIcon_, kLightYellow);
            // activityYellow_ records the light's colour, so ToggleActivityLight knows which
            // colour to post next.
            activityYellow_ = true;
            break;
        case C::ActivityLightOrange:
            setLight(activityLight_, activityIcon_, kLightOrange);
            activityYellow_ = false;
            break;
        case C::ToggleActivityLight:
            // The colour is posted rather than set now, and the flag changes only when that
            // command runs. Two toggles handled before it runs therefore both post the same
            // colour.
            postUiCommand(activityYellow_ ? C::ActivityLightOrange : C::ActivityLightYellow);
            break;
        case C::EnableFirmwareButton:
            setControlEnabled(kFirmwareUpdate, true);
            break;
        case C::DisableFirmwareButton:
            setControlEnabled(kFirmwareUpdate, false);
            break;
        case C::ShowFirmwareButton:
            setControlVisible(kFirmwareUpdate, true);
            break;
        case C::HideFirmwareButton:
            setControlVisible(kFirmwareUpdate, false);
            break;
        case C::EnableSetupButton:
            setControlEnabled(kEscSetup, true);
            // The ESC Setup button and the Firmware Update menu item are enabled and disabled
            // together, and the settings-file actions re-check their own state each time.
            setMenuEnabled(kMenuFirmwareUpdate, true);
            settingsFiles_->update();
            break;
        case C::DisableSetupButton:
            setControlEnabled(kEscSetup, false);
            setMenuEnabled(kMenuFirmwareUpdate, false);
            settingsFiles_->update();
            break;
        case C::ShowSetupButton:
            setControlVisible(kEscSetup, true);
            break;
        case C::HideSetupButton:
            setControlVisible(kEscSetup, false);
            break;
        case C::ShowProfileGroup:
            setControlVisible(kProfileGroup, true);
            break;
        case C::HideProfileGroup:
            setControlVisible(kProfileGroup, false);
            break;
        case C::FirmwareChosen:
            // The dialog's choice comes back through the command queue, and the firmware part of
            // the window loads the image and starts the upload.
            firmwareUi_->FirmwareChosen(argument);
            break;
        case C::SaveParams:
            SaveParams();
            break;
        case C::ReadDataLog:
            session_->readBlackBox();
            break;
        case C::ResetDataLog:
            session_->resetBlackBox();
            break;
        case C::OfferRestore:
            settingsFiles_->offerRestore();
            break;
        default:
            break;
    }
    return 0;
}

// ---- settings pages ------------------------------------------------------------------------

void CTorvikPanelDlg::onParamBlockArrived(bool demoBlocksKept) {
    // The demo's read ends with the blocks it was given: edits made meanwhile stay.
    const std::vector<uint8_t>& params = session_->pagesSettings().params;
    // The demo path keeps edits made during its read; the normal path takes the device's block as
    // the new baseline.
    if (demoBlocksKept)
        model_.ParamBlockArrivedKeepingEdits(params);
    else
        model_.ParamBlockArrived(params);
    // While quiet lives, clearing, refilling and reselecting the list emit no change signals from
    // profileList_.
    const QSignalBlocker quiet(profileList_);
    // Items are removed from the last index down, so each index still names an item when it is
    // removed.
    for (int i = profileList_->count() - 1; i >= 0; --i)
        profileList_->removeItem(i);
    for (const std::u16string& text : model_.profileListTexts())
        profileList_->addItem(QString::fromStdString(oneLineText(text)));
    const auto selection = model_.profileSelection();
    // When the model has no selection, index -1 leaves the list showing no profile.
    profileList_->setCurrentIndex(selection ? static_cast<int>(*selection) : -1);
}

void CTorvikPanelDlg::onAttribTableArrived() {
    model_.AttribTableArrived(session_->pagesSettings().attribTable);
    // Pages are rebuilt only when the model's page generation changed since the last build.
    // Controls, however, are created again on every arrival.
    if (model_.pagesGeneration() != builtPagesGeneration_) {
        builtPagesGeneration_ = model_.pagesGeneration();
        pages_->BuildPages(model_);
    }
    pages_->CreateControls(model_);
    orderTabs();
    if (session_->setupActive())
        postUiCommand(UiCommand::RefreshPages);
    // A close that waited for a save finishes only after the save's read-back of the attribute
    // table.
    if (closeAfterSave_)
        requestClose();
}

void CTorvikPanelDlg::orderTabs() {
    // The keyboard goes from the page tabs through the rows, top to bottom, to the profile,
    // Reset Profile, Save and Exit (the rows are made after the buttons).
    std::vector<QWidget*> chain{&tabControl_->tabBar()};
    for (size_t r = 0; r < pages_->rowCount(); ++r)
        chain.push_back(pages_->row(r).slider.get());
    for (const int id : {kProfileList, kResetProfile, kSave, kExit})
        chain.push_back(control(id));
    // Each widget is linked to the next. For example, a tab bar, 3 slider rows and 4 buttons make
    // 8 widgets and 7 links.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void CTorvikPanelDlg::onRefreshPages() {
    using C = UiCommand;
    (void)model_.RefreshPages();
    if (model_.hasControls()) {
        // Every row is updated, with indices 0..n-1. For example, 4 rows give {0, 1, 2, 3}.
        std::vector<size_t> all(model_.rows().size());
        std::iota(all.begin(), all.end(), size_t{0});
        pages_->UpdateRows(model_, all, scaleFactor_);
        postUiCommand(C::UpdateSaveEnable);
        // With setup active, the setup and firmware buttons give way to the profile group and
        // list.
        if (session_->setupActive()) {
            for (const C next : {C::HideSetupButton, C::HideFirmwareButton, C::ShowProfileGroup,
                                 C::ShowProfileList})
                postUiCommand(next);
            // In demo mode, Reset Profile and Save stay hidden, since nothing can be written.
            if (!session_->demoMode()) {
                postUiCommand(C::ShowResetProfile);
                postUiCommand(C::ShowSave);
            }
        }
    } else {
        // Without controls, the window returns to its button view and hides everything of the
        // settings pages.
        for (const C next : {C::ShowSetupButton, C::ShowFirmwareButton, C::HideProfileGroup,
                             C::HideSave, C::HideProfileList, C::HideResetProfile})
            postUiCommand(next);
    }
    LayoutPage();
}

void CTorvikPanelDlg::LayoutPage() {
    // The page layout returns the window's placement for the current model and scale, and the
    // window is moved to it.
    moveWindow(pages_->LayoutPage(model_, scaleFactor_));
}

void CTorvikPanelDlg::DestroyControls() {
    model_.DestroyControls();
    pages_->DestroyControls();
}

void CTorvikPanelDlg::onTabChanged() {
    LayoutPage();
}

void CTorvikPanelDlg::onSliderScroll(int controlId, int position) {
    // A slider id with no row, or a row beyond the model's rows, is ignored.
    const auto row = pages_->rowOfSlider(controlId);
    if (!row || *row >= model_.rows().size())
        return;
    // Only the rows the model reports as changed are redrawn, and the page is laid out again only
    // when a change alters the layout.
    const RowChanges changes = model_.ApplyValue(*row, position);
    if (changes.layoutNeeded)
        LayoutPage();
    postUiCommand(UiCommand::UpdateSaveEnable);
    pages_->UpdateRows(model_, changes.rows, scaleFactor_);
}

void CTorvikPanelDlg::SelectProfile(int index) {
    // Index -1, which QComboBox uses for no selection, selects nothing.
    if (index < 0)
        return;
    (void)model_.SelectProfile(static_cast<unsigned>(index));
    postUiCommand(UiCommand::RefreshPages);
}

bool CTorvikPanelDlg::SaveParams() {
    // The block goes to the session, which writes it when the link is free.
    std::vector<uint8_t> lastRead = model_.lastReadBytes();
    DataBlock block;
    // When the model builds no block, nothing is sent and false is returned without a message.
    if (!model_.SaveParams(block, session_->extendedParams()))
        return false;
    return writeOrKeep(std::move(block), std::move(lastRead), false);
}

void CTorvikPanelDlg::ResetProfile() {
    std::vector<uint8_t> lastRead = model_.lastReadBytes();
    // Reset Profile is disabled afterwards whether the block was sent, refused or never built.
    DataBlock block;
    if (model_.ResetProfile(block, session_->extendedParams()))
        (void)writeOrKeep(std::move(block), std::move(lastRead),
                          SettingsModel::HoldsLinkAfterReset(identity().featureLevel));
    postUiCommand(UiCommand::DisableResetProfile);
}

bool CTorvikPanelDlg::writeOrKeep(DataBlock block, std::vector<uint8_t> lastRead,
                                  bool holdLinkAfter) {
    std::u16string why;
    // On refusal, writeSettings fills why, and that text reaches the user in the box below.
    if (session_->writeSettings(std::move(block.data), block.code, {.holdLinkAfter = holdLinkAfter},
                                &why))
        return true;
    // Nothing was written: the changes stay pending, and the user hears why where they look.
    model_.WriteNotSent(std::move(lastRead));
    postUiCommand(UiCommand::UpdateSaveEnable);
    settingsFiles_->box(
        tr("SETTINGS NOT SAVED"),
        tr("The settings were not saved: %1\n\nYour changes are kept; save them again "
           "when the ESC is ready.")
            .arg(QString::fromStdU16String(why)),
        Prompter::Icon::Warning);
    return false;
}

}  // namespace torvik
