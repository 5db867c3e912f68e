#pragma once

// The flash journal's side of a firmware write, shared by the panel's session and torvik-cli:
// the write recorded before its first block (closing the unfinished writes of the same ESC it
// supersedes), its progress and its end, the check of what the ESC runs once it is back, and an
// unfinished write taken up again with the image the journal kept.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "firmware/model/flash_check.h"
#include "firmware/model/flash_journal.h"
#include "link/data_block.h"

namespace torvik {

class TorvikLinkCore;

class FlashRecord {
  public:
    // One line for the user: a journal set aside, or a journal that cannot be written (the
    // latter once for each write; the write goes on).
    using Say = std::function<void(const std::string&)>;

    // `program` names the writer in the journal's entries.
    FlashRecord(std::string program, Say notice, Say error);

    // The journal's folder: FlashJournal::defaultFolder() unless set. None: no folder for the
    // journal (every step says so).
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    [[nodiscard]] std::optional<std::filesystem::path> folder() const;

    // Every entry, oldest first; empty with `why` set when the journal cannot be read.
    [[nodiscard]] std::vector<FlashEntry> entries(std::string& why);
    [[nodiscard]] std::filesystem::path file() const;

    // Records `entry` before its first block (its id and times filled in). The open entries of
    // the same ESC through the same port end, each added to `superseded`. A reason when it
    // cannot be recorded: nothing may be written then.
    [[nodiscard]] std::string begin(FlashEntry& entry, std::span<const uint8_t> container,
                                    std::vector<FlashEntry>& superseded);
    // An unfinished entry is written again: one more attempt, no block done. A reason when it
    // cannot be recorded.
    [[nodiscard]] std::string resume(const FlashEntry& entry);

    // The write being recorded, from begin() or resume() to its end.
    [[nodiscard]] const FlashEntry* current() const { return current_ ? &*current_ : nullptr; }
    // The recorded write takes an entry's image again.
    [[nodiscard]] bool resumed() const { return resumed_; }
    // The blocks the ESC has taken so far.
    void progress(unsigned blocksDone);
    // The whole image went through: the entry waits for its check. Returns the entry.
    std::optional<FlashEntry> written();
    // The write stopped; the ESC refused it before its first block (`refusedAtOnce`): the
    // entry closes, there is nothing to finish. Returns the entry.
    std::optional<FlashEntry> stopped(bool refusedAtOnce);

    // What the ESC reports once it is back, checked against the entry, which closes.
    FirmwareCheck check(const FlashEntry& entry, const DeviceIdentity& reported);

    // The image of an unfinished write, loaded into `block` for the link: the journal's copy,
    // with the identity and block count it was written with. None (and why) when it is gone,
    // does not load as written, or is a stand-in embedded image that may not go out.
    [[nodiscard]] std::optional<std::vector<uint8_t>> resumeImage(const FlashEntry& entry,
                                                                  bool embeddedUsable,
                                                                  TorvikLinkCore& link,
                                                                  DataBlock& block,
                                                                  std::string& why);

  private:
    [[nodiscard]] std::optional<FlashJournal> journal(std::string& why);
    void reportNotices(FlashJournal& journal);
    void reportError(const std::string& error);

    std::optional<std::filesystem::path> folder_;
    std::string program_;
    Say notice_;
    Say error_;
    std::optional<FlashEntry> current_;
    bool resumed_ = false;
    bool errorSaid_ = false;
};

// Why nothing is recorded without a journal folder.
inline constexpr const char* kNoJournalFolder =
    "no folder for the flash journal (XDG_STATE_HOME and HOME are unset or not absolute)";

}  // namespace torvik
