// The flash journal of the panel's firmware writes: each write recorded before its first block,
// with its progress and its end; the check of what the ESC runs once it is identified again; and
// the offer to write an image again whose write was cut off.
#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "firmware/model/flash_check.h"
#include "link/torvik_link_core.h"
#include "platform/utf8_text.h"
#include "session/firmware_writes.h"
#include "session/flash_followup.h"
#include "settings/model/settings_file.h"

namespace torvik {

namespace {

std::u16string widen(const std::string& text) {
    return utf8ToUtf16(text);
}

std::u16string number(unsigned value) {
    return widen(std::to_string(value));
}

}  // namespace

std::optional<std::filesystem::path> FirmwareWrites::journalFolder() const {
    return record_.folder();
}

void FirmwareWrites::imageLoaded(ImageSource source, std::string origin,
                                 std::vector<uint8_t> container) {
    std::optional<LoadedImage>& slot =
        source == ImageSource::Database ? downloadLoaded_ : fileLoaded_;
    slot.reset();
    if (!container.empty())
        slot = LoadedImage{std::move(origin), std::move(container)};
}

std::string FirmwareWrites::recordLoaded(const FlashJob& job, ImageSource source,
                                         const std::optional<LoadedImage>& loaded) {
    // The journal keeps the very container whose image goes out.
    const DataBlock& block = *job.plan().image;
    DataBlock check;
    if (!loaded || link_.loadImage(loaded->container, check) == 0 || check.data != block.data ||
        check.info != block.info || check.count != block.count)
        return "the flash journal cannot keep the image: its file is not known";
    FlashImage image;
    image.source = source;
    image.origin = loaded->origin;
    return recordWrite(job, std::move(image), loaded->container);
}

std::string FirmwareWrites::recordWrite(const FlashJob& job, FlashImage image,
                                        std::span<const uint8_t> container) {
    const DataBlock& block = *job.plan().image;
    FlashEntry entry;
    entry.port = flashPortKey(link_.adapterName());
    entry.esc = host_.reportedIdentity();
    image.identity = ImageIdentity::FromBlock(block);
    image.blocks = block.count;
    entry.image = std::move(image);
    entry.blocksTotal = block.count;
    if (job.backup())
        entry.backup = job.backup()->path.string();
    std::vector<FlashEntry> superseded;
    if (std::string why = record_.begin(entry, container, superseded); !why.empty())
        return why;
    for (const FlashEntry& e : superseded)
        host_.appendStatusLog(u"The unfinished write of " + flashImageName(e.image) +
                              u" is closed: another image is written now.");
    return {};
}

void FirmwareWrites::journalProgress(intptr_t blocksLeft) {
    // The link reports the blocks left as each block starts: those before it went through.
    const FlashEntry* writing = record_.current();
    if (!writing || blocksLeft < 0)
        return;
    const unsigned total = writing->blocksTotal;
    record_.progress(total - std::min(static_cast<unsigned>(blocksLeft), total));
}

void FirmwareWrites::journalWriteEnded(const FlashJob& job, JobEnd end) {
    const bool resumed = record_.resumed();
    if (end == JobEnd::Done) {
        const std::optional<FlashEntry> entry = record_.written();
        // A resumed write's backup is the one taken before the write that was cut off.
        if (entry && resumed && !job.backup() && !entry->backup.empty()) {
            const settings::ParseResult backup = settings::loadSettingsFile(entry->backup);
            if (backup.file)
                backupBeforeWrite_ = TakenBackup{entry->backup, *backup.file};
            else
                host_.appendStatusLog(u"The settings backup " + widen(entry->backup) +
                                      u" cannot be offered for restore: " + widen(backup.error) +
                                      u".");
        }
        return;
    }
    // The ESC refused the write before it took a block: there is nothing to finish.
    const std::optional<FlashEntry> entry = record_.stopped(end != JobEnd::LinkLost);
    if (!entry || entry->state == FlashState::Failed)
        return;
    host_.appendStatusLog(u"The firmware write stopped after " + number(entry->blocksDone) +
                          u" of " + number(entry->blocksTotal) +
                          u" blocks. Once the ESC is back (in recovery mode too), the panel "
                          u"offers to write the same image again.");
}

void FirmwareWrites::followJournal() {
    ConnectionUpdate& connection = host_.connectionUpdate();
    connection.resumable.reset();
    std::string why;
    const std::vector<FlashEntry> entries = record_.entries(why);
    if (!why.empty()) {
        if (why != kNoJournalFolder)
            host_.appendStatusLog(u"Flash journal: " + widen(why) + u".");
        writeChecked(true);
        return;
    }
    const JournalFollowUp next =
        journalFollowUp(entries, host_.reportedIdentity(), flashPortKey(link_.adapterName()));
    bool failed = false;
    for (const FlashEntry& entry : next.checks) {
        const FirmwareCheck check = record_.check(entry, host_.reportedIdentity());
        host_.appendStatusLog(check.line);
        if (!check.passed) {
            failed = true;
            host_.owe(SessionBox::FirmwareCheckFailed, check.line);
        }
    }
    if (!next.resume.empty())
        connection.resumable = next.resume.front();
    writeChecked(!failed);
}

void FirmwareWrites::writeChecked(bool passed) {
    // The ESC is back from the write and runs what was written (or the check failed): the
    // backup taken before the update is offered now, unless a second stage is still owed.
    if (!written_ || written_->restart.identified() != RestartWait::Verdict::Back ||
        pendingSecondStage_)
        return;
    if (passed && written_->backup)
        restoreOffer_ = std::move(written_->backup);
    written_.reset();
}

void FirmwareWrites::offerResume() {
    ConnectionUpdate& connection = host_.connectionUpdate();
    if (!connection.resumable)
        return;
    // An image for another model went out only on torvik-cli's --force: a stored order is no
    // answer, and the panel never writes another model's image.
    const FlashImage& image = connection.resumable->image;
    if (image.source != ImageSource::Embedded &&
        image.identity.modelCode != host_.reportedIdentity().modelCode &&
        host_.reportedIdentity().modelCode != kRecoveryModelCode) {
        host_.appendStatusLog(u"The unfinished write of " + flashImageName(image) +
                              u" was for another ESC model; the panel does not write it. "
                              u"torvik-cli flash --resume --force finishes it.");
        connection.resumable.reset();
        return;
    }
    const std::u16string text = resumeOfferText(*connection.resumable);
    host_.appendStatusLog(text);
    connection.resumeAsked = true;
    host_.owe(SessionBox::ResumeFlash, text);
}

void FirmwareWrites::resumeAnswered(bool yes) {
    ConnectionUpdate& connection = host_.connectionUpdate();
    connection.resumeAsked = false;
    std::optional<FlashEntry> entry = std::exchange(connection.resumable, std::nullopt);
    if (!entry)
        return;
    if (yes)
        resumeWrite(std::move(*entry));
    else
        host_.appendStatusLog(
            u"The unfinished firmware update stays in the flash journal; it is offered again "
            u"when this ESC is connected.");
}

void FirmwareWrites::resumeWrite(FlashEntry entry) {
    const auto refuse = [this](const std::string& why) {
        host_.appendStatusLog(u"No firmware was written: " + widen(why) + u".");
    };
    // The entry as the journal holds it now: another program may have ended it meanwhile.
    std::string why;
    const std::vector<FlashEntry> entries = record_.entries(why);
    const auto now = std::find_if(entries.begin(), entries.end(),
                                  [&](const FlashEntry& e) { return e.id == entry.id; });
    if (now == entries.end())
        return refuse(why.empty() ? "the unfinished write is no longer in the flash journal" : why);
    entry = *now;
    const JournalDecision decision =
        decideJournalEntry(entry, host_.reportedIdentity(), flashPortKey(link_.adapterName()));
    if (decision.action != JournalAction::Resume)
        return refuse(decision.reason.empty() ? "the unfinished write has been checked meanwhile"
                                              : utf16ToUtf8(decision.reason));
    DataBlock named;
    std::optional<std::vector<uint8_t>> container =
        record_.resumeImage(entry, embeddedImagesUsable(), link_, named, why);
    if (!container)
        return refuse(why);

    DataBlock* block = &image(entry.image.source);
    FlashPlan plan;
    plan.image = block;
    plan.rule = resumeRule(entry, host_.reportedIdentity());
    // The Yes just given, for this image on this connection.
    plan.consent = host_.consentNow(ConsentSource::ResumeAnswer, ConsentImage::of(named));
    if (entry.image.source == ImageSource::Embedded && isStageOneImage(entry.image.embeddedId)) {
        // A cut-off first stage: once it is written, the second stage follows as after an
        // accepted update.
        const EmbeddedWrite first{entry.image.embeddedId, entry.esc.modelCode,
                                  entry.image.identity.modelCode, link_.adapterName()};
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
    host_.appendStatusLog(u"Writing " + flashImageName(entry.image) + u" again.");
    (void)submitFlash(std::move(plan), false,
                      [this, entry](FlashJob&) { return record_.resume(entry); });
}

}  // namespace torvik
