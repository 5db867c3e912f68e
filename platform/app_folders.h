#pragma once

// The folders the programs keep their files in, after the XDG base directory rules: a relative
// XDG_*_HOME is invalid and ignored, as if it were unset; HOME then gives the default.

#include <filesystem>
#include <optional>
#include <string>

namespace torvik {

// $XDG_DATA_HOME/torvik-panel, else ~/.local/share/torvik-panel; none without either.
[[nodiscard]] std::optional<std::filesystem::path> appDataFolder();
// $XDG_STATE_HOME/torvik-panel, else ~/.local/state/torvik-panel; none without either.
[[nodiscard]] std::optional<std::filesystem::path> appStateFolder();
// `folder` as a person reads it: the home folder as "~".
[[nodiscard]] std::string homeRelativeText(const std::filesystem::path& folder);

}  // namespace torvik
