/*
 * Resolves the program's data and state folders from an XDG variable, falling back to HOME. It
 * also renders a path with the home prefix shortened to "~".
 */
#include "platform/app_folders.h"

#include <cstdlib>

namespace torvik {

namespace {

constexpr const char* kProgramFolder = "torvik-panel";

std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // Only values that begin with '/' count, so an empty or relative value is treated as unset.
    if (value == nullptr || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> baseFolder(const char* variable, const char* fallback) {
    if (const auto base = absoluteFromEnv(variable))
        return *base / kProgramFolder;
    if (const auto home = absoluteFromEnv("HOME"))
        return *home / fallback / kProgramFolder;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> appDataFolder() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> appStateFolder() {
    return baseFolder("XDG_STATE_HOME", ".local/state");
}

std::string homeRelativeText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    const auto home = absoluteFromEnv("HOME");
    if (!home)
        return text;
    std::string prefix = home->string();
    // A trailing slash is trimmed unless HOME is just "/". With HOME=/home/a/, "/home/a/x" becomes
    // "~/x". "/home/ab" does not match, since a '/' must follow the prefix, and HOME itself stays
    // unchanged.
    if (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
        text[prefix.size()] == '/')
        text = "~" + text.substr(prefix.size());
    return text;
}

}  // namespace torvik
