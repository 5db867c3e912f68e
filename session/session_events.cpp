// The session's handling of the link events: what the panel shows for each (status texts, UI
// commands, flags), link loss, and the hand-over of every transfer event to the running job.
#include "session/esc_session.h"

namespace torvik {

namespace {

bool isParamWrite(intptr_t code) {
    return code == CmdWriteParams || code == CmdWriteParamsExt;
}

// Events that report on a transfer: they belong to the job that started it.
bool isTransferEvent(uintptr_t code) {
    switch (code) {
        case WriteBlockStarted:
        case ReadDone:
        case WriteDone:
        case ReadFailed:
        case WriteFailed:
        case ReadTimeout:
        case WriteTimeout:
        case WriteProgress:
            return true;
        default:
            return false;
    }
}

}  // namespace

void EscSession::onLinkEvent(uintptr_t code, intptr_t argument) {
    if (code == kJobSettleEvent) {
        (void)jobs_.onLinkEvent(kJobSettleEvent, argument);
        return;
    }
    if (code == 0 || code == LinkLost) {
        linkLost();
        return;
    }
    if (code == IdentityReceived) {
        identityReceived();
        return;
    }
    // The reads of a settings file or a backup fill blocks of their own: the panel's texts do
    // not report them.
    const LinkJob* job = jobs_.running();
    if (!(job && job->quiet() && isTransferEvent(code)))
        reportEvent(code, argument);
    if (!isTransferEvent(code))
        return;
    if (!job) {
        // A BlackBox transfer requested without a job (the link's own requests): a job takes
        // it over from here.
        std::unique_ptr<BlackBoxJob> adopted = BlackBoxJob::adopt(code, argument);
        if (!adopted)
            return;
        submit(std::move(adopted));
    }
    (void)jobs_.onLinkEvent(static_cast<uint32_t>(code), argument);
}

void EscSession::reportEvent(uintptr_t code, intptr_t argument) {
    using C = UiCommand;
    switch (code) {
        case IdentifyStarted:
            view_.postUiCommand(C::ToggleActivityLight);
            break;
        case WriteBlockStarted:
            view_.postUiCommand(C::ToggleActivityLight);
            if (argument == CmdWriteFirmware) {
                view_.postUiCommand(C::ShowProgress);
                view_.postUiCommand(C::DisableFileButton);
                view_.postUiCommand(C::DisableResetProfile);
            } else if (isParamWrite(argument)) {
                view_.appendStatusLog(u"Updating Parameters to ESC...");
                view_.postUiCommand(C::HideProgress);
            }
            break;
        case DeviceAnnounced:
            // The ESC restarted: a write that went through is checked at its identification.
            firmware_.escRestarted();
            view_.postUiCommand(C::ActivityLightOrange);
            connection_.setupActive = false;
            link_->setReportIdentity(true);
            move(StateInput::DeviceAnnounced);
            break;
        case KeepAliveAnswered:
            view_.postUiCommand(C::HideProgress);
            break;
        case ReadDone:
            view_.postUiCommand(C::ActivityLightOrange);
            readCompleted(static_cast<uint8_t>(argument));
            break;
        case WriteDone:
            writeCompleted(static_cast<uint8_t>(argument));
            break;
        case ReadFailed:
            if (argument == CmdReadParams)
                view_.appendStatusLog(u"Fail to get Parameters!");
            else if (argument == CmdReadAttribTable)
                view_.appendStatusLog(u"Fail to get Attribute Table!");
            else
                view_.appendStatusLog(u"Read operation Fail!");
            link_->setReportIdentity(false);
            break;
        case WriteFailed:
            if (argument == CmdWriteFirmware) {
                view_.postUiCommand(C::EnableFileAndReset);
                view_.postUiCommand(C::HideProgress);
                view_.appendStatusLog(u"Fail to Update Firmware!");
            } else if (argument == CmdWriteFirmwareAlt || isParamWrite(argument)) {
                view_.appendStatusLog(u"Update Parameters ERROR!!");
            }
            break;
        case HandshakeTimeout:
        case IdentifyTimeout:
        case WriteTimeout:
            // A lost link follows from the link.
            view_.postUiCommand(C::HideProgress);
            break;
        case WriteProgress:
            view_.postUiCommand(C::SetProgress, intptr_t{link_->blocksTotal()} - argument);
            firmware_.journalProgress(argument);
            break;
        default:
            break;
    }
}

void EscSession::readCompleted(uint8_t code) {
    switch (code) {
        case CmdReadParamsExt:
            connection_.extendedParams = true;
            [[fallthrough]];
        case CmdReadParams:
            connection_.pages.params = link_->paramBlock.heldBytes();
            if (connection_.pages.params.empty()) {
                view_.appendStatusLog(u"Fail to get Parameters!");
                return;
            }
            view_.appendStatusLog(u"Getting Parameters... Done.");
            view_.appendStatusLog(u"Getting AttribTable...");
            connection_.deviceReady = true;
            link_->setReportIdentity(false);
            view_.postUiCommand(UiCommand::ParamBlockArrived,
                                demo_ ? kDemoBlocksKept : intptr_t{0});
            break;
        case CmdReadAttribTable:
            connection_.pages.attribTable = link_->attribTableBlock.heldBytes();
            view_.appendStatusLog(u"Getting AttribTable... Done.");
            view_.postUiCommand(UiCommand::AttribTableArrived);
            enableSetup(true);
            break;
        case CmdWriteFirmwareAlt:
            view_.appendStatusLog(u"Getting BlackBox Area... Done.");
            break;
        case CmdReadBlackBoxData:
            view_.blackBoxRead(link_->blackBoxHead, link_->blackBoxData);
            break;
        default:
            break;
    }
}

void EscSession::writeCompleted(uint8_t code) {
    switch (code) {
        case CmdWriteFirmware:
            // The flash job's end applies the completion rule.
            view_.postUiCommand(UiCommand::EnableFileAndReset);
            view_.appendStatusLog(u"Updating Firmware Completed.");
            break;
        case CmdWriteBlackBox:
            view_.appendStatusLog(u"Updating BlackBox Area Completed.");
            break;
        case CmdWriteParams:
        case CmdWriteParamsExt:
            // The write job's end holds the link or reads the pages anew.
            view_.appendStatusLog(u"Save Parameters... Done.");
            break;
        default:
            break;
    }
}

void EscSession::linkLost() {
    view_.hideFirmwareDialog();
    view_.setDemoMenuEnabled(true);
    view_.setDataLogMenuEnabled(false);
    // reportIdentity is clear only while a device identified since the last loss is connected.
    if (!link_->reportsIdentity())
        view_.appendStatusLog(u"Device disconnected.");
    // A new handshake follows: the ESC comes back from a write as it restarts.
    firmware_.escRestarted();
    // Every job ends with the link; their owners see LinkLost. Then the connection is new, and
    // the questions asked on the old one go with it.
    jobs_.endAll(JobEnd::LinkLost, "the ESC went away");
    beginConnection();
    link_->announceNextIdentity();
    view_.destroyControls();
    view_.resetToOffline(upgradeInProgress());
    view_.postUiCommand(UiCommand::HideProgress);
    // A TCP adapter has no arrival notice: the worker connects again as soon as it answers.
    if (link_->usesWifiPort() && link_->wifiPort.closed())
        link_->reconnect();
    move(StateInput::LinkLost);
}

}  // namespace torvik
