// The flash journal of the session's firmware writes: each write recorded before its first block,
// with its progress and its end; the check of what the ESC runs once it is identified again; and
// the offer to write an image again whose write was cut off.
#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "firmware/model/flash_check.h"
#include "platform/utf8_text.h"
#include "session/esc_session.h"
#include "session/flash_followup.h"
#include "settings/model/settings_file.h"

namespace torvik {

namespace {

constexpr const char* kProgram = "torvik-panel";

std::u16string widen(const std::string& text) {
    return utf8ToUtf16(text);
}

std::u16string number(unsigned value) {
    return widen(std::to_string(value));
}

}  // namespace

std::optional<std::filesystem::path> EscSession::journalFolder() const {
    if (journalFolder_)
        return journalFolder_;
    return FlashJournal::defaultFolder();
}

std::optional<FlashJournal> EscSession::journal(std::string& why) {
    const std::optional<std::filesystem::path> folder = journalFolder();
    if (!folder) {
        why = "no folder for the flash journal (XDG_STATE_HOME and HOME are unset or not absolute)";
        return std::nullopt;
    }
    return FlashJournal(*folder, kProgram);
}

void EscSession::journalNotices(FlashJournal& journal) {
    for (const std::string& notice : journal.takeNotices())
        view_.appendStatusLog(widen(notice));
}

void EscSession::journalError(const std::string& error) {
    // Reported once for each write; the write goes on.
    if (error.empty() || std::exchange(journalFailed_, true))
        return;
    view_.appendStatusLog(u"Flash journal: " + widen(error) + u".");
}

void EscSession::imageLoaded(ImageSource source, std::string origin,
                             std::vector<uint8_t> container) {
    std::optional<LoadedImage>& slot =
        source == ImageSource::Database ? downloadLoaded_ : fileLoaded_;
    slot.reset();
    if (!container.empty())
        slot = LoadedImage{std::move(origin), std::move(container)};
}

std::string EscSession::recordLoaded(const FlashJob& job, ImageSource source,
                                     const std::optional<LoadedImage>& loaded) {
    // The journal keeps the very container whose image goes out.
    const DataBlock& block = *job.plan().image;
    DataBlock check;
    if (!loaded || link_->loadImage(loaded->container, check) == 0 || check.data != block.data ||
        check.info != block.info || check.count != block.count)
        return "the flash journal cannot keep the image: its file is not known";
    FlashImage image;
    image.source = source;
    image.origin = loaded->origin;
    return recordWrite(job, std::move(image), loaded->container);
}

std::string EscSession::recordWrite(const FlashJob& job, FlashImage image,
                                    std::span<const uint8_t> container) {
    journalFailed_ = false;
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal)
        return why;
    const DataBlock& block = *job.plan().image;
    FlashEntry entry;
    entry.port = flashPortKey(link_->adapterName());
    entry.esc = connection_.reported;
    image.identity = ImageIdentity::FromBlock(block);
    image.blocks = block.count;
    entry.image = std::move(image);
    entry.blocksTotal = block.count;
    if (job.backup())
        entry.backup = job.backup()->path.string();
    const std::vector<FlashEntry> before = journal->entries(why);
    journalNotices(*journal);
    if (!why.empty())
        return "the flash journal cannot be read: " + why;
    if (!journal->begin(entry, container, why)) {
        journalNotices(*journal);
        return "the flash journal cannot be written: " + why;
    }
    // Unfinished writes to this ESC end: it takes another image now.
    for (const FlashEntry& e : before) {
        if (decideJournalEntry(e, entry.esc, entry.port).action == JournalAction::None)
            continue;
        std::string error;
        if (journal->close(e.id, FlashState::Failed,
                           "closed: another image was written to this ESC", error))
            view_.appendStatusLog(u"The unfinished write of " + flashImageName(e.image) +
                                  u" is closed: another image is written now.");
        else
            journalError(error);
    }
    writing_ = std::move(entry);
    writingResumed_ = false;
    return {};
}

void EscSession::journalProgress(intptr_t blocksLeft) {
    // The link reports the blocks left as each block starts: those before it went through.
    if (!writing_ || blocksLeft < 0)
        return;
    const unsigned total = writing_->blocksTotal;
    const unsigned done = total - std::min(static_cast<unsigned>(blocksLeft), total);
    if (done == writing_->blocksDone)
        return;
    writing_->blocksDone = done;
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal || !journal->progress(writing_->id, done, why))
        journalError(why);
}

void EscSession::journalWriteEnded(const FlashJob& job, JobEnd end) {
    if (!writing_)
        return;
    const FlashEntry entry = *std::exchange(writing_, std::nullopt);
    const bool resumed = std::exchange(writingResumed_, false);
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal) {
        journalError(why);
        return;
    }
    if (end == JobEnd::Done) {
        const bool recorded = journal->update(
            entry.id,
            [](FlashEntry& e) {
                e.state = FlashState::Written;
                e.blocksDone = e.blocksTotal;
            },
            why);
        journalError(recorded ? "" : why);
        // A resumed write's backup is the one taken before the write that was cut off.
        if (resumed && !job.backup() && !entry.backup.empty()) {
            const settings::ParseResult backup = settings::loadSettingsFile(entry.backup);
            if (backup.file)
                backupBeforeWrite_ = TakenBackup{entry.backup, *backup.file};
            else
                view_.appendStatusLog(u"The settings backup " + widen(entry.backup) +
                                      u" cannot be offered for restore: " + widen(backup.error) +
                                      u".");
        }
        return;
    }
    if (end != JobEnd::LinkLost && entry.blocksDone == 0) {
        // The ESC refused the write before it took a block: there is nothing to finish.
        journalError(
            journal->close(entry.id, FlashState::Failed, "the ESC did not take the firmware", why)
                ? ""
                : why);
        return;
    }
    view_.appendStatusLog(u"The firmware write stopped after " + number(entry.blocksDone) +
                          u" of " + number(entry.blocksTotal) +
                          u" blocks. Once the ESC is back (in recovery mode too), the panel "
                          u"offers to write the same image again.");
}

void EscSession::followJournal() {
    connection_.resumable.reset();
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal) {
        writeChecked(true);
        return;
    }
    const std::vector<FlashEntry> entries = journal->entries(why);
    journalNotices(*journal);
    if (!why.empty()) {
        view_.appendStatusLog(u"Flash journal: " + widen(why) + u".");
        writeChecked(true);
        return;
    }
    const JournalFollowUp next =
        journalFollowUp(entries, connection_.reported, flashPortKey(link_->adapterName()));
    bool failed = false;
    for (const FlashEntry& entry : next.checks) {
        const FirmwareCheck check =
            checkFlashedFirmware(connection_.reported, entry.image.identity, entry.esc);
        view_.appendStatusLog(check.line);
        std::string error;
        if (!journal->close(entry.id, check.passed ? FlashState::Checked : FlashState::Failed,
                            utf16ToUtf8(check.line), error))
            view_.appendStatusLog(u"Flash journal: " + widen(error) + u".");
        if (!check.passed) {
            failed = true;
            owe(SessionBox::FirmwareCheckFailed, check.line);
        }
    }
    if (!next.resume.empty())
        connection_.resumable = next.resume.front();
    writeChecked(!failed);
}

void EscSession::writeChecked(bool passed) {
    // The ESC is back from the write and runs what was written (or the check failed): the
    // backup taken before the update is offered now, unless a second stage is still owed.
    if (!written_ || !written_->restarted || pendingSecondStage_)
        return;
    if (passed && written_->backup)
        restoreOffer_ = std::move(written_->backup);
    written_.reset();
}

void EscSession::offerResume() {
    if (!connection_.resumable)
        return;
    // An image for another model went out only on torvik-cli's --force: a stored order is no
    // answer, and the panel never writes another model's image.
    const FlashImage& image = connection_.resumable->image;
    if (image.source != ImageSource::Embedded &&
        image.identity.modelCode != connection_.reported.modelCode &&
        connection_.reported.modelCode != kRecoveryModelCode) {
        view_.appendStatusLog(u"The unfinished write of " + flashImageName(image) +
                              u" was for another ESC model; the panel does not write it. "
                              u"torvik-cli flash --resume --force finishes it.");
        connection_.resumable.reset();
        return;
    }
    const std::u16string text = resumeOfferText(*connection_.resumable);
    view_.appendStatusLog(text);
    connection_.resumeAsked = true;
    owe(SessionBox::ResumeFlash, text);
}

void EscSession::resumeWrite(FlashEntry entry) {
    const auto refuse = [this](const std::string& why) {
        view_.appendStatusLog(u"No firmware was written: " + widen(why) + u".");
    };
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal)
        return refuse(why);
    // The entry as the journal holds it now: another program may have ended it meanwhile.
    const std::vector<FlashEntry> entries = journal->entries(why);
    journalNotices(*journal);
    const auto now = std::find_if(entries.begin(), entries.end(),
                                  [&](const FlashEntry& e) { return e.id == entry.id; });
    if (now == entries.end())
        return refuse(why.empty() ? "the unfinished write is no longer in the flash journal" : why);
    entry = *now;
    const JournalDecision decision =
        decideJournalEntry(entry, connection_.reported, flashPortKey(link_->adapterName()));
    if (decision.action != JournalAction::Resume)
        return refuse(decision.reason.empty() ? "the unfinished write has been checked meanwhile"
                                              : utf16ToUtf8(decision.reason));
    if (entry.image.source == ImageSource::Embedded && !embeddedImagesUsable())
        return refuse("this build carries stand-in firmware images, which never go to a real ESC");
    std::optional<std::vector<uint8_t>> container = journal->image(entry, why);
    if (!container)
        return refuse(why);

    DataBlock* block = &link_->fileImage;
    if (entry.image.source == ImageSource::Embedded)
        block = &link_->embeddedImage;
    else if (entry.image.source == ImageSource::Database)
        block = &link_->downloadedImage;
    DataBlock named;
    if (link_->loadImage(*container, named) == 0)
        return refuse("the flash journal's copy of the image does not load");
    FlashPlan plan;
    plan.image = block;
    plan.rule = resumeRule(entry, connection_.reported);
    // The Yes just given, for this image on this connection.
    plan.consent = consentNow(ConsentSource::ResumeAnswer, ConsentImage::of(named));
    if (entry.image.source == ImageSource::Embedded && isStageOneImage(entry.image.embeddedId)) {
        // A cut-off first stage: once it is written, the second stage follows as after an
        // accepted update.
        const EmbeddedWrite first{entry.image.embeddedId, entry.esc.modelCode,
                                  entry.image.identity.modelCode, link_->adapterName()};
        resumedFirstStage_ = pendingAfter(first, kTwoStageFeatureLevel);
    }
    // The settings of a half-written ESC do not read: the entry's backup stands.
    plan.backUp = false;
    plan.prepare = [block, container = std::move(*container), entry](TorvikLinkCore& link,
                                                                     FirmwareRule&) {
        // Only the image as it was written before; anything else leaves no image to write.
        if (link.loadImage(container, *block) == 0 ||
            ImageIdentity::FromBlock(*block) != entry.image.identity ||
            block->count != entry.blocksTotal) {
            *block = DataBlock{};
            return;
        }
        block->code = CmdWriteFirmware;
        link.setBlocksTotal(block->count);
    };
    view_.appendStatusLog(u"Writing " + flashImageName(entry.image) + u" again.");
    (void)submitFlash(std::move(plan), false, [this, entry](FlashJob&) -> std::string {
        journalFailed_ = false;
        std::string error;
        std::optional<FlashJournal> journal = this->journal(error);
        const bool recorded = journal && journal->resumed(entry.id, error);
        if (!recorded)
            return "the flash journal cannot be written: " + error;
        writing_ = entry;
        writing_->blocksDone = 0;
        writingResumed_ = true;
        return {};
    });
}

}  // namespace torvik
