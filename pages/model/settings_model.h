#pragma once

// The settings pages as a model, without any widget.
//
// A page view uses it like this (all on the window thread):
//   - ParamBlockArrived(paramBlock) when the parameter block has been read; then show
//     profileListTexts() in the profile list and select profileSelection().
//   - AttribTableArrived(table, flags) when the attribute table has been read: items, pages
//     (unless keepPagesOnce) and rows are rebuilt. Recreate one label, slider and value
//     text per rows()[i]; recreate the tabs from pages() when pagesRebuilt() says so.
//   - RefreshPages() to show the active profile's values; then draw every row (label,
//     range, position, valueText) and place them with LayoutPage(selected tab, scale).
//   - A slider move: ApplyValue(row, position). Redraw the rows listed in the answer; when
//     layoutNeeded is set run LayoutPage again; then update Save from HasPendingChanges().
//   - A profile chosen in the list: SelectProfile(index), then redraw as after RefreshPages.
//   - Save / Reset Profile: SaveParams / ResetProfile fill the link's paramBlock; the caller
//     starts the write (beginWrite) and posts its follow-up commands.
//   - Link lost: DestroyControls(); LayoutPage then gives the compact window.
// Rows are addressed by row index (position in items()); the blocks by parameter index.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/data_block.h"
#include "pages/model/attrib_table.h"
#include "pages/model/param_block.h"
#include "pages/model/value_format.h"

namespace torvik {

// One row of the pages: what its label, slider and value text show.
struct SettingsRow {
    std::u16string label;
    std::optional<SliderRange> range;  // none for a row of ValueKind Reserved
    int position = 0;
    std::u16string valueText;
    // Bit i set while condition i holds and hide list i names this row's parameter.
    uint8_t hideMask = 0;

    [[nodiscard]] bool visible() const { return hideMask == 0; }
    bool operator==(const SettingsRow&) const = default;
};

// One tab: its title and its rows in display order.
struct SettingsPage {
    std::u16string title;
    std::vector<uint8_t> rows;
    bool operator==(const SettingsPage&) const = default;
};

// What an operation changed, for the view to redraw.
struct RowChanges {
    std::vector<size_t> rows;   // rows whose text, position or visibility changed
    bool layoutNeeded = false;  // some hide mask changed
    bool stored = false;        // the workingCopy changed
};

// Where LayoutPage puts one shown row (pixels, already scaled).
struct RowPlacement {
    size_t row = 0;
    int y = 0;
    int labelX = 0;
    int sliderX = 0;
    int valueX = 0;
    int labelWidth = 0;
    int sliderWidth = 0;
    int valueWidth = 0;
    int height = 0;
};

struct PageLayout {
    int windowWidth = 0;
    int windowHeight = 0;
    std::vector<RowPlacement> shown;  // in display order; every other row is hidden
};

enum class ApplyMode : uint8_t { Edit = 0, Display = 1 };

class SettingsModel {
  public:
    static constexpr size_t kRowsPerDefaultPage = 9;
    static constexpr size_t kConditionBits = 8;
    // Layout constants, in pixels before scaling.
    static constexpr int kWindowWidth = 590;
    static constexpr int kWideWindowWidth = 935;
    static constexpr size_t kWideRowCount = 128;
    static constexpr int kWindowHeight = 500;
    static constexpr int kCompactHeight = 170;
    static constexpr int kRowPitch = 28;
    static constexpr int kTopMargin = 15;
    static constexpr int kLabelX = 5;
    static constexpr int kLabelWidth = 133;
    static constexpr int kSliderOffset = 138;
    static constexpr int kSliderWidth = 255;
    static constexpr int kValueOffset = 260;
    static constexpr uint8_t kResetHoldLevel = 254;
    static constexpr int kValueWidth = 133;

    // Copies the block (at most `length` bytes of a DataBlock) as the last read and as the new
    // workingCopy, and locates its page and profile-name tables.
    void ParamBlockArrived(std::span<const uint8_t> block);
    void ParamBlockArrived(const DataBlock& paramBlock);
    // As ParamBlockArrived, but a block equal to the last read keeps the workingCopy and its
    // pending changes (the demo's read ends with the blocks it already holds).
    void ParamBlockArrivedKeepingEdits(std::span<const uint8_t> block);
    void ParamBlockArrivedKeepingEdits(const DataBlock& paramBlock);

    // Replaces the table, then BuildItems and CreateControls.
    void AttribTableArrived(std::span<const uint8_t> table);
    void AttribTableArrived(const DataBlock& attribTableBlock);

    // Clears conditionFlags, rebuilds conditions, hide lists and items from the current table,
    // then BuildPages unless keepPagesOnce is set, which it clears instead.
    void BuildItems();
    // Pages from the page table of the last read block, or "Page %d" pages of 9 rows.
    void BuildPages();
    // One row per item, hide masks 0, no value shown yet.
    void CreateControls();
    void DestroyControls();

    // Every row shows the active profile's stored byte; bytes the sliders cannot hold are
    // replaced by the nearest they can (a pending change). Without rows nothing changes.
    RowChanges RefreshPages();
    // A slider of `row` moved to `position` (clamped to the row's range).
    RowChanges ApplyValue(size_t row, int position);
    // The row-level step: mode Display ignores `position` and shows the stored byte.
    RowChanges ApplyValue(size_t row, int position, ApplyMode mode);

    // Sets or clears the bits of the conditions on this row's parameter; returns M.
    uint8_t EvaluateConditions(size_t row, uint8_t value);
    // Recomputes every hide mask from conditionFlags; true when any mask changed.
    bool ApplyHideLists(uint8_t conditionCount);

    // Profile list: "#%02d_%s" with the name when the name table has slot i, else
    // "Profile #%02d".
    [[nodiscard]] std::vector<std::u16string> profileListTexts() const;
    // The entry to select: the workingCopy's activeProfile, none when it names no profile.
    [[nodiscard]] std::optional<unsigned> profileSelection() const;
    // Makes `index` the active profile of the workingCopy and refreshes every row.
    RowChanges SelectProfile(unsigned index);

    // Copies the workingCopy into paramBlock with the write code that matches the last read
    // (0xA2 after 0x83, else 0xA1) and sets keepPagesOnce. The caller then starts the write.
    // False without a workingCopy.
    bool SaveParams(DataBlock& paramBlock, bool extendedParams);
    // As SaveParams, with byte 11 replaced by the reset request for the active profile.
    bool ResetProfile(DataBlock& paramBlock, bool extendedParams);
    // Whether the ESC restarts after a profile reset at this level: the link is held after the
    // write instead of reading the pages anew.
    [[nodiscard]] static bool HoldsLinkAfterReset(uint8_t featureLevel) {
        return featureLevel >= kResetHoldLevel;
    }
    // The write SaveParams or ResetProfile prepared was not sent: `lastRead` is the last read
    // again, so the workingCopy's changes stay pending, and the pages are rebuilt as usual.
    void WriteNotSent(std::vector<uint8_t> lastRead);
    // The pages of the next AttribTableArrived stay as they are (after a save or a reset).
    [[nodiscard]] bool keepsPagesOnce() const { return keepPagesOnce_; }
    [[nodiscard]] std::vector<uint8_t> lastReadBytes() const;
    // (17 * p + 16) mod 256: high four bits p + 1, low four bits p.
    [[nodiscard]] static uint8_t ResetRequestByte(uint8_t profile);

    [[nodiscard]] bool HasPendingChanges() const;

    // Window size and the placement of the selected page's shown rows.
    [[nodiscard]] PageLayout LayoutPage(std::optional<size_t> selectedPage, float scale) const;

    // The stored byte of a row in the active profile; none when the row's parameter lies
    // outside the profile or the active profile outside the block.
    [[nodiscard]] std::optional<uint8_t> storedByte(size_t row) const;
    // First row with this parameter index.
    [[nodiscard]] std::optional<size_t> rowOfParam(uint8_t paramIndex) const;

    [[nodiscard]] const AttribTable& attribTable() const { return attribTable_; }
    [[nodiscard]] const ParamBlock& paramBlock() const { return lastRead_; }
    [[nodiscard]] const std::vector<uint8_t>& workingCopy() const { return workingCopy_; }
    [[nodiscard]] const std::vector<ParamItem>& items() const { return items_; }
    [[nodiscard]] const std::vector<SettingsRow>& rows() const { return rows_; }
    [[nodiscard]] bool hasControls() const { return hasControls_; }
    [[nodiscard]] const std::vector<SettingsPage>& pages() const { return pages_; }
    // Counts BuildPages runs, so a view can tell whether its tabs are stale.
    [[nodiscard]] unsigned pagesGeneration() const { return pagesGeneration_; }
    [[nodiscard]] uint8_t conditionFlags() const { return conditionFlags_; }

  private:
    [[nodiscard]] std::optional<size_t> activeValuesPosition() const;
    [[nodiscard]] std::optional<size_t> storedBytePosition(size_t row) const;
    void applyValue(size_t row, int position, ApplyMode mode, RowChanges& changes);
    void refreshRow(size_t row, RowChanges& changes);
    void evaluateAndHide(size_t row, uint8_t value, RowChanges& changes);
    [[nodiscard]] RowChanges diff(const std::vector<SettingsRow>& before, RowChanges changes) const;
    void writeBlock(DataBlock& paramBlock, bool extendedParams, const std::vector<uint8_t>& bytes);

    AttribTable attribTable_;
    ParamBlock lastRead_;
    std::vector<uint8_t> workingCopy_;
    bool haveParamBlock_ = false;
    bool keepPagesOnce_ = false;

    std::vector<ParamItem> items_;
    std::vector<std::optional<Condition>> conditions_;  // none: lies outside the table
    std::vector<std::vector<uint8_t>> hideLists_;
    // Row of each parameter index, -1 for none.
    std::array<int16_t, 256> firstRow_ = [] {
        std::array<int16_t, 256> none{};
        none.fill(-1);
        return none;
    }();
    uint8_t conditionFlags_ = 0;

    std::vector<SettingsRow> rows_;
    bool hasControls_ = false;
    std::vector<SettingsPage> pages_;
    unsigned pagesGeneration_ = 0;
};

}  // namespace torvik
