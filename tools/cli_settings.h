#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "settings/model/settings_file.h"

namespace torvik::cli {

// "Zentra GT (0x5A) V2.1": the model and version a settings file was read from.
[[nodiscard]] std::string describeSource(const settings::SettingsSource& source);

// Two settings files compared by the rows they carry (no device needed): the texts are the
// files' own, the stored bytes come from their blocks. Both must be of one model code and block
// layout; otherwise `error` says why.
struct FileComparison {
    std::optional<settings::Comparison> comparison;
    std::string error;
};
[[nodiscard]] FileComparison compareFiles(const settings::SettingsFile& older,
                                          const settings::SettingsFile& newer);

// torvik-cli diff-settings A B: byte by byte where the files share model code and layout, row by
// row where they are of one product in other layouts. Returns the exit status: 0 once compared
// (with or without differences), 1 when a file does not load or the two do not fit together.
int diffSettingsFiles(const std::string& older, const std::string& newer, std::ostream& out,
                      std::ostream& err);

// torvik-cli backups [--model CODE]: one tab-separated line per backup in `folder`, newest first
// (time, model, version, path). Returns the exit status; no folder is a failure.
int listBackups(const std::optional<std::filesystem::path>& folder,
                std::optional<uint8_t> modelCode, std::ostream& out, std::ostream& err);

}  // namespace torvik::cli
