// The main window's handling of the link events: identification of the device, the order of
// the block reads and writes, and the status outputs of every step.
#include <QAction>
#include <QTimer>

#include <string>

#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

// Feature levels (unsigned byte comparisons).
constexpr uint8_t kLevelUnsupported = 0xFF;
constexpr uint8_t kLevelRecoveryMode = 0xF8;
constexpr uint8_t kLevelRecovering = 0xF0;
constexpr uint8_t kLevelCurrent = 17;  // below it the firmware needs an update
constexpr uint8_t kLevelDataLogFirst = 12;
constexpr uint8_t kLevelDataLogLast = 239;
// Below kLevelCurrent at 0xF8: the recovery firmware itself needs an update.
constexpr uint8_t kRecoveryCurrentVersion = 17;

// Devices the window names itself.
constexpr uint8_t kModelCordex = 0xB1;
constexpr uint8_t kModelSkyvane = 0xB3;
constexpr uint8_t kModelRecovery = 0xFE;

struct ZentraModel {
    uint8_t code;
    uint8_t alternateCode;
    std::u16string_view name;
};

constexpr ZentraModel kZentraModels[] = {
    {'X', 'Y', u"Zentra Mini"},
    {'Z', '[', u"Zentra GT"},
    {'j', 'k', u"Zentra XL"},
};

const ZentraModel* zentraModel(uint8_t code) {
    for (const ZentraModel& m : kZentraModels) {
        if (m.code == code || m.alternateCode == code)
            return &m;
    }
    return nullptr;
}

bool isAdapterOrRecovery(uint8_t code) {
    return code == kModelCordex || code == kModelSkyvane || code == kModelRecovery;
}

bool isParamRead(intptr_t code) {
    return code == CmdReadParams || code == CmdReadParamsExt;
}

bool isParamWrite(intptr_t code) {
    return code == CmdWriteParams || code == CmdWriteParamsExt;
}

// The version number alone, "%0.1f".
std::u16string versionNumberText(const DeviceIdentity& id) {
    return id.shortVersion().substr(1);
}

}  // namespace

intptr_t CTorvikPanelDlg::OnLinkEvent(uintptr_t code, intptr_t argument) {
    using C = UiCommand;
    switch (code) {
        case 0:
        case LinkLost:
            OnLinkLost();
            break;
        case IdentifyStarted:
            postUiCommand(C::ToggleActivityLight);
            break;
        case WriteBlockStarted:
            postUiCommand(C::ToggleActivityLight);
            if (argument == CmdWriteFirmware) {
                postUiCommand(C::ShowProgress);
                postUiCommand(C::DisableFileButton);
                postUiCommand(C::DisableResetProfile);
            } else if (isParamWrite(argument)) {
                appendStatusLog(u"Updating Parameters to ESC...");
                postUiCommand(C::HideProgress);
            }
            break;
        case DeviceAnnounced:
            postUiCommand(C::ActivityLightOrange);
            flags_.setupActive = 0;
            link_->setReportIdentity(true);
            break;
        case IdentityReceived:
            OnIdentityReceived();
            break;
        case KeepAliveAnswered:
            postUiCommand(C::HideProgress);
            break;
        case ReadDone:
            if (isParamRead(argument))
                paramReadRunning_ = false;
            postUiCommand(C::ActivityLightOrange);
            OnReadDone(static_cast<uint8_t>(argument));
            break;
        case WriteDone:
            if (isParamWrite(argument))
                paramWriteRunning_ = false;
            OnWriteDone(static_cast<uint8_t>(argument));
            break;
        case ReadFailed:
            if (isParamRead(argument))
                paramReadRunning_ = false;
            if (argument == CmdReadParams)
                appendStatusLog(u"Fail to get Parameters!");
            else if (argument == CmdReadAttribTable)
                appendStatusLog(u"Fail to get Attribute Table!");
            else
                appendStatusLog(u"Read operation Fail!");
            link_->setReportIdentity(false);
            break;
        case WriteFailed:
            if (isParamWrite(argument))
                paramWriteRunning_ = false;
            if (argument == CmdWriteFirmware) {
                postUiCommand(C::EnableFileAndReset);
                postUiCommand(C::HideProgress);
                appendStatusLog(u"Fail to Update Firmware!");
            } else if (argument == CmdWriteFirmwareAlt || isParamWrite(argument)) {
                appendStatusLog(u"Update Parameters ERROR!!");
            }
            break;
        case HandshakeTimeout:
        case IdentifyTimeout:
        case WriteTimeout:
            // A lost link follows from the link.
            postUiCommand(C::HideProgress);
            break;
        case ReadTimeout:
            OnReadTimeout(argument);
            break;
        case WriteProgress:
            postUiCommand(C::SetProgress, intptr_t{link_->blocksTotal()} - argument);
            break;
        default:
            break;
    }
    return 0;
}

void CTorvikPanelDlg::OnLinkLost() {
    // The worker reset the link: no transfer of the parameter block runs any more.
    paramReadRunning_ = false;
    paramWriteRunning_ = false;
    // The firmware update dialog, once the window has one, is hidden here first.
    for (const int id : {kMenuZentraGt, kMenuZentraMini, kMenuZentraXl})
        setMenuEnabled(id, true);
    setMenuEnabled(kMenuDataLog, false);
    // reportIdentity is clear only while a device identified since the last loss is connected.
    if (!link_->reportsIdentity())
        appendStatusLog(u"Device disconnected.");
    link_->announceNextIdentity();
    flags_.deviceReady = 0;
    flags_.setupActive = 0;
    DestroyControls();
    postUiCommand(UiCommand::ResetToOffline);
    postUiCommand(UiCommand::HideProgress);
    // A TCP adapter has no arrival notice: the worker connects again as soon as it answers.
    if (link_->usesWifiPort() && link_->wifiPort.state.load() == Closed)
        link_->reconnect();
}

void CTorvikPanelDlg::OnIdentityReceived() {
    using C = UiCommand;
    // With an unsupported device the worker writes the identity words again at every poll.
    identity_ = link_->identity();
    const DeviceIdentity& id = identity_;

    for (const int menu : {kMenuZentraGt, kMenuZentraMini, kMenuZentraXl})
        setMenuEnabled(menu, false);
    flags_.settingsBlocked = 0;
    flags_.demoMode = 0;
    flags_.upgradeInProgress = 0;
    postUiCommand(C::ActivityLightOrange);
    postUiCommand(C::ConnectLightGreen);

    if (id.identityMarker != DeviceIdentity::kValidMarker) {
        link_->rejectIdentity();
        return;
    }
    postUiCommand(C::DisableResetProfile);
    postUiCommand(C::EnableFirmwareButton);

    const std::u16string version = id.shortVersion();
    const ZentraModel* zentra = zentraModel(id.modelCode);
    if (isAdapterOrRecovery(id.modelCode)) {
        if (id.modelCode == kModelCordex) {
            setStatusLine(u"Device Online Cordex V" + versionNumberText(id));
            appendStatusLog(u"Cordex " + version + u" connected.");
        } else if (id.modelCode == kModelSkyvane) {
            setStatusLine(id.featureLevel == kLevelRecoveryMode
                              ? u"Device Recovery Mode (" + version + u")"
                              : u"Device Online Skyvane " + version);
            appendStatusLog(u"Skyvane " + version + u" connected.");
        } else {
            setStatusLine(u"ESC Recovery Mode (" + version + u")");
            appendStatusLog(u"ESC connected.");
        }
        flags_.deviceReady = 1;
        link_->setReportIdentity(false);
        DestroyControls();
        flags_.settingsBlocked = 1;
    } else if (!zentra && id.featureLevel == kLevelUnsupported) {
        // reportIdentity stays set: the link reports the device again at its next poll.
        appendStatusLog(u"Connected ESC not in support list.");
        postUiCommand(C::DisableFirmwareButton);
    } else {
        // A Zentra model, else the first database row from row 1 on, else a new model.
        std::u16string name;
        if (zentra) {
            name = zentra->name;
        } else {
            for (size_t row = 1; row < firmwareDb.size() && name.empty(); ++row) {
                if (firmwareDb[row].modelCode == id.modelCode)
                    name = firmwareDb[row].name;
            }
        }
        if (!name.empty()) {
            appendStatusLog(name + u" " + version + u" connected.");
        } else {
            name = u"New Model";
            appendStatusLog(u"ESC New Model " + version + u" connected.");
        }
        std::u16string status = u"ESC Online " + name + u" ";
        status += !zentra && id.hasSubVersion() ? id.longVersion() : version;
        if (id.featureLevel == kLevelRecoveryMode) {
            status = u"ESC Recovery Mode (" + version + u")";
            flags_.settingsBlocked = 1;
        } else if (id.featureLevel == kLevelRecovering) {
            // The second-stage image is written by the firmware update flow.
            status = u"ESC Firmware Recovering...";
            flags_.settingsBlocked = 1;
        }
        setStatusLine(status);
        flags_.deviceReady = 1;
        link_->setReportIdentity(false);
        if (id.featureLevel >= kLevelDataLogFirst && id.featureLevel <= kLevelDataLogLast)
            setMenuEnabled(kMenuDataLog, true);

        // Outdated firmware: the update notice and the automatic update belong to the firmware
        // update flow. Until it offers them here, the offer counts as declined, which leaves the
        // settings available only at levels 12 to 239.
        const bool needsUpdate =
            id.featureLevel == kLevelUnsupported || id.featureLevel < kLevelCurrent ||
            (id.featureLevel == kLevelRecoveryMode && id.versionNumber < kRecoveryCurrentVersion);
        if (needsUpdate) {
            DestroyControls();
            flags_.updateAccepted = 0;
            flags_.settingsBlocked =
                id.featureLevel < kLevelDataLogFirst || id.featureLevel > kLevelDataLogLast;
        }
    }

    postUiCommand(C::DisableSetupButton);
    if (!flags_.settingsBlocked && id.featureLevel < kLevelRecovering && !flags_.updateAccepted) {
        DestroyControls();
        postUiCommand(C::RefreshPages);
        flags_.extendedParams = 0;
        postUiCommand(C::EnableSetupButton);
        postUiCommand(C::EnableResetProfile);
    }
    postUiCommand(C::RefreshPages);
}

void CTorvikPanelDlg::OnReadDone(uint8_t code) {
    switch (code) {
        case CmdReadParamsExt:
            flags_.extendedParams = 1;
            [[fallthrough]];
        case CmdReadParams:
            if (link_->paramBlock.data.empty()) {
                appendStatusLog(u"Fail to get Parameters!");
                return;
            }
            appendStatusLog(u"Getting Parameters... Done.");
            appendStatusLog(u"Getting AttribTable...");
            flags_.deviceReady = 1;
            link_->setReportIdentity(false);
            postUiCommand(UiCommand::ParamBlockArrived);
            startRead(link_->attribTableBlock, CmdReadAttribTable);
            break;
        case CmdReadAttribTable:
            appendStatusLog(u"Getting AttribTable... Done.");
            postUiCommand(UiCommand::AttribTableArrived);
            postUiCommand(UiCommand::EnableSetupButton);
            break;
        case CmdWriteFirmwareAlt:
            appendStatusLog(u"Getting BlackBox Area... Done.");
            break;
        case CmdReadBlackBoxHead:
            // The data block follows the head block.
            (void)link_->requestBlackBox(CmdReadBlackBoxData);
            break;
        case CmdReadBlackBoxData:
            if (blackBoxSummaryHandler_)
                blackBoxSummaryHandler_(link_->blackBoxHead, link_->blackBoxData);
            break;
        default:
            break;
    }
}

void CTorvikPanelDlg::OnWriteDone(uint8_t code) {
    switch (code) {
        case CmdWriteFirmware:
            // With neither an accepted update nor a second stage running, nothing follows.
            postUiCommand(UiCommand::EnableFileAndReset);
            appendStatusLog(u"Updating Firmware Completed.");
            break;
        case CmdWriteBlackBox:
            appendStatusLog(u"Updating BlackBox Area Completed.");
            break;
        case CmdWriteParams:
        case CmdWriteParamsExt:
            appendStatusLog(u"Save Parameters... Done.");
            if (flags_.holdLinkAfterSave) {
                flags_.holdLinkAfterSave = 0;
                holdLinkAfterReset();
                return;
            }
            startRead(link_->paramBlock, flags_.extendedParams ? CmdReadParamsExt : CmdReadParams);
            postUiCommand(UiCommand::EnableResetProfile);
            break;
        default:
            break;
    }
}

void CTorvikPanelDlg::holdLinkAfterReset() {
    // The ESC restarts after a profile reset; the worker neither sends nor receives meanwhile.
    // The window goes on handling its events while a timer ends the hold.
    link_->holdWorker();
    linkHeld_ = true;
    QTimer::singleShot(kResetHoldMs, Qt::PreciseTimer, this, [this] {
        linkHeld_ = false;
        link_->releaseWorker();
    });
}

void CTorvikPanelDlg::OnReadTimeout(intptr_t argument) {
    // The link repeats the warning on every pass until the read ends; warnings already queued
    // when the window replaced the read must not abandon the replacement, so the check and the
    // abandon happen under one lock.
    switch (argument) {
        case CmdReadParamsExt:
            // The plain read replaces the extended one.
            if (link_->abandonReadIf(CmdReadParamsExt))
                startRead(link_->paramBlock, CmdReadParams);
            break;
        case CmdReadBlackBoxHead:
            (void)link_->abandonReadIf(CmdReadBlackBoxHead);
            break;
        case CmdResetBlackBox:
            if (link_->abandonReadIf(CmdResetBlackBox))
                (void)link_->requestBlackBox(CmdReadBlackBoxData);
            break;
        default:
            break;
    }
}

}  // namespace torvik
