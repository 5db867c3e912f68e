/*
 * Builds settings files from blocks read off an ESC, writes them as JSON, and checks and compares
 * blocks. makeSettingsFile copies the block and, when an attribute table is given, records for
 * each profile every row's label, byte and value text. serialize writes all of this as ordered
 * JSON with the block hex-encoded. checkAgainstDevice gives the reason a byte-exact write does not
 * fit, and compareBlocks with formatComparison lists rows whose bytes changed. Both the file's
 * rows and the compared rows come from profileRows, so they cover the same parameters, and texts
 * from the attribute table are turned into UTF-8 before they are stored.
 */
#include "settings/model/settings_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "demo/demo_tables.h"
#include "pages/model/attrib_table.h"
#include "pages/model/param_block.h"
#include "pages/model/settings_model.h"
#include "pages/model/value_format.h"
#include "platform/ansi_text.h"
#include "platform/file_io.h"
#include "platform/utf8_text.h"

namespace torvik::settings {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Two uppercase hex digits after "0x", so 10 becomes "0x0A".
std::string hexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Every character of a Windows-1252 text lies in the basic plane; a lone surrogate becomes
// U+FFFD so that the result is always valid UTF-8.
std::string toUtf8(std::u16string_view text) {
    std::string out;
    // Each UTF-16 unit yields at least one byte, so this reserve is a lower bound.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // A high surrogate followed by a low one makes one code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // Each code point takes one to four bytes depending on its range. For example, U+00E9
        // becomes 0xC3 0xA9.
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | (c >> 12 & 0x3F)));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string valueText(const ParamItem& item, const AttribTable& table, uint8_t raw) {
    return toUtf8(ValueText(item, table, raw));
}

// The profile list's texts as the pages show them for this block.
std::vector<std::string> profileNames(std::span<const uint8_t> block) {
    // Running the block through a SettingsModel gives the same profile list texts the pages show.
    SettingsModel model;
    model.ParamBlockArrived(block);
    std::vector<std::string> names;
    for (const std::u16string& text : model.profileListTexts())
        names.push_back(toUtf8(text));
    return names;
}

// The rows of the pages, one per parameter index (the first row that shows it), limited to
// the parameters that lie inside a profile of `profileSize` bytes.
std::vector<ParamItem> profileRows(const AttribTable& table, unsigned profileSize) {
    std::vector<ParamItem> rows;
    std::set<uint8_t> seen;
    // BuildItems order is kept. A parameter shown by several rows keeps only its first row, and
    // parameters at or past profileSize are dropped, so each offset stays inside one profile.
    for (ParamItem& item : table.BuildItems())
        if (item.paramIndex < profileSize && seen.insert(item.paramIndex).second)
            rows.push_back(std::move(item));
    return rows;
}

std::string hexEncode(std::span<const uint8_t> bytes) {
    // Lowercase, with the high nibble first, so 0xA5 becomes "a5".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

}  // namespace

uint8_t SettingsFile::writeCode() const {
    // The write command is paired with the read command the block came from. Any read code other
    // than CmdReadParams gives CmdWriteParamsExt.
    return source.readCode == CmdReadParams ? uint8_t(CmdWriteParams) : uint8_t(CmdWriteParamsExt);
}

// A model code with a demo model gets that model's name. Any other code gets the form "Model
// 0x12".
std::string defaultModelName(uint8_t modelCode) {
    if (const auto model = demo::demoModelOfDevice(modelCode))
        return std::string(demo::demoModelInfo(*model).name);
    char text[16];
    std::snprintf(text, sizeof text, "Model 0x%02X", modelCode);
    return text;
}

SettingsFile makeSettingsFile(const DeviceIdentity& identity, std::string modelName,
                              uint8_t readCode, std::span<const uint8_t> paramBlock,
                              std::span<const uint8_t> attribTable, std::string savedAt) {
    SettingsFile file;
    file.source.modelCode = identity.modelCode;
    file.source.modelName = std::move(modelName);
    file.source.versionLetter = identity.versionLetter;
    file.source.versionNumber = identity.versionNumber;
    file.source.featureLevel = identity.featureLevel;
    file.source.readCode = readCode;
    file.savedAt = std::move(savedAt);
    file.block.assign(paramBlock.begin(), paramBlock.end());
    // Without an attribute table, the file holds only the block and its source, and has no
    // profiles or rows.
    if (attribTable.empty())
        return file;

    const AttribTable table(attribTable);
    const ParamBlock block(paramBlock);
    const std::vector<ParamItem> items = profileRows(table, block.profileSize());
    const std::vector<std::string> names = profileNames(paramBlock);
    // Stops at the first slot with no position, so later slots are not recorded.
    for (unsigned p = 0; p < block.profileCount(); ++p) {
        const auto at = block.profilePosition(p);
        if (!at)
            break;
        ProfileValues profile;
        profile.index = p;
        // A slot with no profile list text gets an empty name.
        profile.name = p < names.size() ? names[p] : std::string();
        for (const ParamItem& item : items) {
            RowValue row;
            row.paramIndex = item.paramIndex;
            row.label = toUtf8(AnsiToUtf16(item.name));
            // The byte sits at the profile's position plus the parameter index. profileRows keeps
            // only indices below profileSize.
            row.raw = paramBlock[*at + item.paramIndex];
            row.text = valueText(item, table, row.raw);
            profile.rows.push_back(std::move(row));
        }
        file.profiles.push_back(std::move(profile));
    }
    return file;
}

std::string serialize(const SettingsFile& file) {
    OrderedJson root;
    root["format"] = kFormatMarker;
    root["formatVersion"] = file.formatVersion;
    root["savedAt"] = file.savedAt;
    OrderedJson device;
    device["modelCode"] = file.source.modelCode;
    device["modelName"] = file.source.modelName;
    const uint8_t letter = file.source.versionLetter;
    // A printable ASCII version letter is stored as a one-character string, and any other byte as
    // a number. For example, 'B' becomes "B" and 5 stays 5.
    if (letter >= 0x20 && letter < 0x7F)
        device["versionLetter"] = std::string(1, char(letter));
    else
        device["versionLetter"] = letter;
    device["versionNumber"] = file.source.versionNumber;
    device["featureLevel"] = file.source.featureLevel;
    root["device"] = std::move(device);
    root["readCode"] = file.source.readCode;
    root["blockLength"] = file.block.size();
    root["block"] = hexEncode(file.block);
    OrderedJson profiles = OrderedJson::array();
    for (const ProfileValues& profile : file.profiles) {
        OrderedJson p;
        p["index"] = profile.index;
        p["name"] = profile.name;
        OrderedJson rows = OrderedJson::array();
        for (const RowValue& row : profile.rows) {
            OrderedJson r;
            r["param"] = row.paramIndex;
            r["label"] = row.label;
            r["text"] = row.text;
            r["raw"] = row.raw;
            rows.push_back(std::move(r));
        }
        p["rows"] = std::move(rows);
        profiles.push_back(std::move(p));
    }
    root["profiles"] = std::move(profiles);
    // Texts made by hand may not be valid UTF-8; they are replaced rather than thrown about.
    return root.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

std::string saveSettingsFile(const SettingsFile& file, const std::string& path) {
    return writeFileAtomically(path, serialize(file));
}

// Returns an empty string when a byte-exact write fits. Otherwise it returns the first failing
// check as one reason, checking in order: model code, block length, profile layout, then rows.
std::string checkAgainstDevice(const SettingsFile& file, const DeviceIdentity& device,
                               std::span<const uint8_t> currentBlock,
                               std::span<const uint8_t> attribTable) {
    if (file.source.modelCode != device.modelCode) {
        // A file without a model name is described by defaultModelName of its code.
        const std::string fileModel = file.source.modelName.empty()
                                          ? defaultModelName(file.source.modelCode)
                                          : file.source.modelName;
        return "the file is for " + fileModel + " (model code " + hexByte(file.source.modelCode) +
               "); the connected ESC is " + defaultModelName(device.modelCode) + " (model code " +
               hexByte(device.modelCode) + ")";
    }
    if (file.block.size() != currentBlock.size()) {
        return "the file's settings block is " + std::to_string(file.block.size()) +
               " bytes long; the ESC's is " + std::to_string(currentBlock.size());
    }
    const ParamBlock ours(file.block);
    const ParamBlock theirs(currentBlock);
    if (ours.profileCount() != theirs.profileCount() ||
        ours.profileSize() != theirs.profileSize()) {
        return "the file has " + std::to_string(ours.profileCount()) + " profiles of " +
               std::to_string(ours.profileSize()) + " bytes; the ESC has " +
               std::to_string(theirs.profileCount()) + " profiles of " +
               std::to_string(theirs.profileSize()) + " bytes";
    }
    // Without an attribute table, rows are not checked and a layout match is enough.
    if (attribTable.empty())
        return {};
    const AttribTable table(attribTable);
    // A row passes only if the same parameter index carries the same label on the ESC. A row
    // renamed or moved to another index refuses the file, and the first one found is reported.
    std::set<std::pair<uint8_t, std::string>> present;
    for (const ParamItem& item : table.BuildItems())
        if (item.paramIndex < theirs.profileSize())
            present.emplace(item.paramIndex, toUtf8(AnsiToUtf16(item.name)));
    for (const ProfileValues& profile : file.profiles) {
        for (const RowValue& row : profile.rows) {
            if (!present.contains({row.paramIndex, row.label})) {
                return "the row \"" + row.label + "\" (parameter " +
                       std::to_string(row.paramIndex) + ") does not exist on this ESC";
            }
        }
    }
    return {};
}

Comparison compareBlocks(std::span<const uint8_t> oldBlock, std::span<const uint8_t> newBlock,
                         std::span<const uint8_t> attribTable) {
    Comparison comparison;
    // The profile layout and names come from the new block, so slots are those of the new block.
    const ParamBlock layout(newBlock);
    const AttribTable table(attribTable);
    const std::vector<ParamItem> items =
        attribTable.empty() ? std::vector<ParamItem>{} : profileRows(table, layout.profileSize());
    const std::vector<std::string> names = profileNames(newBlock);

    // Every byte a listed row stands for; any other difference is reported on its own.
    std::vector<bool> covered(newBlock.size(), false);
    for (unsigned p = 0; p < layout.profileCount(); ++p) {
        const auto at = layout.profilePosition(p);
        if (!at)
            break;
        ProfileChanges changes;
        changes.index = p;
        changes.name = p < names.size() ? names[p] : std::string();
        for (const ParamItem& item : items) {
            const size_t pos = *at + item.paramIndex;
            // Offsets past the old block's end are skipped and left uncovered. A length difference
            // already sets the flag below.
            if (pos >= oldBlock.size())
                continue;
            covered[pos] = true;
            if (oldBlock[pos] == newBlock[pos])
                continue;
            RowChange change;
            change.paramIndex = item.paramIndex;
            change.label = toUtf8(AnsiToUtf16(item.name));
            change.oldRaw = oldBlock[pos];
            change.newRaw = newBlock[pos];
            change.oldText = valueText(item, table, change.oldRaw);
            change.newText = valueText(item, table, change.newRaw);
            changes.rows.push_back(std::move(change));
        }
        // Only profiles with at least one changed row are kept.
        if (!changes.rows.empty())
            comparison.profiles.push_back(std::move(changes));
    }
    comparison.otherBytesDiffer = oldBlock.size() != newBlock.size();
    const size_t common = std::min(oldBlock.size(), newBlock.size());
    // The loop stops at the first byte that differs and belongs to no listed row.
    for (size_t i = 0; i < common && !comparison.otherBytesDiffer; ++i)
        comparison.otherBytesDiffer = !covered[i] && oldBlock[i] != newBlock[i];
    return comparison;
}

std::string formatComparison(const Comparison& comparison) {
    if (comparison.empty())
        return "No differences.\n";
    // A row without a value text (a reserved kind) shows its stored byte instead.
    // Names and texts come from files and the ESC: each stays within its line.
    const auto shown = [](const std::string& text, uint8_t raw) {
        return text.empty() ? "(byte " + std::to_string(raw) + ")" : oneLineText(text);
    };
    std::string out;
    for (const ProfileChanges& profile : comparison.profiles) {
        // Drops a leading "Profile " (8 characters) before adding it back, as profileTitle in the
        // restore text does.
        out += "Profile " +
               oneLineText(profile.name.substr(profile.name.starts_with("Profile ") ? 8 : 0)) +
               "\n";
        for (const RowChange& row : profile.rows)
            out += "  " + oneLineText(row.label) + ": " + shown(row.oldText, row.oldRaw) + " -> " +
                   shown(row.newText, row.newRaw) + "\n";
    }
    if (comparison.otherBytesDiffer)
        out += "Other bytes differ (profile names, the active profile or reserved bytes).\n";
    return out;
}

std::optional<std::vector<uint8_t>> copyProfile(std::span<const uint8_t> current,
                                                std::span<const uint8_t> source, unsigned from,
                                                unsigned to) {
    const ParamBlock target(current);
    const ParamBlock origin(source);
    // Refuses when either block lacks a header, when profile count or size differ, or when
    // profiles are empty, because the copy length is one profile size.
    if (!target.hasHeader() || !origin.hasHeader() ||
        target.profileCount() != origin.profileCount() ||
        target.profileSize() != origin.profileSize() || target.profileSize() == 0)
        return std::nullopt;
    const auto src = origin.profilePosition(from);
    const auto dst = target.profilePosition(to);
    if (!src || !dst)
        return std::nullopt;
    // The result is current with one profile's bytes from source's slot `from` laid over slot
    // `to`. The two slots may differ, which copies a profile into another slot.
    std::vector<uint8_t> result(current.begin(), current.end());
    std::copy_n(source.begin() + std::ptrdiff_t(*src), target.profileSize(),
                result.begin() + std::ptrdiff_t(*dst));
    return result;
}

}  // namespace torvik::settings
