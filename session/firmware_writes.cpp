// The firmware writes: the automatic update, its 0x88 rewrite, a local file and a downloaded
// image; each a flash job (backup, check, write) under the answer that allowed it, and what its
// end leaves behind until the ESC is back.
#include "session/firmware_writes.h"

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "link/torvik_link_core.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"
#include "settings/model/backup_store.h"

namespace torvik {

namespace {

std::u16string widen(const std::string& text) {
    return utf8ToUtf16(text);
}

}  // namespace

FirmwareWrites::FirmwareWrites(Host& host, TorvikLinkCore& link)
    : host_(host),
      link_(link),
      record_(
          "torvik-panel",
          [this](const std::string& notice) { host_.appendStatusLog(utf8ToUtf16(notice)); },
          [this](const std::string& error) {
              host_.appendStatusLog(u"Flash journal: " + utf8ToUtf16(error) + u".");
          }) {}

// ---- the images ----------------------------------------------------------------------------

DataBlock& FirmwareWrites::image(ImageSource source) {
    switch (source) {
        case ImageSource::Embedded:
            return embeddedImage_;
        case ImageSource::Database:
            return downloadedImage_;
        case ImageSource::LocalFile:
            break;
    }
    return fileImage_;
}

const DataBlock& FirmwareWrites::image(ImageSource source) const {
    return const_cast<FirmwareWrites*>(this)->image(source);
}

UpgradeFileResult FirmwareWrites::loadFirmwareFile(const std::string& path) {
    std::vector<uint8_t> container;
    const UpgradeFileResult result = loadUpgradeFile(link_, path, fileImage_, &container);
    if (result == UpgradeFileResult::Loaded)
        imageLoaded(ImageSource::LocalFile, path, std::move(container));
    else if (fileImage_.data.empty())
        imageLoaded(ImageSource::LocalFile, {}, {});
    return result;
}

void FirmwareWrites::clearFirmwareFile() {
    fileImage_ = DataBlock{};
    imageLoaded(ImageSource::LocalFile, {}, {});
}

bool FirmwareWrites::downloadArrived(const HttpResponse& response, std::string url,
                                     unsigned chosenOn) {
    const DownloadCheck check =
        takeDownloadedImage(link_, response, host_.identity().modelCode, downloadedImage_);
    if (!check.ok) {
        imageLoaded(ImageSource::Database, {}, {});
        host_.appendStatusLog(check.logLine);
        return false;
    }
    const auto* body = reinterpret_cast<const uint8_t*>(response.body.data());
    imageLoaded(ImageSource::Database, std::move(url),
                std::vector<uint8_t>(body, body + response.body.size()));
    writeDownloadedFirmware(chosenOn);
    return true;
}

// ---- the writes ----------------------------------------------------------------------------

void FirmwareWrites::automaticUpdate() {
    ConnectionUpdate& connection = host_.connectionUpdate();
    // The answer this write goes out under: OK in the update notice on this connection, or the
    // first stage this ESC completed, for its second stage only.
    std::optional<FirmwareConsent> consent = std::exchange(connection.consent, std::nullopt);
    const bool secondStage = connection.secondStage;
    if (!consent && secondStage && pendingSecondStage_)
        consent = host_.consentNow(ConsentSource::FirstStage,
                                   ConsentImage::embedded(pendingSecondStage_->secondImageId));
    if (!consent) {
        host_.appendStatusLog(
            u"No firmware was written: the update was not agreed to on this connection.");
        host_.updateDropped();
        return;
    }
    FlashPlan plan;
    plan.image = &embeddedImage_;
    plan.consent = std::move(consent);
    // The second stage restores nothing the first stage's backup lacks; an ESC without readable
    // settings (recovery mode, an adapter) has none to back up.
    plan.backUp = !secondStage && host_.settingsReadable();
    plan.prepare = [this](TorvikLinkCore& link, FirmwareRule& rule) {
        ConnectionUpdate& now = host_.connectionUpdate();
        const DeviceIdentity& identity = host_.identity();
        const bool second = now.secondStage;
        rule = {FirmwareRule::Kind::EmbeddedRow, second, nullptr};
        const EmbeddedChoice choice =
            chooseEmbeddedFirmware(identity.modelCode, identity.featureLevel, second);
        (void)LoadEmbeddedImage(link, choice.imageId, embeddedImage_);
        embeddedImage_.code = CmdWriteFirmware;
        link.setBlocksTotal(embeddedImage_.count);
        now.embeddedWrite = EmbeddedWrite{choice.imageId, identity.modelCode,
                                          imageModelCode(embeddedImage_), link.adapterName()};
        now.firstStage = choice.setsSecondStage;
    };
    (void)submitFlash(std::move(plan), true, [this](FlashJob& job) -> std::string {
        const ConnectionUpdate& now = host_.connectionUpdate();
        if (!now.embeddedWrite)
            return "no embedded image is chosen";
        FlashImage image;
        image.source = ImageSource::Embedded;
        image.embeddedId = now.embeddedWrite->imageId;
        return recordWrite(job, std::move(image), embeddedFirmware(image.embeddedId));
    });
}

void FirmwareWrites::rewriteImage(Rewrite rewrite) {
    FlashPlan plan;
    plan.image = &embeddedImage_;
    plan.rule.kind = FirmwareRule::Kind::Rewrite;
    plan.written = rewrite.written;
    // The answer the 0x81 write went out under covers this one write too, on this connection.
    rewrite.consent.connection = host_.connection();
    plan.consent = std::move(rewrite.consent);
    plan.prepare = [this, id = rewrite.written.imageId](TorvikLinkCore& link, FirmwareRule&) {
        // The image it took, from the catalogue: never whatever the block holds now.
        if (!LoadEmbeddedImage(link, id, embeddedImage_))
            embeddedImage_ = DataBlock{};
        embeddedImage_.code = CmdWriteFirmwareAlt;
        link.setBlocksTotal(1);
    };
    (void)submitFlash(std::move(plan), false);
}

void FirmwareWrites::writeFirmwareFile(unsigned chosenOn) {
    // Only a loaded file of the connected model is ever written.
    if (fileImage_.data.empty())
        return;
    if (imageModelCode(fileImage_) != host_.identity().modelCode) {
        host_.appendStatusLog(
            u"The selected firmware file is for another ESC model; nothing was written to the "
            u"ESC.");
        return;
    }
    FirmwareConsent consent =
        host_.consentNow(ConsentSource::UpdateDialog, ConsentImage::of(fileImage_));
    consent.connection = chosenOn;
    uploadImage(ImageSource::LocalFile, std::move(consent));
}

void FirmwareWrites::writeDownloadedFirmware(unsigned chosenOn) {
    FirmwareConsent consent =
        host_.consentNow(ConsentSource::UpdateDialog, ConsentImage::of(downloadedImage_));
    consent.connection = chosenOn;
    uploadImage(ImageSource::Database, std::move(consent));
}

void FirmwareWrites::uploadImage(ImageSource source, std::optional<FirmwareConsent> consent) {
    DataBlock& block = image(source);
    FlashPlan plan;
    plan.image = &block;
    plan.rule.kind = FirmwareRule::Kind::DeviceModel;
    plan.consent = std::move(consent);
    plan.backUp = host_.settingsReadable();
    plan.prepare = [block = &block](TorvikLinkCore& link, FirmwareRule&) {
        block->code = CmdWriteFirmware;
        link.setBlocksTotal(block->count);
    };
    (void)submitFlash(std::move(plan), false, [this, source](FlashJob& job) {
        return recordLoaded(job, source,
                            source == ImageSource::Database ? downloadLoaded_ : fileLoaded_);
    });
}

bool FirmwareWrites::submitFlash(FlashPlan plan, bool automatic,
                                 std::function<std::string(FlashJob&)> record) {
    if (host_.firmwareJobQueued()) {
        host_.appendStatusLog(u"A firmware update is already waiting; nothing else was started.");
        return false;
    }
    if (!host_.firmwareAdmitted()) {
        if (automatic)
            host_.updateDropped();
        return false;
    }
    plan.device = host_.identity();
    plan.adapter = link_.adapterName();
    plan.modelName = utf16ToUtf8(host_.modelName());
    plan.backupFolder = backupFolder();
    auto job = std::make_unique<FlashJob>(std::move(plan));
    // The flash journal records the write before its first block.
    job->beforeWrite = std::move(record);
    job->onBackedUp = [this](FlashJob& flash) {
        backupBeforeWrite_ = TakenBackup{flash.backup()->path, flash.backup()->file};
        host_.appendStatusLog(u"Settings backed up to " + widen(flash.backup()->path.string()) +
                              u".");
    };
    job->onBackupFailed = [this](FlashJob&, const std::string& reason) {
        host_.appendStatusLog(u"Settings backup failed: " + widen(reason) + u".");
        host_.owe(SessionBox::BackupFailed, widen(reason));
    };
    job->onWriteStarted = [this, automatic](FlashJob& flash) {
        // The second stage owed went out under the first stage's completion: it is used up.
        if (flash.plan().consent && flash.plan().consent->source == ConsentSource::FirstStage)
            pendingSecondStage_.reset();
        host_.firmwareWriteStarted(flash, automatic);
    };
    job->onEnd = [this, automatic](LinkJob& ended, JobEnd end, const std::string& reason) {
        flashEnded(static_cast<FlashJob&>(ended), end, reason, automatic);
    };
    host_.submitFirmwareJob(std::move(job));
    return true;
}

void FirmwareWrites::flashEnded(FlashJob& job, JobEnd end, const std::string& reason,
                                bool automatic) {
    ConnectionUpdate& connection = host_.connectionUpdate();
    journalWriteEnded(job, end);
    const std::optional<EmbeddedWrite> written = std::exchange(connection.embeddedWrite, {});
    const bool firstStage = std::exchange(connection.firstStage, false);
    const bool rewrite = job.plan().rule.kind == FirmwareRule::Kind::Rewrite;
    if (end == JobEnd::Done) {
        if (rewrite)
            return;  // the 0x81 write it repeats left what follows
        // What the ESC restarts into, until it is back and checked. The backup taken before the
        // update (the first stage's, for a second stage) is offered after the check.
        WrittenImage after;
        after.connection = host_.connection();
        if (job.backup())
            after.backup = TakenBackup{job.backup()->path, job.backup()->file};
        else if (backupBeforeWrite_)
            after.backup = backupBeforeWrite_;  // a resumed write's, from its journal entry
        else if (written_)
            after.backup = written_->backup;  // a second stage's: the first stage's backup
        if (automatic && written) {
            after.embedded = *written;
            after.accepted = connection.updateAccepted;
            // The answer to the notice covers the one 0x88 write the next identification may
            // ask for.
            if (after.accepted && job.plan().consent &&
                job.plan().consent->source == ConsentSource::UpdateNotice)
                after.rewrite = job.plan().consent;
            // A first stage leaves the ESC owed its second; any other image ends what was owed.
            if (firstStage)
                pendingSecondStage_ = pendingAfter(*written, host_.identity().featureLevel);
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
        // The secondStage flag at the end of the write: set by a first stage, still set for a
        // second stage.
        const bool secondStageFlag = firstStage || resumedFirst || connection.secondStage;
        firmwareCompleted(secondStageFlag, connection.updateAccepted || resumedFirst);
        return;
    }
    resumedFirstStage_.reset();
    // A failed or interrupted write leaves the settings as they were (the file stays for
    // Restore Backup), and a first stage that did not complete leaves no second stage.
    backupBeforeWrite_.reset();
    switch (end) {
        case JobEnd::LinkLost:
            if (job.phase() != FlashJob::Phase::Writing)
                host_.appendStatusLog(
                    u"The ESC went away before its settings were backed up; no firmware was "
                    u"written.");
            // The next identification asks again.
            if (automatic)
                connection.updateAccepted = false;
            break;
        case JobEnd::Cancelled:
            if (job.phase() == FlashJob::Phase::Writing)
                host_.appendStatusLog(u"No firmware was written: " + widen(reason) + u".");
            else
                host_.appendStatusLog(u"Firmware update cancelled; nothing was written.");
            // Nothing was written: the ESC is left as if the update had been declined, and the
            // next identification offers the update again.
            if (automatic)
                host_.updateDropped();
            break;
        default:
            break;
    }
}

void FirmwareWrites::firmwareCompleted(bool secondStage, bool accepted) {
    const FirmwareCompletion done =
        firmwareWriteCompleted(secondStage, accepted, host_.identity().featureLevel);
    if (done.clearSecondStage)
        host_.connectionUpdate().secondStage = false;
    host_.move(StateInput::FirmwareWritten);
    // The ESC restarts into the image and is identified on the connection that follows.
    written_->restart.writeCompleted(done.upgradeInProgress);
    if (done.completionBox) {
        // The level test follows the answer, on this connection only.
        written_->levelTestAfterBox = done.upgradeInProgress;
        host_.owe(SessionBox::UpdateCompleted, {});
        return;
    }
    if (done.upgradeInProgress)
        levelTest();
}

void FirmwareWrites::levelTest() {
    // The device restarts into its new firmware; the window waits without polling.
    if (written_)
        written_->upgradeInProgress = true;
    if (PortBase* port = link_.activePort())
        port->setPolling(false);
}

// ---- after a write -------------------------------------------------------------------------

void FirmwareWrites::escRestarted() {
    if (written_)
        written_->restart.announced();
}

bool FirmwareWrites::restartAwaited() const {
    return written_ && written_->restart.identified() == RestartWait::Verdict::Waiting;
}

bool FirmwareWrites::restartedSinceWrite() const {
    return !written_ || written_->restart.identified() == RestartWait::Verdict::Back;
}

bool FirmwareWrites::upgradeInProgress() const {
    return written_ && written_->upgradeInProgress;
}

bool FirmwareWrites::acceptedUpdateWritten() const {
    return written_ && written_->accepted;
}

void FirmwareWrites::identified() {
    if (written_)
        written_->upgradeInProgress = false;
}

UpdateFlags FirmwareWrites::carriedOver(const DeviceIdentity& identity,
                                        const std::string& adapter) {
    UpdateFlags carried{false, false, embeddedImagesUsable()};
    if (pendingSecondStage_) {
        if (continuesSecondStage(*pendingSecondStage_, identity, adapter)) {
            carried.secondStage = true;
        } else {
            // Identified as usual from here: notice, backup, write.
            host_.appendStatusLog(
                u"The second stage of the firmware update is not written: the connected ESC is "
                u"not the one that took the first stage.");
            pendingSecondStage_.reset();
        }
    }
    if (written_ && written_->accepted) {
        if (written_->embedded && isSameEsc(*written_->embedded, identity, adapter)) {
            carried.updateAccepted = true;
        } else {
            written_->accepted = false;
            written_->rewrite.reset();
        }
    }
    return carried;
}

std::optional<FirmwareWrites::Rewrite> FirmwareWrites::takeRewrite() {
    if (!written_)
        return std::nullopt;
    written_->accepted = false;
    std::optional<FirmwareConsent> consent = std::exchange(written_->rewrite, std::nullopt);
    if (!consent || !written_->embedded)
        return std::nullopt;
    return Rewrite{*written_->embedded, std::move(*consent)};
}

void FirmwareWrites::completionAnswered() {
    if (written_ && std::exchange(written_->levelTestAfterBox, false) &&
        written_->connection == host_.connection())
        levelTest();
}

// ---- the backups and settings --------------------------------------------------------------

std::optional<TakenBackup> FirmwareWrites::takeRestoreOffer() {
    return std::exchange(restoreOffer_, std::nullopt);
}

std::optional<std::filesystem::path> FirmwareWrites::lastBackup() const {
    if (backupBeforeWrite_)
        return backupBeforeWrite_->path;
    if (restoreOffer_)
        return restoreOffer_->path;
    return std::nullopt;
}

bool FirmwareWrites::embeddedImagesUsable() const {
    return !embeddedFirmwareIsStandIn() || standInAllowed_;
}

std::optional<std::filesystem::path> FirmwareWrites::backupFolder() const {
    if (backupFolder_)
        return backupFolder_;
    return settings::BackupStore::defaultFolder();
}

}  // namespace torvik
