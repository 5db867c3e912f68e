/*
 * Keeps the settings pages as data: the last read parameter block, an editable working copy of it,
 * the attribute table's items, and the rows and pages a view draws. A parameter block arrives
 * first; AttribTableArrived then rebuilds items, pages and rows. RefreshPages, ApplyValue and
 * SelectProfile move bytes between the working copy's active profile and the rows, updating
 * condition flags and hide masks as values change. Each of them snapshots rows_ first and returns
 * the rows that differ, plus whether layout or stored bytes changed. SaveParams and ResetProfile
 * fill the link's block and make that copy the last read.
 */
#include "pages/model/settings_model.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/ansi_text.h"

namespace torvik {

namespace {

// Both arrival paths cut their input to this length, so every copy made from them fits the 16-bit
// length that writeBlock stores.
constexpr size_t kMaxBlockLength = 0xFFFF;  // block lengths are 16 bits

// Takes the smaller of the declared length and the data size, so a length past the data never
// reads beyond the vector: length 300 with 200 bytes of data gives 200 bytes.
std::span<const uint8_t> blockBytes(const DataBlock& block) {
    return {block.data.data(), std::min<size_t>(block.length, block.data.size())};
}

// The product is truncated toward zero: 590 pixels at scale 1.25 gives 737.
int scaled(int pixels, float scale) {
    return static_cast<int>(static_cast<float>(pixels) * scale);
}

// snprintf truncates anything longer than the 32-byte buffer; the ASCII result is widened for tab
// titles.
std::u16string formatNumbered(const char* format, unsigned number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, number);
    return AsciiToUtf16(buf);
}

}  // namespace

// ---- blocks ---------------------------------------------------------------------------------

void SettingsModel::ParamBlockArrived(std::span<const uint8_t> block) {
    // Cutting before both copies keeps lastRead_ and workingCopy_ equal, so HasPendingChanges
    // starts out false.
    block = block.first(std::min(block.size(), kMaxBlockLength));
    lastRead_ = ParamBlock(block);
    workingCopy_.assign(block.begin(), block.end());
    haveParamBlock_ = true;
}

void SettingsModel::ParamBlockArrived(const DataBlock& paramBlock) {
    ParamBlockArrived(blockBytes(paramBlock));
}

void SettingsModel::ParamBlockArrivedKeepingEdits(const DataBlock& paramBlock) {
    ParamBlockArrivedKeepingEdits(blockBytes(paramBlock));
}

void SettingsModel::ParamBlockArrivedKeepingEdits(std::span<const uint8_t> block) {
    const std::vector<uint8_t> last = lastRead_.bytes();
    // Only a block already held and equal in length and every byte is skipped; any difference, or
    // no block yet, replaces both copies and drops the edits.
    if (haveParamBlock_ && std::equal(block.begin(), block.end(), last.begin(), last.end()))
        return;
    ParamBlockArrived(block);
}

void SettingsModel::AttribTableArrived(std::span<const uint8_t> table) {
    attribTable_ = AttribTable(table.first(std::min(table.size(), kMaxBlockLength)));
    // BuildItems must run before CreateControls, which makes one row per item.
    BuildItems();
    CreateControls();
}

void SettingsModel::AttribTableArrived(const DataBlock& attribTableBlock) {
    AttribTableArrived(blockBytes(attribTableBlock));
}

void SettingsModel::BuildItems() {
    // Old bits would refer to the previous table's conditions, so they are cleared with it.
    conditionFlags_ = 0;
    const uint8_t m = attribTable_.conditionCount();
    conditions_.clear();
    // Entries may be empty; EvaluateConditions skips those.
    for (size_t i = 0; i < m; ++i)
        conditions_.push_back(attribTable_.condition(i));
    hideLists_ = attribTable_.hideLists();
    items_ = attribTable_.BuildItems();
    firstRow_.fill(-1);
    // Walking backwards lets the lowest row win for a parameter that appears twice: items with
    // parameter 5 at rows 2 and 7 leave firstRow_[5] = 2.
    for (size_t r = items_.size(); r-- > 0;) {
        firstRow_[items_[r].paramIndex] = static_cast<int16_t>(r);
    }
    // The flag serves one rebuild only, so the tabs kept after a save or reset are rebuilt again
    // on the following table.
    if (std::exchange(keepPagesOnce_, false))
        return;
    BuildPages();
}

void SettingsModel::BuildPages() {
    pages_.clear();
    // Bumped even when the pages come out the same, so a view compares generations rather than
    // contents.
    ++pagesGeneration_;
    // Pages come from lastRead_, so unsaved edits in the working copy never change the tabs.
    if (auto table = lastRead_.pageTable()) {
        for (PageRecord& record : *table) {
            SettingsPage page{AnsiToUtf16(record.title), {}};
            // An entry naming a parameter without a row has nothing to show; it is left out.
            for (uint8_t param : record.params) {
                if (const auto row = rowOfParam(param)) {
                    page.rows.push_back(static_cast<uint8_t>(*row));
                }
            }
            pages_.push_back(std::move(page));
        }
        return;
    }
    // Rows are cut into pages of 9 in item order: 20 items give rows 0-8, 9-17 and 18-19 as "Page
    // 1" to "Page 3"; no items give no pages.
    for (size_t first = 0; first < items_.size(); first += kRowsPerDefaultPage) {
        SettingsPage page{formatNumbered("Page %d", unsigned(pages_.size() + 1)), {}};
        const size_t end = std::min(items_.size(), first + kRowsPerDefaultPage);
        for (size_t r = first; r < end; ++r)
            page.rows.push_back(static_cast<uint8_t>(r));
        pages_.push_back(std::move(page));
    }
}

void SettingsModel::CreateControls() {
    DestroyControls();
    rows_.reserve(items_.size());
    for (const ParamItem& item : items_) {
        SettingsRow row;
        row.label = AnsiToUtf16(item.name);
        row.range = SliderRangeOf(item);
        // The slider starts at its low end and the text stays empty until RefreshPages; a Reserved
        // row has no range and keeps 0.
        row.position = row.range ? row.range->min : 0;
        rows_.push_back(std::move(row));
    }
    hasControls_ = true;
}

void SettingsModel::DestroyControls() {
    rows_.clear();
    hasControls_ = false;
}

// ---- values ---------------------------------------------------------------------------------

std::optional<size_t> SettingsModel::activeValuesPosition() const {
    // The active profile is read from the working copy, so a profile chosen with SelectProfile
    // takes effect before any save.
    const ParamBlock working{std::span<const uint8_t>(workingCopy_)};
    return working.profilePosition(working.activeProfile());
}

std::optional<size_t> SettingsModel::storedBytePosition(size_t row) const {
    // The profile size is byte 2, so a block of two bytes or fewer cannot be indexed.
    if (row >= items_.size() || workingCopy_.size() <= ParamBlock::kProfileSize) {
        return std::nullopt;
    }
    const auto values = activeValuesPosition();
    // A parameter at or beyond the profile size has no byte in the profile.
    if (!values || items_[row].paramIndex >= workingCopy_[ParamBlock::kProfileSize]) {
        return std::nullopt;
    }
    // A profile starting at byte 12 and parameter 3 give byte 15.
    return *values + items_[row].paramIndex;
}

std::optional<uint8_t> SettingsModel::storedByte(size_t row) const {
    const auto pos = storedBytePosition(row);
    if (!pos)
        return std::nullopt;
    return workingCopy_[*pos];
}

std::optional<size_t> SettingsModel::rowOfParam(uint8_t paramIndex) const {
    const int16_t r = firstRow_[paramIndex];
    // Both the -1 marker and any index not below items_.size() give none.
    if (r < 0 || size_t(r) >= items_.size())
        return std::nullopt;
    return size_t(r);
}

uint8_t SettingsModel::EvaluateConditions(size_t row, uint8_t value) {
    // M is returned for every row, including an out-of-range one, because ApplyHideLists needs the
    // table's count rather than what this row changed.
    const auto m = static_cast<uint8_t>(conditions_.size());
    if (row >= items_.size())
        return m;
    for (size_t i = 0; i < conditions_.size() && i < kConditionBits; ++i) {
        const auto& c = conditions_[i];
        if (!c || c->paramIndex != items_[row].paramIndex)
            continue;
        const auto bit = static_cast<uint8_t>(1u << i);
        // For a condition on parameter 4 with value 1 in slot 2, a byte of 1 sets bit 0x04 and any
        // other byte clears it; conditions on other parameters keep their bits.
        if (value == c->value) {
            conditionFlags_ |= bit;
        } else {
            conditionFlags_ &= static_cast<uint8_t>(~bit);
        }
    }
    return m;
}

// Every list up to n is reapplied, not only those touching the edited row, so masks always follow
// the current flags; a row named by several lists stays hidden while any of its bits is set.
bool SettingsModel::ApplyHideLists(uint8_t conditionCount) {
    bool changed = false;
    // Only conditions 0..7 have a flag and a mask bit; later ones never hide anything.
    const size_t n = std::min({size_t{conditionCount}, hideLists_.size(), kConditionBits});
    for (size_t i = 0; i < n; ++i) {
        const auto bit = static_cast<uint8_t>(1u << i);
        const bool holds = (conditionFlags_ & bit) != 0;
        for (uint8_t param : hideLists_[i]) {
            const auto r = rowOfParam(param);
            if (!r || *r >= rows_.size())
                continue;
            uint8_t& mask = rows_[*r].hideMask;
            const uint8_t before = mask;
            mask = holds ? static_cast<uint8_t>(mask | bit) : static_cast<uint8_t>(mask & ~bit);
            changed = changed || mask != before;
        }
    }
    return changed;
}

void SettingsModel::evaluateAndHide(size_t row, uint8_t value, RowChanges& changes) {
    // layoutNeeded is set only when some mask actually changed, so a plain value edit needs no new
    // layout.
    if (ApplyHideLists(EvaluateConditions(row, value)))
        changes.layoutNeeded = true;
}

void SettingsModel::applyValue(size_t row, int position, ApplyMode mode, RowChanges& changes) {
    if (row >= rows_.size() || row >= items_.size())
        return;
    const ParamItem& item = items_[row];
    SettingsRow& shown = rows_[row];
    const auto pos = storedBytePosition(row);
    // Rows without a defined kind or without a byte in the profile are never edited.
    if (item.kind == ValueKind::Reserved || !pos) {
        shown.valueText.clear();
        return;
    }
    // Display mode only formats this stored byte; only Edit writes.
    uint8_t v = workingCopy_[*pos];
    if (mode == ApplyMode::Edit) {
        shown.position = shown.range ? shown.range->clamp(position) : 0;
        const uint8_t edited = ByteFromPosition(item, shown.position);
        // Conditions are evaluated before the equality test, so hide masks follow the value even
        // when the byte is unchanged.
        evaluateAndHide(row, edited, changes);
        // An unchanged byte keeps the text already shown.
        if (edited == v)
            return;
        workingCopy_[*pos] = edited;
        changes.stored = true;
        v = edited;
    }
    shown.valueText = ValueText(item, attribTable_, v);
}

void SettingsModel::refreshRow(size_t row, RowChanges& changes) {
    // Display shows the raw byte first; the byte then goes through PositionFromByte, clamp and
    // Edit, so a byte off the slider's grid is replaced by the grid byte below it and counted as
    // stored: Direct min 0, step 5, stored 7 gives position 1 and byte 5.
    applyValue(row, 0, ApplyMode::Display, changes);
    const auto stored = storedByte(row);
    if (!stored || !rows_[row].range)
        return;
    // Set the slider, let it clamp, and apply what it reads back.
    rows_[row].position = rows_[row].range->clamp(PositionFromByte(items_[row], *stored));
    applyValue(row, rows_[row].position, ApplyMode::Edit, changes);
    // The byte is read again after the edit, so conditions see the byte actually stored; a row
    // without a range or stored byte skips conditions.
    evaluateAndHide(row, *storedByte(row), changes);
}

RowChanges SettingsModel::diff(const std::vector<SettingsRow>& before, RowChanges changes) const {
    for (size_t r = 0; r < rows_.size(); ++r) {
        // The defaulted operator== compares label, range, position, text and mask; rows with no
        // entry in before count as changed.
        if (r >= before.size() || !(before[r] == rows_[r]))
            changes.rows.push_back(r);
    }
    return changes;
}

RowChanges SettingsModel::RefreshPages() {
    const auto before = rows_;
    RowChanges changes;
    for (size_t r = 0; r < rows_.size(); ++r)
        refreshRow(r, changes);
    return diff(before, changes);
}

RowChanges SettingsModel::ApplyValue(size_t row, int position) {
    return ApplyValue(row, position, ApplyMode::Edit);
}

RowChanges SettingsModel::ApplyValue(size_t row, int position, ApplyMode mode) {
    const auto before = rows_;
    RowChanges changes;
    applyValue(row, position, mode, changes);
    return diff(before, changes);
}

// ---- profiles -------------------------------------------------------------------------------

std::vector<std::u16string> SettingsModel::profileListTexts() const {
    return torvik::profileListTexts(lastRead_);
}

std::optional<unsigned> SettingsModel::profileSelection() const {
    if (workingCopy_.size() <= ParamBlock::kActiveProfile)
        return std::nullopt;
    const unsigned active = workingCopy_[ParamBlock::kActiveProfile];
    // The index is checked against the last read's profile count.
    if (active >= lastRead_.profileCount())
        return std::nullopt;
    return active;
}

RowChanges SettingsModel::SelectProfile(unsigned index) {
    if (index >= lastRead_.profileCount() || workingCopy_.size() <= ParamBlock::kActiveProfile) {
        return {};
    }
    const auto before = workingCopy_[ParamBlock::kActiveProfile];
    workingCopy_[ParamBlock::kActiveProfile] = static_cast<uint8_t>(index);
    RowChanges changes = RefreshPages();
    // Stored when the active byte changed or the refresh rewrote bytes that sliders could not
    // hold.
    changes.stored = changes.stored || before != workingCopy_[ParamBlock::kActiveProfile];
    return changes;
}

uint8_t SettingsModel::ResetRequestByte(uint8_t profile) {
    // Profile 2 gives 50 (0x32); profile 15 gives 271, which wraps to 15.
    return static_cast<uint8_t>(17 * profile + 16);
}

void SettingsModel::writeBlock(DataBlock& paramBlock, bool extendedParams,
                               const std::vector<uint8_t>& bytes) {
    paramBlock.data = bytes;
    // The size fits 16 bits because arrival capped the block at 0xFFFF bytes.
    paramBlock.length = static_cast<uint16_t>(bytes.size());
    paramBlock.code = extendedParams ? CmdWriteParamsExt : CmdWriteParams;
    // The model's copy of the last read mirrors the link's buffer, so pending changes are
    // judged without reading a buffer the link may be refilling.
    lastRead_ = ParamBlock(bytes);
}

bool SettingsModel::SaveParams(DataBlock& paramBlock, bool extendedParams) {
    if (!haveParamBlock_ || workingCopy_.empty())
        return false;
    // Set before the write so the attribute table read afterwards keeps the current tabs;
    // WriteNotSent clears it.
    keepPagesOnce_ = true;
    writeBlock(paramBlock, extendedParams, workingCopy_);
    return true;
}

bool SettingsModel::ResetProfile(DataBlock& paramBlock, bool extendedParams) {
    if (!haveParamBlock_ || workingCopy_.size() <= ParamBlock::kActiveProfile)
        return false;
    std::vector<uint8_t> bytes = workingCopy_;
    // Only the sent copy carries the request; workingCopy_ keeps the real active profile, so it
    // differs from lastRead_ at byte 11 until the next read replaces both.
    bytes[ParamBlock::kActiveProfile] = ResetRequestByte(bytes[ParamBlock::kActiveProfile]);
    keepPagesOnce_ = true;
    writeBlock(paramBlock, extendedParams, bytes);
    return true;
}

void SettingsModel::WriteNotSent(std::vector<uint8_t> lastRead) {
    // Restoring what was actually read makes the working copy's edits count as pending again.
    lastRead_ = ParamBlock(std::move(lastRead));
    keepPagesOnce_ = false;
}

std::vector<uint8_t> SettingsModel::lastReadBytes() const {
    return lastRead_.bytes();
}

bool SettingsModel::HasPendingChanges() const {
    // Without a block nothing is pending, whatever the working copy holds.
    return haveParamBlock_ && torvik::HasPendingChanges(lastRead_.bytes(), workingCopy_);
}

// ---- layout ---------------------------------------------------------------------------------

PageLayout SettingsModel::LayoutPage(std::optional<size_t> selectedPage, float scale) const {
    PageLayout layout;
    // Without controls only the compact window size is given, and no rows are placed.
    if (!hasControls_) {
        layout.windowWidth = scaled(kWindowWidth, scale);
        layout.windowHeight = scaled(kCompactHeight, scale);
        return layout;
    }
    const auto unhidden = static_cast<size_t>(std::count_if(
        rows_.begin(), rows_.end(), [](const SettingsRow& r) { return r.visible(); }));
    // Visible rows are counted across every page, not only the selected one, when choosing the
    // wide window.
    layout.windowWidth = scaled(unhidden >= kWideRowCount ? kWideWindowWidth : kWindowWidth, scale);
    layout.windowHeight = scaled(kWindowHeight, scale);
    if (!selectedPage || *selectedPage >= pages_.size())
        return layout;

    int placed = 0;
    const int x0 = scaled(kLabelX, scale);
    const int x1 = x0 + scaled(kSliderOffset, scale);
    // y counts only rows placed, so hidden rows leave no gap: the third shown row at scale 1 lies
    // at 28 * 2 + 15 = 71.
    for (uint8_t r : pages_[*selectedPage].rows) {
        if (r >= rows_.size() || !rows_[r].visible())
            continue;
        RowPlacement p;
        p.row = r;
        p.y = static_cast<int>(static_cast<float>(kRowPitch * placed + kTopMargin) * scale);
        p.labelX = x0;
        p.sliderX = x1;
        p.valueX = x1 + scaled(kValueOffset, scale);
        p.labelWidth = scaled(kLabelWidth, scale);
        p.sliderWidth = scaled(kSliderWidth, scale);
        p.valueWidth = scaled(kValueWidth, scale);
        p.height = scaled(kRowPitch, scale);
        layout.shown.push_back(p);
        ++placed;
    }
    return layout;
}

}  // namespace torvik
