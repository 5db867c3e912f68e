/*
 * Compares settings files without a device, formats where a file came from, and lists stored
 * backups. compareFiles matches profiles by slot and rows by parameter index, reads the stored
 * bytes from each file's block, and sets a single flag for any difference no row accounts for.
 * diffSettingsFiles loads both files and tries compareFiles first. If the model or layout differs
 * but both files are of one product and carry profiles, it falls back to a comparison by row.
 * listBackups reads a BackupStore and prints one tab-separated line per entry, optionally only for
 * one model code.
 */
#include "tools/cli_settings.h"

#include <array>
#include <cstdio>
#include <ostream>
#include <unordered_map>

#include "link/device_identity.h"
#include "pages/model/param_block.h"
#include "platform/utf8_text.h"
#include "settings/model/backup_store.h"
#include "settings/model/row_restore.h"

namespace torvik::cli {

namespace {

std::string versionText(const settings::SettingsSource& source) {
    // An identity holding only the version letter and number is enough to reuse its shortVersion
    // formatting. The UTF-16 result is then turned into UTF-8.
    DeviceIdentity id;
    id.versionLetter = source.versionLetter;
    id.versionNumber = source.versionNumber;
    return utf16ToUtf8(id.shortVersion());
}

std::string layoutText(const settings::SettingsFile& file) {
    const ParamBlock block(file.block);
    return std::to_string(file.block.size()) + " bytes, " + std::to_string(block.profileCount()) +
           " profiles of " + std::to_string(block.profileSize()) + " bytes";
}

// The first row of a profile for each parameter index, so that rows are matched in one pass.
using RowIndex = std::array<const settings::RowValue*, 256>;

RowIndex indexRows(const settings::ProfileValues& profile) {
    // Zero-initialised, so every slot starts as nullptr. When a parameter index appears more than
    // once, only its first row is kept.
    RowIndex index{};
    for (const settings::RowValue& row : profile.rows)
        if (index[row.paramIndex] == nullptr)
            index[row.paramIndex] = &row;
    return index;
}

}  // namespace

std::string describeSource(const settings::SettingsSource& source) {
    return oneLineText(source.modelName + " (" + hexByte(source.modelCode) + ") " +
                       versionText(source));
}

FileComparison compareFiles(const settings::SettingsFile& older,
                            const settings::SettingsFile& newer) {
    FileComparison result;
    // The model code is checked before the layout, so files of two models always report the model
    // difference.
    if (older.source.modelCode != newer.source.modelCode) {
        result.error = "the files are of different models: " + describeSource(older.source) +
                       " and " + describeSource(newer.source);
        return result;
    }
    const ParamBlock a(older.block);
    const ParamBlock b(newer.block);
    // The block size, profile count and profile size must all agree before any byte is compared.
    if (older.block.size() != newer.block.size() || a.profileCount() != b.profileCount() ||
        a.profileSize() != b.profileSize()) {
        result.error = "the files' blocks differ in layout: " + layoutText(older) + " and " +
                       layoutText(newer);
        return result;
    }

    // Bytes that a row of both files accounts for; a difference anywhere else is reported as
    // such, since the files carry no attribute table to name it.
    std::vector<bool> covered(newer.block.size(), false);
    settings::Comparison comparison;
    // The older file's profiles by slot (the last of a slot given twice), each with its rows by
    // parameter index: time linear in the rows of both files.
    std::unordered_map<unsigned, const settings::ProfileValues*> olderBySlot;
    // When a slot appears twice, the later profile replaces the earlier one in the map.
    for (const settings::ProfileValues& p : older.profiles)
        olderBySlot[p.index] = &p;
    // A row index is built only the first time an older profile is matched (try_emplace), and is
    // then reused.
    std::unordered_map<const settings::ProfileValues*, RowIndex> olderRows;
    for (const settings::ProfileValues& profile : newer.profiles) {
        const auto before = olderBySlot.find(profile.index);
        const auto position = b.profilePosition(profile.index);
        // A newer profile whose slot has no position in the block is skipped, together with all of
        // its rows.
        if (!position)
            continue;
        const RowIndex* rows = nullptr;
        if (before != olderBySlot.end()) {
            auto [it, made] = olderRows.try_emplace(before->second);
            if (made)
                it->second = indexRows(*before->second);
            rows = &it->second;
        }
        settings::ProfileChanges changes{profile.index, profile.name, {}};
        for (const settings::RowValue& row : profile.rows) {
            const settings::RowValue* old = rows ? (*rows)[row.paramIndex] : nullptr;
            // The byte position is the profile's start plus the parameter index: a profile at 64
            // with parameter 5 is byte 69.
            const size_t at = *position + row.paramIndex;
            // Rows missing from the older profile, or falling outside the profile or the block,
            // are neither compared nor marked covered. Their byte differences therefore count
            // under otherBytesDiffer.
            if (old == nullptr || row.paramIndex >= b.profileSize() || at >= covered.size())
                continue;
            covered[at] = true;
            const uint8_t oldRaw = older.block[at];
            const uint8_t newRaw = newer.block[at];
            // Only raw bytes decide a change. A row whose texts differ but whose stored byte is
            // equal is not reported.
            if (oldRaw != newRaw)
                changes.rows.push_back(
                    {row.paramIndex, row.label, old->text, row.text, oldRaw, newRaw});
        }
        if (!changes.rows.empty())
            comparison.profiles.push_back(std::move(changes));
    }
    for (size_t i = 0; i < covered.size(); ++i) {
        if (!covered[i] && older.block[i] != newer.block[i])
            comparison.otherBytesDiffer = true;
    }
    result.comparison = std::move(comparison);
    return result;
}

int diffSettingsFiles(const std::string& older, const std::string& newer, std::ostream& out,
                      std::ostream& err) {
    const settings::ParseResult a = settings::loadSettingsFile(older);
    if (!a.file) {
        err << "torvik-cli: " << oneLineText(a.error) << "\n";
        return 1;
    }
    const settings::ParseResult b = settings::loadSettingsFile(newer);
    if (!b.file) {
        err << "torvik-cli: " << oneLineText(b.error) << "\n";
        return 1;
    }
    const FileComparison result = compareFiles(*a.file, *b.file);
    // Files of one product in other layouts (as before and after a firmware update) with rows
    // on both sides compare by row.
    const bool byRow =
        !result.comparison && !a.file->profiles.empty() && !b.file->profiles.empty() &&
        settings::sameProduct(a.file->source, b.file->source.modelCode, b.file->source.modelName);
    if (!result.comparison && !byRow) {
        err << "torvik-cli: cannot compare " << older << " with " << newer << ": "
            << oneLineText(result.error) << "\n";
        return 1;
    }
    out << "--- " << older << " (" << describeSource(a.file->source) << ", saved "
        << a.file->savedAt << ")\n"
        << "+++ " << newer << " (" << describeSource(b.file->source) << ", saved "
        << b.file->savedAt << ")\n";
    if (byRow) {
        // In this branch result.error holds the reason the byte comparison was refused, so it is
        // shown as the cause of comparing by row.
        out << "Compared by row: " << oneLineText(result.error) << ".\n"
            << terminalText(settings::formatFileRowDiff(settings::diffFilesByRow(*a.file, *b.file),
                                                        older, newer));
    } else {
        out << terminalText(settings::formatComparison(*result.comparison));
    }
    return 0;
}

int listBackups(const std::optional<std::filesystem::path>& folder,
                std::optional<uint8_t> modelCode, std::ostream& out, std::ostream& err) {
    if (!folder) {
        err << "torvik-cli: no data folder for backups (XDG_DATA_HOME and HOME are unset or not "
               "absolute)\n";
        return 1;
    }
    const settings::BackupStore store(*folder);
    std::error_code ec;
    // A folder that fails the check counts only when it exists. A missing folder falls through and
    // is reported as having no backups, with status 0.
    if (const std::string why = store.checkFolder();
        !why.empty() && std::filesystem::exists(*folder, ec)) {
        err << "torvik-cli: backups not listed: " << oneLineText(why) << "\n";
        return 1;
    }
    const auto entries = modelCode ? store.list(*modelCode) : store.list();
    // Finding no backups still exits 0; the notice goes to `err`, so `out` stays empty.
    if (entries.empty()) {
        err << "torvik-cli: no backups in " << folder->string() << "\n";
        return 0;
    }
    for (const settings::BackupEntry& entry : entries)
        out << entry.savedAt << '\t' << oneLineText(entry.source.modelName) << " ("
            << hexByte(entry.source.modelCode) << ")\t" << oneLineText(versionText(entry.source))
            << '\t' << oneLineText(entry.path.string()) << '\n';
    return 0;
}

}  // namespace torvik::cli
