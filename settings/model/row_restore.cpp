/*
 * Restores a settings file into an ESC whose layout differs, row by row. decideRestore chooses a
 * byte-exact write, a restore by row, or a refusal with its reason; planRowRestore starts from the
 * ESC's own block, places each file profile in the ESC slot of the same index, pairs rows by label
 * (on the same page first) and maps each value through its shown text onto a byte the ESC's slider
 * reaches, recording every row's and profile's fate. diffFilesByRow reuses the page and pairing
 * helpers to compare two files slot by slot. EscSide models the ESC from its block and attribute
 * table, and ValueGrid is built per row on first use.
 */
#include "settings/model/row_restore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "demo/demo_tables.h"
#include "pages/model/attrib_table.h"
#include "pages/model/param_block.h"
#include "pages/model/settings_model.h"
#include "pages/model/value_format.h"
#include "platform/ansi_text.h"
#include "platform/utf8_text.h"

namespace torvik::settings {

namespace {

using Page = std::optional<std::string>;

std::string hexByte(uint8_t value) {
    char text[8];
    // Two uppercase hex digits after "0x": code 90 gives "0x5A".
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::string numbered(const char* format, unsigned number) {
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

// A value text as the pages and settings files show it.
std::string valueText(const ParamItem& item, const AttribTable& table, uint8_t raw) {
    // Converted to UTF-8 so it compares directly with the texts a settings file stores.
    return utf16ToUtf8(ValueText(item, table, raw));
}

// The values one row of the ESC can hold (every byte its slider reaches), by their text.
class ValueGrid {
  public:
    // Each slider position from min to max gives a byte; texts get ids in order of first
    // appearance, and bytes showing the same text share an id. Positions 0..2 giving bytes 10, 11,
    // 12 that show "1", "1", "2" yield ids "1"→0 and "2"→1, firstRaw_ {10, 12}, and idOfRaw_[11] =
    // 0.
    ValueGrid(const ParamItem& item, const AttribTable& table) {
        idOfRaw_.fill(kOffGrid);
        const auto range = SliderRangeOf(item);
        // An item without a slider range leaves the grid empty, so find always returns none for
        // it.
        if (!range)
            return;
        for (int p = range->min; p <= range->max; ++p) {
            const uint8_t raw = ByteFromPosition(item, p);
            std::string text = valueText(item, table, raw);
            // Empty texts get no id, so they can never be matched.
            if (text.empty())
                continue;
            const auto [at, added] = ids_.try_emplace(std::move(text), int(firstRaw_.size()));
            if (added)
                firstRaw_.push_back(raw);
            idOfRaw_[raw] = at->second;
        }
    }

    // The byte that shows `text`: the ESC's own when it does (nothing changes), else the file's,
    // else the first in slider order. None when no byte shows it.
    [[nodiscard]] std::optional<uint8_t> find(const std::string& text, uint8_t current,
                                              uint8_t old) const {
        const auto at = ids_.find(text);
        if (at == ids_.end())
            return std::nullopt;
        // With the grid above, find("1", current 11, old 10) returns 11: the ESC's byte already
        // shows the text, so nothing changes.
        if (idOfRaw_[current] == at->second)
            return current;
        if (idOfRaw_[old] == at->second)
            return old;
        return firstRaw_[size_t(at->second)];
    }

  private:
    static constexpr int kOffGrid = -1;
    std::unordered_map<std::string, int> ids_;
    std::vector<uint8_t> firstRaw_;  // by text id
    // One slot per byte value, so any current or old byte can be looked up without a bounds check;
    // unreached bytes hold kOffGrid and match no id.
    std::array<int, 256> idOfRaw_{};
};

// One row of the ESC: the first row of its parameter, inside a profile.
struct EscRow {
    size_t item = 0;  // in the model's items
    std::string label;
    Page page;
    // Built at most once per row; every profile restored later reuses it.
    std::optional<ValueGrid> grid;  // made on first use, then shared by every profile
};

// The ESC's side: its rows with their pages, its blocks and profile names.
struct EscSide {
    SettingsModel model;
    ParamBlock block;
    std::vector<EscRow> rows;
    std::vector<std::string> profileNames;

    EscSide(std::span<const uint8_t> currentBlock, std::span<const uint8_t> attribTable)
        : block(currentBlock) {
        model.ParamBlockArrived(currentBlock);
        model.AttribTableArrived(attribTable);
        const std::vector<ParamItem>& items = model.items();
        // Each row's page is the first page that lists it, as the tabs show it.
        std::vector<Page> pageOfRow(items.size());
        for (const SettingsPage& page : model.pages()) {
            for (const uint8_t r : page.rows) {
                // Page rows past the model's items are ignored; a row listed on several pages
                // keeps the first.
                if (r < pageOfRow.size() && !pageOfRow[r])
                    pageOfRow[r] = utf16ToUtf8(page.title);
            }
        }
        std::array<bool, 256> seen{};
        for (size_t r = 0; r < items.size(); ++r) {
            const ParamItem& item = items[r];
            // Only the first item of each parameter becomes a row, and parameters at or past
            // profileSize are left out, which keeps at + paramIndex inside the profile being
            // written.
            if (item.paramIndex >= block.profileSize() || seen[item.paramIndex])
                continue;
            seen[item.paramIndex] = true;
            rows.push_back({r, utf16ToUtf8(AnsiToUtf16(item.name)), pageOfRow[r], {}});
        }
        for (const std::u16string& name : model.profileListTexts())
            profileNames.push_back(utf16ToUtf8(name));
    }

    [[nodiscard]] const ParamItem& item(const EscRow& row) const { return model.items()[row.item]; }
    const ValueGrid& grid(EscRow& row) {
        if (!row.grid)
            row.grid.emplace(item(row), model.attribTable());
        return *row.grid;
    }
};

// The page of every row of a file profile in the file's own layout: the first page of the block's
// page table that lists its parameter, or the "Page N" pages of nine rows the pages make without
// a page table.
std::vector<Page> filePages(const ParamBlock& block, const std::vector<RowValue>& rows) {
    std::vector<Page> pages(rows.size());
    const auto table = block.pageTable();
    if (!table) {
        for (size_t i = 0; i < rows.size(); ++i)
            pages[i] = numbered("Page %d", unsigned(i / SettingsModel::kRowsPerDefaultPage + 1));
        return pages;
    }
    std::array<std::optional<size_t>, 256> pageOfParam{};
    // The first page listing a parameter wins when several do.
    for (size_t p = 0; p < table->size(); ++p) {
        for (const uint8_t param : (*table)[p].params) {
            if (!pageOfParam[param])
                pageOfParam[param] = p;
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row whose parameter no page lists keeps no page, and pairs only with ESC rows that
        // have no page either in the first pass.
        if (const auto p = pageOfParam[rows[i].paramIndex])
            pages[i] = utf16ToUtf8(AnsiToUtf16((*table)[*p].title));
    }
    return pages;
}

// Pairs the rows of a file profile with the ESC's rows by label: a label that stands once on each
// side on the same page first, then a label left once on each side whatever its pages. A file
// row left over gets NotOnEsc, or Ambiguous when rows of its label are left on the ESC.
struct RowMatch {
    std::vector<std::optional<size_t>> escOfFile;  // by file row
    std::vector<RowFate> missing;                  // by file row, where escOfFile is none
    // Shared with diffFilesByRow, where the "ESC" side is the older file's rows.
    std::vector<bool> escMatched;                  // by ESC row
};

struct LabelOnPage {
    std::string_view label;
    const Page* page;
    bool operator<(const LabelOnPage& other) const {
        // Ordered by label, then by page value; no page sorts before any page.
        return std::tie(label, *page) < std::tie(other.label, *other.page);
    }
};

RowMatch matchRows(const std::vector<RowValue>& fileRows, const std::vector<Page>& pages,
                   const std::vector<EscRow>& escRows) {
    // Every file row starts as NotOnEsc and unpaired.
    RowMatch m{std::vector<std::optional<size_t>>(fileRows.size()),
               std::vector<RowFate>(fileRows.size(), RowFate::NotOnEsc),
               std::vector<bool>(escRows.size(), false)};
    struct Sides {
        std::vector<size_t> file;
        std::vector<size_t> esc;
    };
    const auto pair = [&m](size_t f, size_t e) {
        m.escOfFile[f] = e;
        m.escMatched[e] = true;
    };

    // First pass, by label and page: a key pairs only with exactly one row on each side, so two
    // file rows "Timing" on the same page against one ESC row stay unpaired here.
    std::map<LabelOnPage, Sides> byPage;
    for (size_t f = 0; f < fileRows.size(); ++f)
        byPage[{fileRows[f].label, &pages[f]}].file.push_back(f);
    for (size_t e = 0; e < escRows.size(); ++e)
        byPage[{escRows[e].label, &escRows[e].page}].esc.push_back(e);
    for (const auto& [key, sides] : byPage) {
        if (sides.file.size() == 1 && sides.esc.size() == 1)
            pair(sides.file[0], sides.esc[0]);
    }

    // Second pass, by label alone: only unpaired file rows, and unpaired ESC rows whose label one
    // of them carries.
    std::unordered_map<std::string_view, Sides> byLabel;
    for (size_t f = 0; f < fileRows.size(); ++f) {
        if (!m.escOfFile[f])
            byLabel[fileRows[f].label].file.push_back(f);
    }
    for (size_t e = 0; e < escRows.size(); ++e) {
        if (!m.escMatched[e]) {
            if (const auto at = byLabel.find(escRows[e].label); at != byLabel.end())
                at->second.esc.push_back(e);
        }
    }
    for (const auto& [label, sides] : byLabel) {
        if (sides.file.size() == 1 && sides.esc.size() == 1) {
            pair(sides.file[0], sides.esc[0]);
            continue;
        }
        // Two leftover file rows "Timing" against one ESC row both become Ambiguous, and the ESC
        // row stays unmatched; with no ESC row left they stay NotOnEsc.
        for (const size_t f : sides.file)
            m.missing[f] = sides.esc.empty() ? RowFate::NotOnEsc : RowFate::Ambiguous;
    }
    return m;
}

// Fills the file side only; ESC-side fields stay unset for rows that never reach the ESC.
RowRestore fileRow(const RowValue& row, const Page& page, RowFate fate) {
    RowRestore r;
    r.fate = fate;
    r.label = row.label;
    r.filePage = page;
    r.fileParam = row.paramIndex;
    r.oldRaw = row.raw;
    r.oldText = row.text;
    return r;
}

// Restores one profile of the file into `block` (the ESC's profile at `at`).
void restoreProfile(const ProfileValues& profile, const ParamBlock& fileBlock, EscSide& esc,
                    size_t at, std::vector<uint8_t>& block, ProfileRestore& out) {
    // Pages come from the file's own page table, so the first pairing pass compares them with the
    // ESC's page titles.
    const std::vector<Page> pages = filePages(fileBlock, profile.rows);
    const RowMatch match = matchRows(profile.rows, pages, esc.rows);
    const AttribTable& table = esc.model.attribTable();
    for (size_t f = 0; f < profile.rows.size(); ++f) {
        const RowValue& row = profile.rows[f];
        if (!match.escOfFile[f]) {
            out.rows.push_back(fileRow(row, pages[f], match.missing[f]));
            continue;
        }
        EscRow& escRow = esc.rows[*match.escOfFile[f]];
        const ParamItem& item = esc.item(escRow);
        // ESC rows lie inside a profile, so the byte lies inside the block.
        uint8_t& byte = block[at + item.paramIndex];
        RowRestore r = fileRow(row, pages[f], RowFate::Carried);
        r.escPage = escRow.page;
        r.escParam = item.paramIndex;
        r.currentRaw = byte;
        r.currentText = valueText(item, table, byte);
        // A row without text cannot be matched and becomes NoText; a text no ESC byte shows
        // becomes ValueGone. Either way the ESC's byte is left as it was.
        const auto raw =
            row.text.empty() ? std::nullopt : esc.grid(escRow).find(row.text, byte, row.raw);
        if (raw) {
            byte = *raw;
        } else {
            r.fate = row.text.empty() ? RowFate::NoText : RowFate::ValueGone;
        }
        r.newRaw = byte;
        r.newText = valueText(item, table, byte);
        out.rows.push_back(std::move(r));
    }
    // ESC rows no file row paired with are reported as EscOnly, with current and new value equal.
    for (size_t e = 0; e < esc.rows.size(); ++e) {
        if (match.escMatched[e])
            continue;
        const EscRow& escRow = esc.rows[e];
        RowRestore r;
        r.fate = RowFate::EscOnly;
        r.label = escRow.label;
        r.escPage = escRow.page;
        const ParamItem& item = esc.item(escRow);
        r.escParam = item.paramIndex;
        r.currentRaw = r.newRaw = block[at + item.paramIndex];
        r.currentText = r.newText = valueText(item, table, *r.currentRaw);
        out.rows.push_back(std::move(r));
    }
}

std::string modelText(std::string_view name, uint8_t code) {
    // An unnamed model falls back to defaultModelName for its code.
    return (name.empty() ? defaultModelName(code) : std::string(name)) + " (model code " +
           hexByte(code) + ")";
}

// A name the panel makes up for a model it does not know names no product.
bool namesAProduct(std::string_view name, uint8_t code) {
    // Empty, the new-model name and the default name for the code are all names the panel makes
    // up.
    return !name.empty() && name != kNewModelName && name != defaultModelName(code);
}

size_t countRows(const RowRestorePlan& plan, bool (*counts)(const RowRestore&)) {
    size_t n = 0;
    // Sums over every profile of the plan, whatever its fate.
    for (const ProfileRestore& p : plan.profiles)
        n += size_t(std::count_if(p.rows.begin(), p.rows.end(), counts));
    return n;
}

// The first entry of each profile slot a file lists.
std::map<unsigned, const ProfileValues*> profilesBySlot(const SettingsFile& file) {
    std::map<unsigned, const ProfileValues*> slots;
    for (const ProfileValues& p : file.profiles)
        slots.try_emplace(p.index, &p);
    return slots;
}

// The rows of one slot both files have, paired by label; only the rows that differ are kept.
void diffProfile(const ProfileValues& older, const ParamBlock& olderBlock,
                 const ProfileValues& newer, const ParamBlock& newerBlock, FileRowDiff& diff,
                 ProfileDifference& out) {
    // Older rows are wrapped as EscRows (item holding the older row's index) so matchRows pairs
    // newer rows against them; their grids are never used.
    const std::vector<Page> olderPages = filePages(olderBlock, older.rows);
    const std::vector<Page> newerPages = filePages(newerBlock, newer.rows);
    std::vector<EscRow> olderRows;
    olderRows.reserve(older.rows.size());
    for (size_t o = 0; o < older.rows.size(); ++o)
        olderRows.push_back({o, older.rows[o].label, olderPages[o], {}});
    const RowMatch match = matchRows(newer.rows, newerPages, olderRows);
    for (size_t n = 0; n < newer.rows.size(); ++n) {
        RowDifference d;
        d.label = newer.rows[n].label;
        d.newerPage = newerPages[n];
        d.newerText = newer.rows[n].text;
        if (const auto o = match.escOfFile[n]) {
            d.olderPage = olderPages[*o];
            d.olderText = older.rows[*o].text;
            // Pairs with equal text that moved() does not flag are counted as the same and left
            // out of the rows.
            if (d.olderText == d.newerText && !d.moved()) {
                ++diff.same;
                continue;
            }
            ++diff.differ;
        } else {
            d.ambiguous = match.missing[n] == RowFate::Ambiguous;
            ++diff.onlyNewer;
        }
        out.rows.push_back(std::move(d));
    }
    for (size_t o = 0; o < older.rows.size(); ++o) {
        if (match.escMatched[o])
            continue;
        // Older rows no newer row paired with are listed with older values only.
        out.rows.push_back({older.rows[o].label, olderPages[o], std::nullopt, older.rows[o].text,
                            std::nullopt, false});
        ++diff.onlyOlder;
    }
}

}  // namespace

bool sameProduct(const SettingsSource& file, uint8_t modelCode, std::string_view modelName) {
    // Equal model codes are always the same product.
    if (file.modelCode == modelCode)
        return true;
    // The panel's own models are known by both their codes; a name never makes another model
    // one of them.
    const auto fileModel = demo::demoModelOfDevice(file.modelCode);
    const auto deviceModel = demo::demoModelOfDevice(modelCode);
    // When either code is one of the panel's own models, both codes must name that same model.
    if (fileModel || deviceModel)
        return fileModel == deviceModel;
    // Otherwise both names must name a product and be equal; two made-up names never match.
    return namesAProduct(file.modelName, file.modelCode) && namesAProduct(modelName, modelCode) &&
           file.modelName == modelName;
}

// Refusal checks run in order: another product, a file without rows, an ESC block without
// profiles, an ESC without rows. A by-row decision keeps the byte-exact mismatch reason as its
// reason.
RestoreDecision decideRestore(const SettingsFile& file, const DeviceIdentity& device,
                              std::string_view deviceModelName,
                              std::span<const uint8_t> currentBlock,
                              std::span<const uint8_t> attribTable) {
    std::string exact = checkAgainstDevice(file, device, currentBlock, attribTable);
    if (exact.empty())
        return {RestoreMode::ByteExact, {}};
    const std::string models =
        "the file is for " + modelText(file.source.modelName, file.source.modelCode) +
        "; the connected ESC is " + modelText(deviceModelName, device.modelCode);
    if (!sameProduct(file.source, device.modelCode, deviceModelName))
        return {RestoreMode::Refused, models + ", another product"};
    // The model code is what the byte-exact check looks at first; say it with the ESC's name.
    if (file.source.modelCode != device.modelCode)
        exact = models;
    if (file.profiles.empty()) {
        return {RestoreMode::Refused,
                exact +
                    ", and the file holds no rows to restore by name (it was saved without "
                    "the ESC's attribute table)"};
    }
    const ParamBlock block(currentBlock);
    if (block.profileCount() == 0 || !block.profilePosition(0)) {
        return {RestoreMode::Refused, exact + ", and the ESC's settings block holds no profiles"};
    }
    // Built only to learn whether the ESC describes any rows a restore could reach.
    const EscSide esc(currentBlock, attribTable);
    if (esc.rows.empty())
        return {RestoreMode::Refused, exact + ", and the ESC describes no settings rows"};
    return {RestoreMode::ByRow, std::move(exact)};
}

size_t RowRestorePlan::carried() const {
    return countRows(*this, [](const RowRestore& r) { return r.fate == RowFate::Carried; });
}

size_t RowRestorePlan::notCarried() const {
    return countRows(*this, [](const RowRestore& r) { return r.notCarried(); });
}

size_t RowRestorePlan::escOnly() const {
    return countRows(*this, [](const RowRestore& r) { return r.fate == RowFate::EscOnly; });
}

RowRestorePlan planRowRestore(const SettingsFile& file, std::span<const uint8_t> currentBlock,
                              std::span<const uint8_t> attribTable) {
    RowRestorePlan plan;
    // The plan starts as the ESC's block, so every byte no carried row touches keeps the ESC's
    // value.
    plan.block.assign(currentBlock.begin(), currentBlock.end());
    EscSide esc(currentBlock, attribTable);
    const ParamBlock fileBlock(file.block);

    std::set<unsigned> restored;
    for (const ProfileValues& profile : file.profiles) {
        ProfileRestore out;
        out.index = profile.index;
        out.fileName = profile.name;
        const auto at = esc.block.profilePosition(profile.index);
        if (at && profile.index < esc.profileNames.size())
            out.escName = esc.profileNames[profile.index];
        // No slot at that index on the ESC gives NotOnEsc, and a second file entry for a slot
        // gives Repeated; otherwise the fate keeps its default and is tested against Restored
        // next.
        if (!at) {
            out.fate = ProfileFate::NotOnEsc;
        } else if (!restored.insert(profile.index).second) {
            out.fate = ProfileFate::Repeated;
        }
        if (out.fate == ProfileFate::Restored) {
            restoreProfile(profile, fileBlock, esc, *at, plan.block, out);
        } else {
            // Profiles that are not restored still list every file row, as NoProfile.
            const std::vector<Page> pages = filePages(fileBlock, profile.rows);
            for (size_t f = 0; f < profile.rows.size(); ++f)
                out.rows.push_back(fileRow(profile.rows[f], pages[f], RowFate::NoProfile));
        }
        plan.profiles.push_back(std::move(out));
    }
    // ESC slots no file profile was restored into are listed as NotInFile and keep their values.
    for (unsigned p = 0; p < esc.block.profileCount(); ++p) {
        if (restored.contains(p) || !esc.block.profilePosition(p))
            continue;
        ProfileRestore out;
        out.index = p;
        out.fate = ProfileFate::NotInFile;
        out.escName = p < esc.profileNames.size() ? esc.profileNames[p] : std::string();
        plan.profiles.push_back(std::move(out));
    }

    plan.currentActiveProfile = plan.newActiveProfile = esc.block.activeProfile();
    // The file's active profile is taken only when both blocks have a header and the ESC has that
    // slot; otherwise the ESC's stays.
    if (fileBlock.hasHeader() && esc.block.hasHeader() &&
        esc.block.profilePosition(fileBlock.activeProfile())) {
        plan.newActiveProfile = fileBlock.activeProfile();
        plan.block[ParamBlock::kActiveProfile] = plan.newActiveProfile;
    }
    return plan;
}

FileRowDiff diffFilesByRow(const SettingsFile& older, const SettingsFile& newer) {
    FileRowDiff diff;
    const ParamBlock olderBlock(older.block);
    const ParamBlock newerBlock(newer.block);
    const auto olderSlots = profilesBySlot(older);
    const auto newerSlots = profilesBySlot(newer);
    // The slots of both files together, in ascending order.
    std::set<unsigned> slots;
    for (const auto& [index, profile] : olderSlots)
        slots.insert(index);
    for (const auto& [index, profile] : newerSlots)
        slots.insert(index);
    for (const unsigned index : slots) {
        const auto o = olderSlots.find(index);
        const auto n = newerSlots.find(index);
        ProfileDifference out;
        out.index = index;
        if (o != olderSlots.end())
            out.olderName = o->second->name;
        if (n != newerSlots.end())
            out.newerName = n->second->name;
        if (o == olderSlots.end()) {
            // A slot in one file only counts all its rows as only-newer or only-older and is
            // listed without rows.
            diff.onlyNewer += n->second->rows.size();
        } else if (n == newerSlots.end()) {
            diff.onlyOlder += o->second->rows.size();
        } else {
            diffProfile(*o->second, olderBlock, *n->second, newerBlock, diff, out);
            // A slot with no differing rows and the same name in both files is left out.
            if (out.rows.empty() && out.olderName == out.newerName)
                continue;
        }
        diff.profiles.push_back(std::move(out));
    }
    return diff;
}

}  // namespace torvik::settings
