#pragma once

// Restoring a settings file by row and value, for an ESC whose settings layout is not the file's
// (a firmware update added, dropped or moved rows, or brought another model code of the same
// line). Rows match by label, the same page first; values match by their text in the ESC's value
// grid. Plain C++; shared by the panel and torvik-cli.
//
// The flow: decideRestore() says whether the file goes back byte-exact, by row or not at all.
// For ByRow, planRowRestore() gives the block to write and what happens to every row; show the
// plan, write plan.block with file.writeCode() once the user agrees, read the blocks back and
// compare them with plan.block.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_identity.h"
#include "settings/model/settings_file.h"

namespace torvik::settings {

// The name the panel gives an ESC it knows nothing about; it names no product.
inline constexpr std::string_view kNewModelName = "New Model";

enum class RestoreMode {
    ByteExact,  // the same model code and layout: the file's block as it is
    ByRow,      // the same product with another layout or model code: planRowRestore
    Refused,    // another product, or nothing to match rows with
};

struct RestoreDecision {
    RestoreMode mode = RestoreMode::Refused;
    // ByRow: why the byte-exact restore does not apply; Refused: why no restore does. One line.
    std::string reason;
};

// Whether the model a file was read from and the connected one are the same product: the same
// model code, two codes of one Zentra model, or else the same name (a name the panel makes up
// for an unknown model never counts).
[[nodiscard]] bool sameProduct(const SettingsSource& file, uint8_t modelCode,
                               std::string_view modelName);

// How `file` can go back to the connected ESC. `deviceModelName` is the panel's name for it
// (empty: the name defaultModelName gives); the blocks are the ESC's as read.
[[nodiscard]] RestoreDecision decideRestore(const SettingsFile& file, const DeviceIdentity& device,
                                            std::string_view deviceModelName,
                                            std::span<const uint8_t> currentBlock,
                                            std::span<const uint8_t> attribTable);

enum class RowFate {
    Carried,    // the ESC's row gets the value with the file's text
    ValueGone,  // the ESC's row has no value with that text: its own value stays
    NoText,     // the file's row has no value text to match: the ESC's value stays
    NotOnEsc,   // no row of the ESC has the file row's label
    Ambiguous,  // several rows share the label and their pages do not tell which one is meant
    NoProfile,  // the file's profile is not restored (see ProfileFate)
    EscOnly,    // no row of the file has the ESC row's label: left as it is
};

struct RowRestore {
    RowFate fate = RowFate::Carried;
    std::string label;  // UTF-8
    // Page titles in the file's and in the ESC's layout; none for a row on no page or without
    // a row on that side.
    std::optional<std::string> filePage;
    std::optional<std::string> escPage;
    std::optional<uint8_t> fileParam;  // parameter index in the file's layout
    std::optional<uint8_t> escParam;   // and in the ESC's
    // The file's value (none for EscOnly), the ESC's value before the write and after it (none
    // without an ESC row). Texts as the pages show them, UTF-8.
    std::optional<uint8_t> oldRaw;
    std::string oldText;
    std::optional<uint8_t> currentRaw;
    std::string currentText;
    std::optional<uint8_t> newRaw;
    std::string newText;

    // Carried to another page than the file had it on.
    [[nodiscard]] bool moved() const { return fate == RowFate::Carried && filePage != escPage; }
    // The write changes this row's byte.
    [[nodiscard]] bool changes() const { return newRaw != currentRaw; }
    // A row of the file whose value does not reach the ESC.
    [[nodiscard]] bool notCarried() const {
        return fate != RowFate::Carried && fate != RowFate::EscOnly;
    }
};

enum class ProfileFate {
    Restored,   // matched by index
    NotOnEsc,   // the ESC has no profile with the file profile's index
    Repeated,   // the file lists this index again; only its first entry is restored
    NotInFile,  // the ESC's profile is not in the file: left as it is
};

struct ProfileRestore {
    unsigned index = 0;  // 0-based slot
    ProfileFate fate = ProfileFate::Restored;
    std::string fileName;  // the profile list's text in the file (empty for NotInFile)
    std::string escName;   // and on the ESC (empty for NotOnEsc)
    // The file's rows in its order, then the ESC's rows the file does not have. Empty for
    // NotInFile.
    std::vector<RowRestore> rows;
};

struct RowRestorePlan {
    // The ESC's block with the carried values and the file's active profile; every other byte
    // as the ESC has it.
    std::vector<uint8_t> block;
    std::vector<ProfileRestore> profiles;  // the file's in its order, then the ESC's others
    uint8_t currentActiveProfile = 0;
    uint8_t newActiveProfile = 0;  // the file's, when the ESC has that profile

    [[nodiscard]] size_t carried() const;
    [[nodiscard]] size_t notCarried() const;
    [[nodiscard]] size_t escOnly() const;
    // Every row of the file reaches the ESC.
    [[nodiscard]] bool complete() const { return notCarried() == 0; }
};

// The plan for writing `file` to an ESC with these blocks (as read). Profiles match by index.
// Reads only inside the given buffers and the file, whatever they hold; ESC rows are the
// attribute table's first row per parameter inside a profile, as in settings files.
[[nodiscard]] RowRestorePlan planRowRestore(const SettingsFile& file,
                                            std::span<const uint8_t> currentBlock,
                                            std::span<const uint8_t> attribTable);

// Which rows formatRowRestorePlan lists.
enum class PlanRows : uint8_t {
    All,
    // The rows the write changes, the file's rows not carried over and the ESC's rows the file
    // does not have; a line counts the others.
    WhatMatters,
};

// The plan as text lines, one per row with the ESC's value before and after the write ("  Drag
// Brake: 0% -> 25% (carried over; moved from Brake Settings to Throttle Settings)"), and a last
// line with the counts.
[[nodiscard]] std::string formatRowRestorePlan(const RowRestorePlan& plan,
                                               PlanRows rows = PlanRows::All);
// One line for the status log: how many rows were carried over and which were not.
[[nodiscard]] std::string summarizeRowRestore(const RowRestorePlan& plan);

// Two settings files of one product in different layouts (another model code, or a firmware
// update that moved rows), compared row by row: per profile slot, rows paired by label as
// planRowRestore pairs them, values compared by their texts.
struct RowDifference {
    std::string label;  // UTF-8
    // Each file's page and value text; no text for a row the file has not (or not paired).
    std::optional<std::string> olderPage;
    std::optional<std::string> newerPage;
    std::optional<std::string> olderText;
    std::optional<std::string> newerText;
    // A row of the newer file left unpaired because several rows of its label are in the older.
    bool ambiguous = false;
    [[nodiscard]] bool paired() const { return olderText && newerText; }
    [[nodiscard]] bool moved() const { return paired() && olderPage != newerPage; }
};

struct ProfileDifference {
    unsigned index = 0;  // 0-based slot
    // The profile list's texts; none for a slot the file does not have.
    std::optional<std::string> olderName;
    std::optional<std::string> newerName;
    std::vector<RowDifference> rows;  // only the rows that differ
};

struct FileRowDiff {
    std::vector<ProfileDifference> profiles;  // only the slots that differ, in slot order
    size_t same = 0;                          // paired rows with the same text on the same page
    size_t differ = 0;                        // paired rows with another text or page
    size_t onlyOlder = 0;  // rows of the older file not paired (slots it alone has included)
    size_t onlyNewer = 0;
};

[[nodiscard]] FileRowDiff diffFilesByRow(const SettingsFile& older, const SettingsFile& newer);
// The differences as text lines ("  Drag Brake: 0% -> 25% (moved from Brake Settings to Throttle
// Settings)", "  Quick Boot: On (only in a.tvsettings)") under their profiles, and a last line
// with the counts; the files are named as given.
[[nodiscard]] std::string formatFileRowDiff(const FileRowDiff& diff, std::string_view olderName,
                                            std::string_view newerName);

}  // namespace torvik::settings
