/*
 * Keeps the flash journal in step with one firmware write at a time. begin or resume sets
 * current_, progress stores its block count, and written or stopped hand the entry back and clear
 * it; check later closes that entry with the ESC's result. Each step opens a fresh FlashJournal on
 * folder() and program_, so a missing folder fails each step by itself. Journal notices go to
 * notice_, and write errors go to error_ at most once per begin or resume, through errorSaid_.
 */
#include "session/flash_record.h"

#include <algorithm>
#include <utility>

#include "firmware/model/firmware_update.h"
#include "link/torvik_link_core.h"
#include "platform/utf8_text.h"

namespace torvik {

FlashRecord::FlashRecord(std::string program, Say notice, Say error)
    : program_(std::move(program)), notice_(std::move(notice)), error_(std::move(error)) {}

std::optional<std::filesystem::path> FlashRecord::folder() const {
    // A folder given to setFolder wins; otherwise the default, which may itself be none.
    return folder_ ? folder_ : FlashJournal::defaultFolder();
}

std::optional<FlashJournal> FlashRecord::journal(std::string& why) {
    const std::optional<std::filesystem::path> folder = this->folder();
    if (!folder) {
        why = kNoJournalFolder;
        return std::nullopt;
    }
    return FlashJournal(*folder, program_);
}

std::filesystem::path FlashRecord::file() const {
    const std::optional<std::filesystem::path> folder = this->folder();
    // An empty path when there is no folder.
    return folder ? FlashJournal(*folder, program_).file() : std::filesystem::path();
}

void FlashRecord::reportNotices(FlashJournal& journal) {
    for (const std::string& notice : journal.takeNotices())
        if (notice_)
            notice_(notice);
}

void FlashRecord::reportError(const std::string& error) {
    // std::exchange sets errorSaid_ and returns its old value, so only the first non-empty error
    // after begin() or resume() reaches error_. An empty error neither speaks nor uses up that one
    // report.
    if (error.empty() || std::exchange(errorSaid_, true))
        return;
    if (error_)
        error_(error);
}

std::vector<FlashEntry> FlashRecord::entries(std::string& why) {
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal)
        return {};
    std::vector<FlashEntry> entries = journal->entries(why);
    reportNotices(*journal);
    return entries;
}

std::string FlashRecord::begin(FlashEntry& entry, std::span<const uint8_t> container,
                               std::vector<FlashEntry>& superseded) {
    errorSaid_ = false;
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal)
        return why;
    // The entries are read before the new one is recorded, so the loop below never closes the
    // entry just begun. A read failure stops everything before any entry is written.
    const std::vector<FlashEntry> before = journal->entries(why);
    reportNotices(*journal);
    if (!why.empty())
        return "the flash journal cannot be read: " + why;
    if (!journal->begin(entry, container, why)) {
        reportNotices(*journal);
        return "the flash journal cannot be written: " + why;
    }
    // Unfinished writes to this ESC end: it takes another image now.
    for (const FlashEntry& e : before) {
        // Every earlier entry that decideJournalEntry gives an action for, on the new entry's ESC
        // and port, closes as Failed. A close that fails is reported once but does not stop the
        // new write.
        if (decideJournalEntry(e, entry.esc, entry.port).action == JournalAction::None)
            continue;
        std::string error;
        if (journal->close(e.id, FlashState::Failed,
                           "closed: another image was written to this ESC", error))
            superseded.push_back(e);
        else
            reportError(error);
    }
    // entry now carries the id journal->begin filled in, which later progress and close calls use.
    current_ = entry;
    resumed_ = false;
    return {};
}

std::string FlashRecord::resume(const FlashEntry& entry) {
    errorSaid_ = false;
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    // Without a folder, why holds kNoJournalFolder and still gets the "cannot be written" prefix.
    if (!journal || !journal->resumed(entry.id, why)) {
        if (journal)
            reportNotices(*journal);
        return "the flash journal cannot be written: " + why;
    }
    current_ = entry;
    // The new attempt starts from block zero, so later progress counts restart rather than
    // continue.
    current_->blocksDone = 0;
    resumed_ = true;
    return {};
}

void FlashRecord::progress(unsigned blocksDone) {
    // An unchanged count writes nothing: progress(5) twice touches the journal once. Without a
    // current write it is ignored.
    if (!current_ || blocksDone == current_->blocksDone)
        return;
    current_->blocksDone = blocksDone;
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal || !journal->progress(current_->id, blocksDone, why))
        reportError(why);
}

std::optional<FlashEntry> FlashRecord::written() {
    if (!current_)
        return std::nullopt;
    // current_ is cleared before the journal is touched, so a failed journal write still ends the
    // write. The returned entry is marked Written with every block done even then.
    FlashEntry entry = *std::exchange(current_, std::nullopt);
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal || !journal->written(entry.id, why))
        reportError(why);
    entry.state = FlashState::Written;
    entry.blocksDone = entry.blocksTotal;
    return entry;
}

std::optional<FlashEntry> FlashRecord::stopped(bool refusedAtOnce) {
    if (!current_)
        return std::nullopt;
    FlashEntry entry = *std::exchange(current_, std::nullopt);
    // Only a refusal before any block closes the entry. A refusal after 3 blocks, or any other
    // stop, returns the entry unchanged and leaves it open in the journal.
    if (!refusedAtOnce || entry.blocksDone != 0)
        return entry;
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal ||
        !journal->close(entry.id, FlashState::Failed, "the ESC did not take the firmware", why))
        reportError(why);
    entry.state = FlashState::Failed;
    return entry;
}

FirmwareCheck FlashRecord::check(const FlashEntry& entry, const DeviceIdentity& reported) {
    const FirmwareCheck result = checkFlashedFirmware(reported, entry.image.identity, entry.esc);
    std::string why;
    std::optional<FlashJournal> journal = this->journal(why);
    // A passed check closes as Checked, otherwise Failed, with the check's line as the note. This
    // error goes straight to error_, outside the once-only rule of reportError.
    if (!journal ||
        !journal->close(entry.id, result.passed ? FlashState::Checked : FlashState::Failed,
                        utf16ToUtf8(result.line), why))
        if (error_)
            error_(why);
    return result;
}

std::optional<std::vector<uint8_t>> FlashRecord::resumeImage(const FlashEntry& entry,
                                                             bool embeddedUsable,
                                                             TorvikLinkCore& link, DataBlock& block,
                                                             std::string& why) {
    // This refusal comes before the journal is read at all.
    if (entry.image.source == ImageSource::Embedded && !embeddedUsable) {
        why = "this build carries stand-in firmware images, which never go to a real ESC";
        return std::nullopt;
    }
    std::optional<FlashJournal> journal = this->journal(why);
    if (!journal)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> container = journal->image(entry, why);
    if (!container)
        return std::nullopt;
    // Only the image as it was written before.
    if (link.loadImage(*container, block) == 0 ||
        ImageIdentity::FromBlock(block) != entry.image.identity ||
        block.count != entry.blocksTotal || block.count == 0) {
        block = DataBlock{};
        why = "the journal's image does not load as it was written";
        return std::nullopt;
    }
    return container;
}

}  // namespace torvik
