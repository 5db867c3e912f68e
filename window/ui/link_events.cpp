// The main window's handling of the link events: identification of the device, the order of
// the block reads and writes, and the status outputs of every step.
#include <QAction>
#include <QTimer>

#include <string>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "window/model/identification.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

const QString kUpdateNoticeText = QStringLiteral(
    "Your ESC needs an update to enable all features within the Torvik Panel software.\n\nClick "
    "OK to install the update or click Cancel to exit without installing the update.\n\n\n"
    "WARNING:\nFlashing the firmware in your Torvik ESC will reset all settings to default and "
    "require recalibration.");
const QString kCompletionText = QStringLiteral(
    "Congratulations!\n\nYour Torvik ESC is ready for use with the new Torvik Panel "
    "Software.\n\nPlease note that you need to update your Cordex firmware to version V2.1 in "
    "order to connect Cordex properly with the Torvik ESC.\n\nYou can use this Torvik Panel "
    "Software to perform the Cordex firmware update.");
// The automatic update of a build whose images are stand-ins.
constexpr std::u16string_view kNoImagesText =
    u"This build carries no firmware images: update the ESC with Firmware Update (local file or "
    u"database).";
constexpr std::u16string_view kSecondStageDroppedText =
    u"The second stage of the firmware update is not written: the connected ESC is not the one "
    u"that took the first stage.";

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
            postUiCommand(C::ActivityLightOrange);
            if (settingsReadOwns(argument)) {
                onSettingsReadDone(static_cast<uint8_t>(argument));
                break;
            }
            if (isParamRead(argument))
                paramReadRunning_ = false;
            if (argument == CmdReadAttribTable)
                attribReadRunning_ = false;
            OnReadDone(static_cast<uint8_t>(argument));
            startQueuedSettingsRead();
            break;
        case WriteDone:
            if (isParamWrite(argument))
                paramWriteRunning_ = false;
            OnWriteDone(static_cast<uint8_t>(argument));
            startQueuedSettingsRead();
            break;
        case ReadFailed:
            if (settingsReadOwns(argument)) {
                onSettingsReadFailed(static_cast<uint8_t>(argument));
                break;
            }
            if (isParamRead(argument))
                paramReadRunning_ = false;
            if (argument == CmdReadAttribTable)
                attribReadRunning_ = false;
            if (argument == CmdReadParams)
                appendStatusLog(u"Fail to get Parameters!");
            else if (argument == CmdReadAttribTable)
                appendStatusLog(u"Fail to get Attribute Table!");
            else
                appendStatusLog(u"Read operation Fail!");
            link_->setReportIdentity(false);
            startQueuedSettingsRead();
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
            if (argument == CmdWriteFirmware || argument == CmdWriteFirmwareAlt)
                firmwareWriteEnded(false);
            startQueuedSettingsRead();
            break;
        case HandshakeTimeout:
        case IdentifyTimeout:
        case WriteTimeout:
            // A lost link follows from the link.
            postUiCommand(C::HideProgress);
            break;
        case ReadTimeout:
            if (settingsReadOwns(argument))
                onSettingsReadTimeout(argument);
            else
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
    attribReadRunning_ = false;
    // An automatic update that did not complete is over: the next identification asks again.
    if (embeddedWriteRunning_)
        flags_.updateAccepted = 0;
    if (firmwareWriteRunning_)
        firmwareWriteEnded(false);
    ++connectionSerial_;
    firmwareDialog_->hide();
    setDemoMenuEnabled(true);
    setMenuEnabled(kMenuDataLog, false);
    // reportIdentity is clear only while a device identified since the last loss is connected.
    if (!link_->reportsIdentity())
        appendStatusLog(u"Device disconnected.");
    // A settings read (running, or waiting for the pages' transfer) ends with the link.
    if (queuedSettingsRead_) {
        const SettingsReadThen queued = std::move(queuedSettingsRead_);
        queuedSettingsRead_ = nullptr;
        queued(SettingsRead::LinkLost);
    }
    if (settingsReadThen_)
        finishSettingsRead(SettingsRead::LinkLost);
    updateSettingsMenu();
    link_->announceNextIdentity();
    flags_.deviceReady = 0;
    flags_.setupActive = 0;
    DestroyControls();
    ++offlineResetsPending_;
    postUiCommand(UiCommand::ResetToOffline);
    postUiCommand(UiCommand::HideProgress);
    // A TCP adapter has no arrival notice: the worker connects again as soon as it answers.
    if (link_->usesWifiPort() && link_->wifiPort.state.load() == Closed)
        link_->reconnect();
}

void CTorvikPanelDlg::OnIdentityReceived() {
    using C = UiCommand;
    using Write = IdentifyOutcome::FirmwareWrite;
    // The offline reset of a loss runs in two rounds of posted commands; a device identified
    // again in between would be shown offline by the second round. Its identity waits.
    if (offlineResetsPending_ != 0) {
        sink_.post(kLinkEventMessage, IdentityReceived, 0);
        return;
    }
    // With an unsupported device the worker writes the identity words again at every poll.
    identity_ = link_->identity();
    const unsigned connection = ++connectionSerial_;
    modelName_.clear();

    setDemoMenuEnabled(false);
    flags_.settingsBlocked = 0;
    flags_.demoMode = 0;
    flags_.upgradeInProgress = 0;
    postUiCommand(C::ActivityLightOrange);
    postUiCommand(C::ConnectLightGreen);

    if (identity_.identityMarker == DeviceIdentity::kValidMarker)
        checkUpdateCarriedOver();
    // What the accepted update wrote: a rewrite (0x88) sends that image again, nothing else.
    std::optional<EmbeddedWrite> updateWrite;
    if (flags_.updateAccepted)
        updateWrite = std::exchange(acceptedUpdateWrite_, std::nullopt);
    IdentifyOutcome outcome = identifyDevice(
        identity_, firmwareDb.rows,
        {flags_.updateAccepted != 0, flags_.secondStage != 0, embeddedImagesUsable()});
    if (outcome.kind == IdentifyOutcome::Kind::Rejected) {
        link_->rejectIdentity();
        return;
    }
    postUiCommand(C::DisableResetProfile);
    postUiCommand(C::EnableFirmwareButton);
    if (!outcome.statusLine.empty())
        setStatusLine(outcome.statusLine);
    appendStatusLog(outcome.logLine);
    modelName_ = outcome.modelName;
    if (!outcome.firmwareEnabled)
        postUiCommand(C::DisableFirmwareButton);
    // An unsupported device stays announced: the link reports it again at its next poll.
    if (outcome.deviceReady) {
        flags_.deviceReady = 1;
        link_->setReportIdentity(false);
    }
    if (outcome.dataLogEnabled)
        setMenuEnabled(kMenuDataLog, true);
    flags_.settingsBlocked = outcome.settingsBlocked ? 1 : 0;
    flags_.secondStage = outcome.secondStage ? 1 : 0;
    flags_.updateAccepted = outcome.updateAccepted ? 1 : 0;
    // An ESC left between the two stages (0xF0) is owed its second stage from now on.
    if (flags_.secondStage && !pendingSecondStage_) {
        const EmbeddedWrite here{0, identity_.modelCode, identity_.modelCode, link_->adapterName()};
        pendingSecondStage_ = pendingAfter(here, identity_.featureLevel);
    }

    // Back after an accepted update.
    switch (outcome.continuation) {
        case IdentifyOutcome::Continuation::ReadParams:
            startRead(link_->paramBlock, CmdReadParams);
            break;
        case IdentifyOutcome::Continuation::RewriteImage:
            // Only the image this session wrote whole to this ESC (the carried-over check keeps
            // the update accepted for no other).
            if (updateWrite && LoadEmbeddedImage(*link_, updateWrite->imageId)) {
                link_->setBlocksTotal(1);
                link_->embeddedImage.code = CmdWriteFirmwareAlt;
                if (writeFirmware(link_->embeddedImage,
                                  {FirmwareRule::Kind::Rewrite, false, &*updateWrite}))
                    postUiCommand(C::DisableFirmwareButton);
            }
            break;
        case IdentifyOutcome::Continuation::None:
            break;
    }
    identity_.featureLevel = outcome.featureLevel;

    if (outcome.destroyControls)
        DestroyControls();
    if (outcome.updateNotice) {
        const bool ok = prompter_.ask(this, QStringLiteral("UPDATE NOTICE"), kUpdateNoticeText,
                                      Prompter::Buttons::OkCancel,
                                      Prompter::Icon::Information) == Prompter::Answer::Ok;
        // Events are handled while the notice is open: a device that went away (or another one
        // that came) meanwhile must not get this device's update.
        if (connection != connectionSerial_)
            return;
        outcome.answerUpdateNotice(ok);
        flags_.updateAccepted = outcome.updateAccepted ? 1 : 0;
        acceptedUpdateWrite_.reset();
        flags_.settingsBlocked = outcome.settingsBlocked ? 1 : 0;
    }
    if (outcome.write == Write::Embedded) {
        // The second stage of an update restores nothing the first stage's backup lacks.
        if (flags_.secondStage)
            startEmbeddedWrite();
        else
            backUpSettingsThen([this] { startEmbeddedWrite(); });
    } else if (outcome.write == Write::NoImages)
        appendStatusLog(kNoImagesText);

    postUiCommand(C::DisableSetupButton);
    if (outcome.settingsOffered) {
        DestroyControls();
        postUiCommand(C::RefreshPages);
        flags_.extendedParams = 0;
        postUiCommand(C::EnableSetupButton);
        postUiCommand(C::EnableResetProfile);
        if (restoreOffer_)
            postUiCommand(C::OfferRestore);
    }
    postUiCommand(C::RefreshPages);
    updateSettingsMenu();
}

void CTorvikPanelDlg::checkUpdateCarriedOver() {
    const std::string adapter = link_->adapterName();
    if (flags_.secondStage &&
        !(pendingSecondStage_ && continuesSecondStage(*pendingSecondStage_, identity_, adapter))) {
        // Identified as usual from here: notice, backup, write.
        appendStatusLog(kSecondStageDroppedText);
        flags_.secondStage = 0;
        pendingSecondStage_.reset();
    }
    if (flags_.updateAccepted &&
        !(acceptedUpdateWrite_ && isSameEsc(*acceptedUpdateWrite_, identity_, adapter))) {
        flags_.updateAccepted = 0;
        acceptedUpdateWrite_.reset();
    }
}

bool CTorvikPanelDlg::writeFirmware(DataBlock& image, const FirmwareRule& rule) {
    const std::string why = firmwareWriteRefusal(image, rule, identity_, link_->adapterName());
    if (!why.empty()) {
        appendStatusLog(u"No firmware was written: " + std::u16string(why.begin(), why.end()) +
                        u".");
        return false;
    }
    firmwareWriteStarted();
    // A busy link reports WriteFailed itself.
    (void)link_->beginWrite(image);
    return true;
}

void CTorvikPanelDlg::startEmbeddedWrite() {
    DataBlock& image = link_->embeddedImage;
    const bool secondStage = flags_.secondStage != 0;
    const uint16_t id = LoadEmbeddedFirmware(*link_, identity_.modelCode, identity_.featureLevel,
                                             flags_.secondStage);
    image.code = CmdWriteFirmware;
    link_->setBlocksTotal(image.count);
    if (!writeFirmware(image, {FirmwareRule::Kind::EmbeddedRow, secondStage, nullptr})) {
        flags_.secondStage = secondStage ? 1 : 0;
        flags_.updateAccepted = 0;
        return;
    }
    embeddedWriteRunning_ =
        EmbeddedWrite{id, identity_.modelCode, imageModelCode(image), link_->adapterName()};
    firstStageRunning_ = !secondStage && flags_.secondStage != 0;
    postUiCommand(UiCommand::StartProgress, intptr_t{image.count} - 1);
    postUiCommand(UiCommand::DisableFirmwareButton);
}

void CTorvikPanelDlg::allowStandInFirmware(bool allow) {
    standInFirmwareAllowed_ = allow;
    if (!windowTitle().isEmpty())
        setWindowTitle(caption());
}

bool CTorvikPanelDlg::embeddedImagesUsable() const {
    return !embeddedFirmwareIsStandIn() || standInFirmwareAllowed_;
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
        case CmdWriteFirmware: {
            postUiCommand(UiCommand::EnableFileAndReset);
            appendStatusLog(u"Updating Firmware Completed.");
            firmwareWriteEnded(true);
            const FirmwareCompletion done = firmwareWriteCompleted(
                flags_.secondStage != 0, flags_.updateAccepted != 0, identity_.featureLevel);
            if (done.clearSecondStage)
                flags_.secondStage = 0;
            const unsigned connection = connectionSerial_;
            if (done.completionBox) {
                (void)prompter_.ask(this, QStringLiteral("UPDATE COMPLETED"), kCompletionText,
                                    Prompter::Buttons::Ok, Prompter::Icon::Information);
            }
            // A device that restarted and came back while the box was open is polled as usual.
            if (done.upgradeInProgress && connection == connectionSerial_) {
                // The device restarts into its new firmware; the window waits without polling.
                flags_.upgradeInProgress = 1;
                if (PortBase* port = link_->activePort())
                    port->keepAliveEnabled = false;
            }
            break;
        }
        case CmdWriteFirmwareAlt:
            firmwareWriteEnded(true);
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
