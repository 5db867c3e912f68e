// The session's identification of a device: the texts, what it enables, the update owed from
// before (a second stage, an accepted update) and the update notice.
#include "firmware/model/firmware_selection.h"
#include "session/esc_session.h"

namespace torvik {

namespace {

constexpr std::u16string_view kNoImagesText =
    u"This build carries no firmware images: update the ESC with Firmware Update (local file or "
    u"database).";
constexpr std::u16string_view kSecondStageDroppedText =
    u"The second stage of the firmware update is not written: the connected ESC is not the one "
    u"that took the first stage.";

}  // namespace

void EscSession::identityReceived(bool waited) {
    using C = UiCommand;
    // The offline reset of a loss runs in two rounds of posted commands; a device identified
    // again in between would be shown offline by the second round. Its identity waits. The
    // identity words are read when it is handled, so a report that comes while one waits adds
    // nothing (the worker may identify twice right after a loss).
    if (identityWaiting_ && !waited)
        return;
    if (offlineResetsPending_ != 0) {
        identityWaiting_ = true;
        events_.post(kLinkEventMessage, IdentityReceived, kWaitedIdentity);
        return;
    }
    identityWaiting_ = false;
    // The worker may identify the device again (its keep-alive poll) before the first report is
    // handled, and the report stays on: a device already identified and announced on this
    // connection is not announced twice.
    const bool onThisConnection =
        state_ == ConnectionState::Identified || state_ == ConnectionState::ReadingSettings ||
        state_ == ConnectionState::WritingSettings || state_ == ConnectionState::ReadingBlackBox;
    if (onThisConnection && flags_.deviceReady && !link_->reportsIdentity())
        return;
    // Another ESC, or one restarting into a new image, announces itself first, which ends the
    // connection. Until then an identity is the keep-alive poll of the ESC already identified:
    // it changes nothing while its update notice is open or its firmware is backed up and
    // written.
    if (connection_.notice || state_ == ConnectionState::BackingUp ||
        state_ == ConnectionState::WritingFirmware)
        return;
    // After a write whose level test follows, the ESC has not restarted yet; a poll that began
    // before the level test stopped the polls turned them on again.
    if (connection_.restartAwaited) {
        if (flags_.upgradeInProgress)
            if (PortBase* port = link_->activePort())
                port->keepAliveEnabled = false;
        return;
    }
    // With an unsupported device the worker writes the identity words again at every poll.
    identity_ = link_->identity();
    ++serial_;
    connection_.modelName.clear();
    connection_.notice.reset();

    view_.setDemoMenuEnabled(false);
    flags_.settingsBlocked = 0;
    flags_.demoMode = 0;
    flags_.upgradeInProgress = 0;
    connection_.waitingForRestart = false;
    view_.postUiCommand(C::ActivityLightOrange);
    view_.postUiCommand(C::ConnectLightGreen);

    if (identity_.identityMarker == DeviceIdentity::kValidMarker)
        checkUpdateCarriedOver();
    // What the accepted update wrote: a rewrite (0x88) sends that image again, nothing else.
    std::optional<EmbeddedWrite> updateWrite;
    if (flags_.updateAccepted)
        updateWrite = std::exchange(acceptedUpdateWrite_, std::nullopt);
    IdentifyOutcome outcome = identifyDevice(
        identity_, firmwareDb_.rows,
        {flags_.updateAccepted != 0, flags_.secondStage != 0, embeddedImagesUsable()});
    if (outcome.kind == IdentifyOutcome::Kind::Rejected) {
        link_->rejectIdentity();
        return;
    }
    view_.postUiCommand(C::DisableResetProfile);
    view_.postUiCommand(C::EnableFirmwareButton);
    if (!outcome.statusLine.empty())
        view_.setStatusLine(outcome.statusLine);
    view_.appendStatusLog(outcome.logLine);
    connection_.modelName = outcome.modelName;
    if (!outcome.firmwareEnabled)
        view_.postUiCommand(C::DisableFirmwareButton);
    // An unsupported device stays announced: the link reports it again at its next poll.
    if (outcome.deviceReady) {
        flags_.deviceReady = 1;
        link_->setReportIdentity(false);
    }
    if (outcome.dataLogEnabled)
        view_.setDataLogMenuEnabled(true);
    flags_.settingsBlocked = outcome.settingsBlocked ? 1 : 0;
    flags_.secondStage = outcome.secondStage ? 1 : 0;
    flags_.updateAccepted = outcome.updateAccepted ? 1 : 0;
    // An ESC left between the two stages (0xF0) is owed its second stage from now on.
    if (flags_.secondStage && !pendingSecondStage_) {
        const EmbeddedWrite here{0, identity_.modelCode, identity_.modelCode, link_->adapterName()};
        pendingSecondStage_ = pendingAfter(here, identity_.featureLevel);
    }
    enter(StateInput::Identified);

    // Back after an accepted update.
    switch (outcome.continuation) {
        case IdentifyOutcome::Continuation::ReadParams:
            submit(std::make_unique<ReadSettingsJob>(*link_, ReadSettingsPlan{CmdReadParams}));
            break;
        case IdentifyOutcome::Continuation::RewriteImage:
            // Only the image this session wrote whole to this ESC (the carried-over check keeps
            // the update accepted for no other).
            if (updateWrite)
                rewriteImage(*updateWrite);
            break;
        case IdentifyOutcome::Continuation::None:
            break;
    }
    identity_.featureLevel = outcome.featureLevel;

    if (outcome.destroyControls)
        view_.destroyControls();
    if (outcome.updateNotice) {
        // The rest of the identification follows the answer, for this connection only.
        connection_.notice = std::move(outcome);
        view_.ask(SessionBox::UpdateNotice, serial_, {});
        return;
    }
    finishIdentification(std::move(outcome));
}

void EscSession::checkUpdateCarriedOver() {
    const std::string adapter = link_->adapterName();
    if (flags_.secondStage &&
        !(pendingSecondStage_ && continuesSecondStage(*pendingSecondStage_, identity_, adapter))) {
        // Identified as usual from here: notice, backup, write.
        view_.appendStatusLog(kSecondStageDroppedText);
        flags_.secondStage = 0;
        pendingSecondStage_.reset();
    }
    if (flags_.updateAccepted &&
        !(acceptedUpdateWrite_ && isSameEsc(*acceptedUpdateWrite_, identity_, adapter))) {
        flags_.updateAccepted = 0;
        acceptedUpdateWrite_.reset();
    }
}

void EscSession::finishIdentification(IdentifyOutcome outcome) {
    using C = UiCommand;
    using Write = IdentifyOutcome::FirmwareWrite;
    if (outcome.write == Write::Embedded)
        automaticUpdate();
    else if (outcome.write == Write::NoImages)
        view_.appendStatusLog(kNoImagesText);

    view_.postUiCommand(C::DisableSetupButton);
    if (outcome.settingsOffered) {
        view_.destroyControls();
        view_.postUiCommand(C::RefreshPages);
        flags_.extendedParams = 0;
        view_.postUiCommand(C::EnableSetupButton);
        view_.postUiCommand(C::EnableResetProfile);
        if (restoreOffer_)
            view_.postUiCommand(C::OfferRestore);
    }
    view_.postUiCommand(C::RefreshPages);
    view_.stateChanged(state_);
}

void EscSession::answer(SessionBox box, unsigned connection, bool yes) {
    // A box answered after its device went away (or another came) acts for nobody.
    if (connection != serial_)
        return;
    switch (box) {
        case SessionBox::UpdateNotice: {
            if (!connection_.notice)
                return;
            IdentifyOutcome outcome = std::move(*connection_.notice);
            connection_.notice.reset();
            outcome.answerUpdateNotice(yes);
            flags_.updateAccepted = outcome.updateAccepted ? 1 : 0;
            flags_.settingsBlocked = outcome.settingsBlocked ? 1 : 0;
            acceptedUpdateWrite_.reset();
            finishIdentification(std::move(outcome));
            return;
        }
        case SessionBox::UpdateCompleted:
            if (std::exchange(connection_.completionBoxOpen, false))
                levelTest();
            return;
        case SessionBox::BackupFailed: {
            auto* job = dynamic_cast<FlashJob*>(jobs_.running());
            if (job && job->phase() == FlashJob::Phase::Deciding)
                job->proceed(jobs_.control(), yes);
            return;
        }
    }
}

}  // namespace torvik
