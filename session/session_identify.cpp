// The session's identification of a device: the texts, what it enables, the update owed from
// before (a second stage, an accepted update), the update notice, and the boxes it waits on.
#include "firmware/model/firmware_selection.h"
#include "link/device_codes.h"
#include "session/esc_session.h"

namespace torvik {

namespace {

constexpr std::u16string_view kNoImagesText =
    u"This build carries no firmware images: update the ESC with Firmware Update (local file or "
    u"database).";

}  // namespace

void EscSession::identityReceived() {
    using C = UiCommand;
    IdentitySituation situation;
    situation.identifiedHere = connection_.deviceReady;
    situation.announced = link_->reportsIdentity();
    situation.questionOpen = connection_.notice.has_value() || connection_.update.resumeAsked;
    situation.restartAwaited = firmware_.restartAwaited();
    switch (classifyIdentity(state(), situation)) {
        case IdentityReport::Poll:
            return;
        case IdentityReport::OldFirmware:
            // A poll that began before the level test stopped the polls turned them on again.
            if (firmware_.upgradeInProgress())
                if (PortBase* port = link_->activePort())
                    port->setPolling(false);
            return;
        case IdentityReport::Identify:
            break;
    }
    // With an unsupported device the worker writes the identity words again at every poll.
    identity_ = link_->identity();
    beginConnection();
    connection_.reported = identity_;

    view_.setDemoMenuEnabled(false);
    demo_ = false;
    firmware_.identified();
    view_.postUiCommand(C::ActivityLightOrange);
    view_.postUiCommand(C::ConnectLightGreen);

    UpdateFlags carried{false, false, firmware_.embeddedImagesUsable()};
    if (identity_.identityMarker == DeviceIdentity::kValidMarker)
        carried = firmware_.carriedOver(identity_, link_->adapterName());
    // The accepted update's answer covers one 0x88 write of its image, on this identification.
    std::optional<FirmwareWrites::Rewrite> rewrite;
    if (carried.updateAccepted)
        rewrite = firmware_.takeRewrite();
    IdentifyOutcome outcome = identifyDevice(identity_, firmwareDb_.rows, carried);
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
        connection_.deviceReady = true;
        link_->setReportIdentity(false);
    }
    if (outcome.dataLogEnabled)
        view_.setDataLogMenuEnabled(true);
    connection_.settingsBlocked = outcome.settingsBlocked;
    connection_.update.secondStage = outcome.secondStage;
    connection_.update.updateAccepted = outcome.updateAccepted;
    move(outcome.deviceReady ? StateInput::Identified : StateInput::Unidentified);
    // What the flash journal asks for: the check of a write that went through, before anything
    // else is written; an unfinished write is offered after the identification. Both follow the
    // completion box of the update when it is still open.
    if (outcome.kind != IdentifyOutcome::Kind::Unsupported && firmware_.restartedSinceWrite()) {
        if (boxes_.owes(SessionBox::UpdateCompleted))
            connection_.followUpWaits = true;
        else
            firmware_.followJournal();
    }

    // Back after an accepted update.
    switch (outcome.continuation) {
        case IdentifyOutcome::Continuation::ReadParams:
            submit(std::make_unique<ReadSettingsJob>(*link_, ReadSettingsPlan{CmdReadParams}));
            break;
        case IdentifyOutcome::Continuation::RewriteImage:
            // Only the image this session wrote whole to this ESC, under the same answer.
            if (rewrite)
                firmware_.rewriteImage(std::move(*rewrite));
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
        owe(SessionBox::UpdateNotice);
        return;
    }
    finishIdentification(std::move(outcome));
}

void EscSession::finishIdentification(IdentifyOutcome outcome) {
    using C = UiCommand;
    using Write = IdentifyOutcome::FirmwareWrite;
    if (outcome.write == Write::Embedded)
        firmware_.automaticUpdate();
    else if (outcome.write == Write::NoImages)
        view_.appendStatusLog(kNoImagesText);
    // The automatic update goes first: its write closes an unfinished one of this ESC.
    if (outcome.write != Write::Embedded && !connection_.followUpWaits)
        firmware_.offerResume();

    enableSetup(false);
    connection_.settingsOffered = outcome.settingsOffered;
    if (outcome.settingsOffered) {
        view_.destroyControls();
        view_.postUiCommand(C::RefreshPages);
        connection_.extendedParams = false;
        enableSetup(true);
        view_.postUiCommand(C::EnableResetProfile);
        offerRestoreWhenFree();
    }
    view_.postUiCommand(C::RefreshPages);
    view_.stateChanged(state());
}

void EscSession::followUp() {
    connection_.followUpWaits = false;
    firmware_.followJournal();
    if (state() == ConnectionState::Identified && jobs_.idle())
        firmware_.offerResume();
    offerRestoreWhenFree();
}

void EscSession::offerRestoreWhenFree() {
    // The offer reads the settings and asks: it waits for the boxes owed before it.
    if (firmware_.hasRestoreOffer() && connection_.settingsOffered && boxes_.empty())
        view_.postUiCommand(UiCommand::OfferRestore);
}

void EscSession::updateDropped() {
    using C = UiCommand;
    // As a declined notice leaves the ESC: its settings stay available at levels 12 to 239.
    connection_.update.updateAccepted = false;
    const uint8_t level = connection_.reported.featureLevel;
    const bool blocked = level < kSettingsFirstLevel || level > kSettingsLastLevel;
    connection_.settingsBlocked = blocked;
    view_.postUiCommand(C::EnableFirmwareButton);
    connection_.settingsOffered = !blocked && level < kRecoveringLevel;
    if (connection_.settingsOffered) {
        view_.destroyControls();
        connection_.extendedParams = false;
        enableSetup(true);
        view_.postUiCommand(C::EnableResetProfile);
    }
    view_.postUiCommand(C::RefreshPages);
    view_.stateChanged(state());
}

FirmwareConsent EscSession::consentNow(ConsentSource source, ConsentImage image) const {
    FirmwareConsent consent;
    consent.source = source;
    consent.connection = serial_;
    consent.image = std::move(image);
    consent.escModel = identity_.modelCode;
    consent.adapter = link_->adapterName();
    return consent;
}

// ---- boxes ---------------------------------------------------------------------------------

void EscSession::owe(SessionBox box, std::u16string detail) {
    boxes_.owe(box, serial_, std::move(detail));
}

void EscSession::withdrawBoxes() {
    if (boxes_.withdrawEnded(serial_) && boxes_.empty())
        offerRestoreWhenFree();
}

void EscSession::beginConnection() {
    ++serial_;
    connection_ = Connection{};
    withdrawBoxes();
}

void EscSession::answer(SessionBox box, unsigned connection, bool yes) {
    // Only the box on screen is answered; one asked for a connection that ended acts for nobody.
    if (!boxes_.take(box, connection))
        return;
    const bool current = connection == serial_;
    switch (box) {
        case SessionBox::UpdateNotice: {
            if (!current || !connection_.notice)
                break;
            IdentifyOutcome outcome = std::move(*connection_.notice);
            connection_.notice.reset();
            outcome.answerUpdateNotice(yes);
            connection_.update.updateAccepted = outcome.updateAccepted;
            connection_.settingsBlocked = outcome.settingsBlocked;
            connection_.update.secondStage = outcome.secondStage;
            if (yes && outcome.write == IdentifyOutcome::FirmwareWrite::Embedded) {
                // The answer names the image the selection gives this ESC now.
                const uint16_t id =
                    chooseEmbeddedFirmware(identity_.modelCode, identity_.featureLevel,
                                           outcome.secondStage)
                        .imageId;
                connection_.update.consent =
                    consentNow(ConsentSource::UpdateNotice, ConsentImage::embedded(id));
            }
            finishIdentification(std::move(outcome));
            break;
        }
        case SessionBox::UpdateCompleted:
            firmware_.completionAnswered();
            if (connection_.followUpWaits)
                followUp();
            break;
        case SessionBox::BackupFailed: {
            auto* job = dynamic_cast<FlashJob*>(jobs_.running());
            if (current && job && job->phase() == FlashJob::Phase::Deciding)
                job->proceed(jobs_.control(), yes);
            break;
        }
        case SessionBox::FirmwareCheckFailed:
            break;
        case SessionBox::ResumeFlash:
            if (current)
                firmware_.resumeAnswered(yes);
            break;
    }
    if (boxes_.empty())
        offerRestoreWhenFree();
    else
        boxes_.showNext();
    view_.stateChanged(state());
}

}  // namespace torvik
