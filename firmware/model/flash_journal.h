#pragma once

// The flash journal: every firmware write, how far it got and how it ended, kept in
// $XDG_STATE_HOME/torvik-panel/ (~/.local/state/torvik-panel/ without it) so that the next run of
// the panel or of torvik-cli can check what the ESC runs, or write an image again that was cut
// off. Entries are recorded before the first block goes out.
//
// The journal is one JSON file, replaced atomically on every change, so readers need no lock;
// changes hold an advisory lock on a file beside it, so two programs never lose each other's
// entries. Images other than embedded ones are copied beside it (images/<sha256>.fwu) while an
// entry needs them. A file that does not read as a journal is renamed aside and reported, never
// trusted and never deleted.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/data_block.h"
#include "link/device_identity.h"

namespace torvik {

// The identity an image's container header gives: model code, version letter and number.
struct ImageIdentity {
    uint8_t modelCode = 0;
    uint8_t versionLetter = 0;
    uint8_t versionNumber = 0;

    bool operator==(const ImageIdentity&) const = default;
    // From a loaded image block's info words.
    [[nodiscard]] static ImageIdentity FromBlock(const DataBlock& image);
};

enum class ImageSource { Embedded, Database, LocalFile };

// Writing: blocks are going out, or the write stopped before its end. Written: every block was
// accepted and the check waits for the ESC. Checked and Failed close the entry.
enum class FlashState { Writing, Written, Checked, Failed };

struct FlashImage {
    ImageSource source = ImageSource::LocalFile;
    std::string origin;       // the file's path or the download's address; empty when embedded
    uint16_t embeddedId = 0;  // embedded images only
    std::string sha256;       // of the whole container, lower-case hex
    ImageIdentity identity;
    uint16_t blocks = 0;
    // Written to another model's ESC on the user's explicit order (torvik-cli --force).
    bool forced = false;
};

struct FlashEntry {
    std::string id;
    std::string program;    // the program that wrote it
    std::string startedAt;  // UTC, e.g. 2026-12-16T17:59:25Z
    std::string updatedAt;
    std::string port;    // flashPortKey()
    DeviceIdentity esc;  // what the ESC reported before the write
    FlashImage image;
    std::string backup;  // the settings backup taken before the write; empty when none
    FlashState state = FlashState::Writing;
    unsigned blocksDone = 0;
    unsigned blocksTotal = 0;
    unsigned attempts = 1;  // the first write and every resumed one
    std::string note;       // how a closed entry ended

    [[nodiscard]] bool open() const {
        return state == FlashState::Writing || state == FlashState::Written;
    }
};

// Where an ESC was reached, from the link's adapter name ("tcp:HOST:PORT", or "usb:" and the
// adapter's sysfs path): the USB path loses its HID device part, which changes on every plug-in,
// so that the same USB socket gives the same key.
[[nodiscard]] std::string flashPortKey(std::string_view adapterName);

// Lower-case hex SHA-256 of `bytes`.
[[nodiscard]] std::string sha256Hex(std::span<const uint8_t> bytes);

// The journal's text and back. A text that is not a journal of this format, or any entry out of
// its ranges, gives none with `error` set: nothing of it is trusted.
[[nodiscard]] std::optional<std::vector<FlashEntry>> parseFlashJournal(std::string_view text,
                                                                       std::string& error);
[[nodiscard]] std::string serializeFlashJournal(const std::vector<FlashEntry>& entries);

[[nodiscard]] std::string_view flashStateName(FlashState state);

class FlashJournal {
  public:
    static constexpr const char* kFileName = "flash-journal.json";
    static constexpr const char* kLockName = "flash-journal.lock";
    static constexpr const char* kImageFolder = "images";
    // Closed entries kept besides the open ones, newest first.
    static constexpr size_t kKeepClosed = 20;
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // `program` names the writer in its entries ("torvik-cli", "torvik-panel").
    FlashJournal(std::filesystem::path folder, std::string program);
    // From XDG_STATE_HOME, else HOME; none when neither gives an absolute path.
    [[nodiscard]] static std::optional<std::filesystem::path> defaultFolder();

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    // Why the folder is not used: it belongs to another user or others may write to it (see
    // checkPrivateFolder). Empty when it is fine or does not exist yet. Nothing is read from or
    // written to a folder that fails it.
    [[nodiscard]] std::string checkFolder() const;
    [[nodiscard]] std::filesystem::path file() const { return folder_ / kFileName; }

    // Every entry, oldest first; none (and no error) without a journal. A journal that cannot be
    // trusted is set aside (see takeNotices()) and reads as empty; a folder that fails
    // checkFolder() is an error.
    [[nodiscard]] std::vector<FlashEntry> entries(std::string& error);

    // Records a write about to start: `entry` in state Writing, with its id, program and times
    // filled in here and a copy of `container` unless the image is embedded. False with `error`
    // set when nothing was recorded.
    [[nodiscard]] bool begin(FlashEntry& entry, std::span<const uint8_t> container,
                             std::string& error);
    // Applies `change` to the entry with this id and records it (updatedAt set). False with
    // `error` set when there is no such entry or the journal cannot be written.
    [[nodiscard]] bool update(const std::string& id, const std::function<void(FlashEntry&)>& change,
                              std::string& error);
    // The usual changes.
    [[nodiscard]] bool progress(const std::string& id, unsigned blocksDone, std::string& error);
    [[nodiscard]] bool written(const std::string& id, std::string& error);
    // A cut-off write starts again: writing, no block done, one more attempt.
    [[nodiscard]] bool resumed(const std::string& id, std::string& error);
    [[nodiscard]] bool close(const std::string& id, FlashState state, const std::string& note,
                             std::string& error);

    // The container an entry wrote: the journal's copy, or the embedded image; either must still
    // have the recorded SHA-256.
    [[nodiscard]] std::optional<std::vector<uint8_t>> image(const FlashEntry& entry,
                                                            std::string& error) const;

    // One line for each journal set aside since the last call.
    [[nodiscard]] std::vector<std::string> takeNotices();

  private:
    class Lock;
    // Reads the journal; sets a journal that cannot be trusted aside while `lock` is held.
    std::optional<std::vector<FlashEntry>> read(bool locked, std::string& error);
    [[nodiscard]] std::string setAside(const std::string& reason);
    // Runs `change` on the entries under the lock and stores them; false with `error` set when
    // the journal cannot be read or written or `change` refuses.
    [[nodiscard]] bool modify(
        const std::function<bool(std::vector<FlashEntry>&, std::string&)>& change,
        std::string& error);
    [[nodiscard]] std::string store(std::vector<FlashEntry>& entries);
    void removeUnusedImages(const std::vector<FlashEntry>& entries);

    std::filesystem::path folder_;
    std::string program_;
    std::vector<std::string> notices_;
};

}  // namespace torvik
