#pragma once

// Settings files (.tvsettings): an ESC's parameter block saved byte-exact with the identity it
// was read from, plus every profile's rows as text for people and for diffs. JSON, UTF-8.
// Plain C++; shared by the panel and torvik-cli.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_identity.h"

namespace torvik::settings {

inline constexpr int kFormatVersion = 1;
inline constexpr std::string_view kFileSuffix = ".tvsettings";
// The "format" field that marks a settings file.
inline constexpr std::string_view kFormatMarker = "torvik-settings";
// Files larger than this are refused before parsing.
inline constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

// What a file says it was read from.
struct SettingsSource {
    uint8_t modelCode = 0;
    std::string modelName;  // as the panel names the model, UTF-8
    uint8_t versionLetter = 0;
    uint8_t versionNumber = 0;  // version times ten
    uint8_t featureLevel = 0;
    uint8_t readCode = 0;  // 0x82 or 0x83: the block goes back with 0xA1 or 0xA2
    bool operator==(const SettingsSource&) const = default;
};

// One row of one profile as the pages show it.
struct RowValue {
    uint8_t paramIndex = 0;
    std::string label;  // UTF-8
    std::string text;   // the value text as shown (UTF-8, ° as U+00B0)
    uint8_t raw = 0;    // the stored byte
    bool operator==(const RowValue&) const = default;
};

struct ProfileValues {
    unsigned index = 0;  // 0-based slot
    std::string name;    // the profile list's text, e.g. "#01_Race"
    std::vector<RowValue> rows;
    bool operator==(const ProfileValues&) const = default;
};

struct SettingsFile {
    int formatVersion = kFormatVersion;
    SettingsSource source;
    std::string savedAt;         // UTC, "2026-12-16T17:59:25Z"
    std::vector<uint8_t> block;  // the whole parameter block, byte-exact
    // Empty when the attribute table was not at hand: the block alone is still restorable.
    std::vector<ProfileValues> profiles;

    // 0xA1 for a block read with 0x82, 0xA2 for 0x83.
    [[nodiscard]] uint8_t writeCode() const;
    bool operator==(const SettingsFile&) const = default;
};

// The file for a block the link has read. `attribTable` may be empty (no row texts then).
[[nodiscard]] SettingsFile makeSettingsFile(const DeviceIdentity& identity, std::string modelName,
                                            uint8_t readCode, std::span<const uint8_t> paramBlock,
                                            std::span<const uint8_t> attribTable,
                                            std::string savedAt);

// Pretty-printed JSON.
[[nodiscard]] std::string serialize(const SettingsFile& file);

// Parses and checks a file on its own: JSON, a known format version (a newer one is refused
// with a message that says so), every field present with its type and range, the block's
// bytes, its header consistent with its length. Never reads outside `text`.
struct ParseResult {
    std::optional<SettingsFile> file;
    std::string error;  // one line for the user when `file` is empty
};
[[nodiscard]] ParseResult parseSettingsFile(std::string_view text);

// Reads and parses a file from disk: a regular file of at most kMaxFileBytes, then
// parseSettingsFile.
[[nodiscard]] ParseResult loadSettingsFile(const std::string& path);
// Writes the file atomically (a temporary beside it, then a rename): never through a symbolic
// link or onto anything but a regular file; a new file's mode comes from the umask, an existing
// file keeps its own. Empty on success, else a one-line error.
[[nodiscard]] std::string saveSettingsFile(const SettingsFile& file, const std::string& path);

// The panel's name for a model code: the demo models' names ("Zentra GT"), else "Model 0xNN".
[[nodiscard]] std::string defaultModelName(uint8_t modelCode);

// Whether a file can be written to the connected device: the same model code, the same block
// length and profile layout, and every row the file names still exists in the device's
// attribute table (when both have rows). Empty on success, else a one-line reason.
[[nodiscard]] std::string checkAgainstDevice(const SettingsFile& file, const DeviceIdentity& device,
                                             std::span<const uint8_t> currentBlock,
                                             std::span<const uint8_t> attribTable);

// Row by row differences between two blocks of the same layout, per profile, with the texts
// the device's attribute table gives them.
struct RowChange {
    uint8_t paramIndex = 0;
    std::string label;
    std::string oldText;
    std::string newText;
    uint8_t oldRaw = 0;
    uint8_t newRaw = 0;
    bool operator==(const RowChange&) const = default;
};
struct ProfileChanges {
    unsigned index = 0;
    std::string name;  // the profile list's text in the new block
    std::vector<RowChange> rows;
    bool operator==(const ProfileChanges&) const = default;
};
struct Comparison {
    std::vector<ProfileChanges> profiles;  // only profiles with changed rows
    // Bytes outside every row differ (profile names, the active profile, reserved bytes).
    bool otherBytesDiffer = false;
    [[nodiscard]] bool empty() const { return profiles.empty() && !otherBytesDiffer; }
};
[[nodiscard]] Comparison compareBlocks(std::span<const uint8_t> oldBlock,
                                       std::span<const uint8_t> newBlock,
                                       std::span<const uint8_t> attribTable);
// The comparison as text lines ("Profile #01_Race", "  Throttle Curve: 50% -> 60%"); "No
// differences." when empty.
[[nodiscard]] std::string formatComparison(const Comparison& comparison);

// `current` with profile `to` replaced by profile `from` of `source` (same layout). None when a
// profile lies outside either block or the layouts differ. Only the profile's S bytes are
// copied: the profile-name table, the active profile and every other byte stay as in `current`.
[[nodiscard]] std::optional<std::vector<uint8_t>> copyProfile(std::span<const uint8_t> current,
                                                              std::span<const uint8_t> source,
                                                              unsigned from, unsigned to);

}  // namespace torvik::settings
