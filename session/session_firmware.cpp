// The session's firmware writes: the automatic update, its 0x88 rewrite, a local file and a
// downloaded image; each a flash job (backup, check, write) under the answer that allowed it,
// and what its end leaves behind.
#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"
#include "session/esc_session.h"

namespace torvik {

namespace {

std::u16string widen(const std::string& text) {
    return utf8ToUtf16(text);
}

}  // namespace

void EscSession::automaticUpdate() {
    // The answer this write goes out under: OK in the update notice on this connection, or the
    // first stage this ESC completed, for its second stage only.
    std::optional<FirmwareConsent> consent = std::exchange(connection_.consent, std::nullopt);
    const bool secondStage = connection_.secondStage;
    if (!consent && secondStage && pendingSecondStage_)
        consent = consentNow(ConsentSource::FirstStage,
                             ConsentImage::embedded(pendingSecondStage_->secondImageId));
    if (!consent) {
        view_.appendStatusLog(
            u"No firmware was written: the update was not agreed to on this connection.");
        updateDropped();
        return;
    }
    FlashPlan plan;
    plan.image = &link_->embeddedImage;
    plan.consent = std::move(consent);
    // The second stage restores nothing the first stage's backup lacks; an ESC without readable
    // settings (recovery mode, an adapter) has none to back up.
    plan.backUp = !secondStage && connection_.deviceReady && !connection_.settingsBlocked && !demo_;
    plan.prepare = [this](TorvikLinkCore& link, FirmwareRule& rule) {
        const bool second = connection_.secondStage;
        rule = {FirmwareRule::Kind::EmbeddedRow, second, nullptr};
        const EmbeddedChoice choice =
            chooseEmbeddedFirmware(identity_.modelCode, identity_.featureLevel, second);
        (void)LoadEmbeddedImage(link, choice.imageId);
        link.embeddedImage.code = CmdWriteFirmware;
        link.setBlocksTotal(link.embeddedImage.count);
        connection_.embeddedWrite =
            EmbeddedWrite{choice.imageId, identity_.modelCode, imageModelCode(link.embeddedImage),
                          link.adapterName()};
        connection_.firstStage = choice.setsSecondStage;
    };
    (void)submitFlash(std::move(plan), true, [this](FlashJob& job) -> std::string {
        if (!connection_.embeddedWrite)
            return "no embedded image is chosen";
        FlashImage image;
        image.source = ImageSource::Embedded;
        image.embeddedId = connection_.embeddedWrite->imageId;
        return recordWrite(job, std::move(image), embeddedFirmware(image.embeddedId));
    });
}

void EscSession::rewriteImage(const EmbeddedWrite& written, FirmwareConsent consent) {
    FlashPlan plan;
    plan.image = &link_->embeddedImage;
    plan.rule.kind = FirmwareRule::Kind::Rewrite;
    plan.written = written;
    // The answer the 0x81 write went out under covers this one write too, on this connection.
    consent.connection = serial_;
    plan.consent = std::move(consent);
    plan.prepare = [id = written.imageId](TorvikLinkCore& link, FirmwareRule&) {
        // The image it took, from the catalogue: never whatever the block holds now.
        if (!LoadEmbeddedImage(link, id))
            link.embeddedImage = DataBlock{};
        link.embeddedImage.code = CmdWriteFirmwareAlt;
        link.setBlocksTotal(1);
    };
    (void)submitFlash(std::move(plan), false);
}

UpgradeFileResult EscSession::loadFirmwareFile(const std::string& path) {
    std::vector<uint8_t> container;
    const UpgradeFileResult result = loadUpgradeFile(*link_, path, link_->fileImage, &container);
    if (result == UpgradeFileResult::Loaded)
        imageLoaded(ImageSource::LocalFile, path, std::move(container));
    else if (link_->fileImage.data.empty())
        imageLoaded(ImageSource::LocalFile, {}, {});
    return result;
}

void EscSession::clearFirmwareFile() {
    link_->fileImage = DataBlock{};
    imageLoaded(ImageSource::LocalFile, {}, {});
}

bool EscSession::downloadArrived(const HttpResponse& response, std::string url, unsigned chosenOn) {
    const DownloadCheck check =
        takeDownloadedImage(*link_, response, identity_.modelCode, link_->downloadedImage);
    if (!check.ok) {
        imageLoaded(ImageSource::Database, {}, {});
        view_.appendStatusLog(check.logLine);
        return false;
    }
    const auto* body = reinterpret_cast<const uint8_t*>(response.body.data());
    imageLoaded(ImageSource::Database, std::move(url),
                std::vector<uint8_t>(body, body + response.body.size()));
    writeDownloadedFirmware(chosenOn);
    return true;
}

void EscSession::writeFirmwareFile(unsigned chosenOn) {
    DataBlock& file = link_->fileImage;
    // Only a loaded file of the connected model is ever written.
    if (file.data.empty())
        return;
    if (imageModelCode(file) != identity_.modelCode) {
        view_.appendStatusLog(
            u"The selected firmware file is for another ESC model; nothing was written to the "
            u"ESC.");
        return;
    }
    FirmwareConsent consent = consentNow(ConsentSource::UpdateDialog, ConsentImage::of(file));
    consent.connection = chosenOn;
    uploadImage(file, std::move(consent));
}

void EscSession::writeDownloadedFirmware(unsigned chosenOn) {
    DataBlock& image = link_->downloadedImage;
    FirmwareConsent consent = consentNow(ConsentSource::UpdateDialog, ConsentImage::of(image));
    consent.connection = chosenOn;
    uploadImage(image, std::move(consent));
}

void EscSession::uploadImage(DataBlock& image, std::optional<FirmwareConsent> consent) {
    const ImageSource source =
        &image == &link_->downloadedImage ? ImageSource::Database : ImageSource::LocalFile;
    FlashPlan plan;
    plan.image = &image;
    plan.rule.kind = FirmwareRule::Kind::DeviceModel;
    plan.consent = std::move(consent);
    plan.backUp = connection_.deviceReady && !connection_.settingsBlocked && !demo_;
    plan.prepare = [block = &image](TorvikLinkCore& link, FirmwareRule&) {
        block->code = CmdWriteFirmware;
        link.setBlocksTotal(block->count);
    };
    (void)submitFlash(std::move(plan), false, [this, source](FlashJob& job) {
        return recordLoaded(job, source,
                            source == ImageSource::Database ? downloadLoaded_ : fileLoaded_);
    });
}

bool EscSession::submitFlash(FlashPlan plan, bool automatic,
                             std::function<std::string(FlashJob&)> record) {
    if (firmwareJobQueued()) {
        view_.appendStatusLog(u"A firmware update is already waiting; nothing else was started.");
        return false;
    }
    if (!admitted(Request::WriteFirmware)) {
        if (automatic)
            updateDropped();
        return false;
    }
    plan.device = identity_;
    plan.adapter = link_->adapterName();
    plan.modelName = utf16ToUtf8(connection_.modelName);
    plan.backupFolder = backupFolder();
    auto job = std::make_unique<FlashJob>(std::move(plan));
    // The flash journal records the write before its first block.
    job->beforeWrite = std::move(record);
    job->onBackedUp = [this](FlashJob& flash) {
        backupBeforeWrite_ = TakenBackup{flash.backup()->path, flash.backup()->file};
        view_.appendStatusLog(u"Settings backed up to " + widen(flash.backup()->path.string()) +
                              u".");
    };
    job->onBackupFailed = [this](FlashJob&, const std::string& reason) {
        view_.appendStatusLog(u"Settings backup failed: " + widen(reason) + u".");
        owe(SessionBox::BackupFailed, widen(reason));
    };
    job->onWriteStarted = [this, automatic](FlashJob& flash) {
        using C = UiCommand;
        const DataBlock& image = *flash.plan().image;
        // The second stage owed went out under the first stage's completion: it is used up.
        if (flash.plan().consent && flash.plan().consent->source == ConsentSource::FirstStage)
            pendingSecondStage_.reset();
        if (flash.plan().rule.kind == FirmwareRule::Kind::Rewrite) {
            view_.postUiCommand(C::DisableFirmwareButton);
            return;
        }
        view_.postUiCommand(C::StartProgress, intptr_t{image.count} - 1);
        view_.postUiCommand(C::DisableFirmwareButton);
        if (automatic)
            return;
        enableSetup(false);
        view_.postUiCommand(C::DisableSave);
        view_.setDataLogMenuEnabled(false);
    };
    job->onEnd = [this, automatic](LinkJob& ended, JobEnd end, const std::string& reason) {
        flashEnded(static_cast<FlashJob&>(ended), end, reason, automatic);
    };
    submit(std::move(job));
    return true;
}

void EscSession::flashEnded(FlashJob& job, JobEnd end, const std::string& reason, bool automatic) {
    journalWriteEnded(job, end);
    const std::optional<EmbeddedWrite> written = std::exchange(connection_.embeddedWrite, {});
    const bool firstStage = std::exchange(connection_.firstStage, false);
    const bool rewrite = job.plan().rule.kind == FirmwareRule::Kind::Rewrite;
    if (end == JobEnd::Done) {
        if (rewrite)
            return;  // the 0x81 write it repeats left what follows
        // What the ESC restarts into, until it is back and checked. The backup taken before the
        // update (the first stage's, for a second stage) is offered after the check.
        WrittenImage after;
        after.connection = serial_;
        if (job.backup())
            after.backup = TakenBackup{job.backup()->path, job.backup()->file};
        else if (backupBeforeWrite_)
            after.backup = backupBeforeWrite_;  // a resumed write's, from its journal entry
        else if (written_)
            after.backup = written_->backup;  // a second stage's: the first stage's backup
        if (automatic && written) {
            after.embedded = *written;
            after.accepted = connection_.updateAccepted;
            // The answer to the notice covers the one 0x88 write the next identification may
            // ask for.
            if (after.accepted && job.plan().consent &&
                job.plan().consent->source == ConsentSource::UpdateNotice)
                after.rewrite = job.plan().consent;
            // A first stage leaves the ESC owed its second; any other image ends what was owed.
            if (firstStage)
                pendingSecondStage_ = pendingAfter(*written, identity_.featureLevel);
            else
                pendingSecondStage_.reset();
        }
        // A cut-off first stage written again: the second stage follows, as after an accepted
        // update.
        const bool resumedFirst = resumedFirstStage_.has_value();
        if (resumedFirst) {
            after.embedded = resumedFirstStage_->firstStage;
            pendingSecondStage_ = *resumedFirstStage_;
        }
        resumedFirstStage_.reset();
        written_ = std::move(after);
        backupBeforeWrite_.reset();
        // The Parts' secondStage flag at the end of the write: set by a first stage, still set
        // for a second stage.
        const bool secondStageFlag = firstStage || resumedFirst || connection_.secondStage;
        firmwareCompleted(secondStageFlag, connection_.updateAccepted || resumedFirst);
        return;
    }
    resumedFirstStage_.reset();
    // A failed or interrupted write leaves the settings as they were (the file stays for
    // Restore Backup), and a first stage that did not complete leaves no second stage.
    backupBeforeWrite_.reset();
    switch (end) {
        case JobEnd::LinkLost:
            if (job.phase() != FlashJob::Phase::Writing)
                view_.appendStatusLog(
                    u"The ESC went away before its settings were backed up; no firmware was "
                    u"written.");
            // The next identification asks again.
            if (automatic)
                connection_.updateAccepted = false;
            break;
        case JobEnd::Cancelled:
            if (job.phase() == FlashJob::Phase::Writing)
                view_.appendStatusLog(u"No firmware was written: " + widen(reason) + u".");
            else
                view_.appendStatusLog(u"Firmware update cancelled; nothing was written.");
            // Nothing was written: the ESC is left as if the update had been declined, and the
            // next identification offers the update again.
            if (automatic)
                updateDropped();
            break;
        default:
            break;
    }
}

}  // namespace torvik
