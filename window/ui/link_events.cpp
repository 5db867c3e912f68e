// The main window's handling of the link events: identification of the device, the order of
// the block reads and writes, and the status outputs of every step.
#include <QAction>
#include <QTimer>

#include <string>

#include "window/model/identification.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

bool isParamRead(intptr_t code) {
    return code == CmdReadParams || code == CmdReadParamsExt;
}

bool isParamWrite(intptr_t code) {
    return code == CmdWriteParams || code == CmdWriteParamsExt;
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
    firmwareDialog_->hide();
    setDemoMenuEnabled(true);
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

    setDemoMenuEnabled(false);
    flags_.settingsBlocked = 0;
    flags_.demoMode = 0;
    flags_.upgradeInProgress = 0;
    postUiCommand(C::ActivityLightOrange);
    postUiCommand(C::ConnectLightGreen);

    const IdentifyOutcome outcome =
        identifyDevice(identity_, firmwareDb.rows, flags_.updateAccepted);
    if (outcome.kind == IdentifyOutcome::Kind::Rejected) {
        link_->rejectIdentity();
        return;
    }
    postUiCommand(C::DisableResetProfile);
    postUiCommand(C::EnableFirmwareButton);
    if (!outcome.statusLine.empty())
        setStatusLine(outcome.statusLine);
    appendStatusLog(outcome.logLine);
    if (!outcome.firmwareEnabled)
        postUiCommand(C::DisableFirmwareButton);
    // An unsupported device stays announced: the link reports it again at its next poll.
    if (outcome.deviceReady) {
        flags_.deviceReady = 1;
        link_->setReportIdentity(false);
    }
    if (outcome.dataLogEnabled)
        setMenuEnabled(kMenuDataLog, true);
    if (outcome.destroyControls)
        DestroyControls();
    if (outcome.updateDeclined)
        flags_.updateAccepted = 0;
    flags_.settingsBlocked = outcome.settingsBlocked ? 1 : 0;

    postUiCommand(C::DisableSetupButton);
    if (outcome.settingsOffered) {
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
