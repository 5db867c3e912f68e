#pragma once

// Backups of the parameter block taken before every firmware write: one settings file each in
// $XDG_DATA_HOME/torvik-panel/backups/ (~/.local/share/... without it), the newest 10 per model
// code kept.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/model/settings_file.h"

namespace torvik::settings {

struct BackupEntry {
    std::filesystem::path path;
    SettingsSource source;
    std::string savedAt;
};

class BackupStore {
  public:
    static constexpr size_t kKeepPerModel = 10;
    // A temporary of a backup's name left this long by an interrupted write is removed.
    static constexpr std::chrono::hours kStaleTemporaryAge{24};

    explicit BackupStore(std::filesystem::path folder);
    // From XDG_DATA_HOME, else HOME; none when neither gives an absolute path.
    [[nodiscard]] static std::optional<std::filesystem::path> defaultFolder();
    // defaultFolder() for people: the home folder shown as "~", or why there is none.
    [[nodiscard]] static std::string defaultFolderText();

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    // Saves a backup (the folder is created with mode 0700; an existing one must pass
    // checkFolder), file name from the model code, model name, version and savedAt, made safe for
    // a file name; then removes the oldest of that model code beyond kKeepPerModel and stale
    // temporaries. The path written, or none with `error` set.
    std::optional<std::filesystem::path> save(const SettingsFile& file, std::string& error);

    // Empty when the folder is one to keep backups in: a folder of this user that no one else
    // may write to. Else why not, in one line.
    [[nodiscard]] std::string checkFolder() const;

    // Every readable backup, newest first (by savedAt, then name); files that do not parse are
    // left out, and nothing is listed from a folder that fails checkFolder.
    [[nodiscard]] std::vector<BackupEntry> list() const;
    [[nodiscard]] std::vector<BackupEntry> list(uint8_t modelCode) const;

  private:
    std::filesystem::path folder_;
};

// The current time in UTC as savedAt writes it.
[[nodiscard]] std::string utcTimestampNow();

}  // namespace torvik::settings
