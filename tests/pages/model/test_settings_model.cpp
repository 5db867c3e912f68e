/*
 * Tests for SettingsModel, which combines a parameter block and an attribute table into value
 * rows, tab pages and a working copy of the block bytes. Load feeds the parameter block, then the
 * attribute table, then calls RefreshPages. After that the tests move sliders with ApplyValue,
 * switch profiles and lay out pages. They check which rows hide, which bytes change and what
 * SaveParams and ResetProfile put into a DataBlock.
 */
#include <gtest/gtest.h>

#include "block_builder.h"
#include "pages/model/settings_model.h"

namespace torvik {
namespace {

using test::AttribSpec;
using test::Format;
using test::MakeAttribTable;
using test::MakeParamBlock;
using test::PageSpec;
using test::ParamSpec;

// Kind codes passed as the first argument of Format, matching the kinds that the value formatting
// expects.
constexpr uint8_t kChoice = 2;
constexpr uint8_t kIndexed = 1;
constexpr uint8_t kDirect = 0;

// Seven rows in the manner of the demo tables: "Run Mode" hides the timing rows and
// "Reverse Power" through three conditions, two of which share a hide list.
AttribSpec TimingTable() {
    AttribSpec s;
    s.items = {{"Run Mode", 0},      {"SBEC Voltage", 1}, {"Forward Power", 2},
               {"Reverse Power", 3}, {"Accel. Boost", 4}, {"Boost Start RPM", 5},
               {"Turbo Delay", 6}};
    s.texts = {"Disable", "",     " Sec",  "Hz",       "00 RPM",      "%",        "0%",
               "V",       "\xDF", " Pole", "Practice", "Race Blinky", "Race Open"};
    // Records are indexed by parameter. SBEC (parameter 1) is direct with 1 decimal, step 2 and
    // range 60..84, so its slider runs over 60 + (84 − 60) / 2 = 72 positions' worth, from 60 to
    // 72.
    s.records = {{Format(kChoice, 0, 0), 1, 10, 2},   {Format(kDirect, 1, 2), 7, 60, 84},
                 {Format(kDirect, 0, 1), 5, 50, 100}, {Format(kDirect, 0, 1), 5, 25, 100},
                 {Format(kDirect, 0, 1), 8, 0, 60},   {Format(kIndexed, 0, 5), 4, 5, 59},
                 {Format(kDirect, 2, 5), 2, 0, 90}};
    s.hideLists = {{4, 5, 6}, {3}};
    // The conditions say: Run Mode 1 hides list 0 {4, 5, 6}; Run Mode 1 hides list 1 {3}; Run Mode
    // 2 hides list 1 {3}.
    s.conditions = {{0, 1, 0}, {0, 1, 1}, {0, 2, 1}};
    s.padTo = 512;
    return s;
}

ParamSpec TimingBlock() {
    ParamSpec p;
    p.profileSize = 7;
    // Profile 0 is the active one. Its bytes give the texts expected in
    // RefreshShowsTheActiveProfile, for example Run Mode 0 → text 10 "Practice".
    p.profiles = {
        {0, 74, 100, 100, 10, 29, 45}, {1, 60, 50, 25, 0, 5, 0}, {2, 84, 80, 30, 0, 0, 90}};
    p.pages = std::vector<PageSpec>{{"General Settings", {0, 1, 3, 2}},
                                    {"Advanced Timing Settings", {4, 5, 6}}};
    p.names = std::vector<std::string>{"TC Blinky", "Drift", "Crawler"};
    p.padTo = 256;
    return p;
}

struct Loaded {
    SettingsModel model;
    bool extended = false;
};

// The parameter block goes in before the attribute table, and RefreshPages then builds rows and
// pages from both.
void Load(Loaded& l, const AttribSpec& table, const ParamSpec& block) {
    l.model.ParamBlockArrived(MakeParamBlock(block));
    l.model.AttribTableArrived(MakeAttribTable(table));
    l.model.RefreshPages();
}

std::vector<std::u16string> Texts(const SettingsModel& m) {
    std::vector<std::u16string> t;
    for (const auto& r : m.rows())
        t.push_back(r.valueText);
    return t;
}

// Row indices whose rows are not visible. Here rows follow parameter order, so these equal the
// parameter numbers in the hide lists.
std::vector<size_t> Hidden(const SettingsModel& m) {
    std::vector<size_t> rows;
    for (size_t r = 0; r < m.rows().size(); ++r) {
        if (!m.rows()[r].visible())
            rows.push_back(r);
    }
    return rows;
}

std::vector<size_t> Shown(const PageLayout& layout) {
    std::vector<size_t> rows;
    for (const auto& p : layout.shown)
        rows.push_back(p.row);
    return rows;
}

TEST(SettingsModel, RefreshShowsTheActiveProfile) {
    Loaded l;
    Load(l, TimingTable(), TimingBlock());
    const SettingsModel& m = l.model;
    ASSERT_EQ(m.rows().size(), 7u);
    EXPECT_EQ(m.rows()[0].label, u"Run Mode");
    // Turbo Delay byte 45 with 2 decimals reads "0.45 Sec", and Accel. Boost 10 takes its unit
    // from texts[8], shown as a degree sign.
    EXPECT_EQ(Texts(m), (std::vector<std::u16string>{u"Practice", u"7.4V", u"100%", u"100%", u"10°",
                                                     u"15000 RPM", u"0.45 Sec"}));
    // The upper end is 60 + (84 − 60) / 2 = 72.
    EXPECT_EQ(m.rows()[1].range, (SliderRange{60, 72}));
    // Stored 74 sits at position 60 + (74 − 60) / 2 = 67.
    EXPECT_EQ(m.rows()[1].position, 67);
    // Turbo Delay has step 5, so byte 45 sits at position 45 / 5 = 9.
    EXPECT_EQ(m.rows()[6].position, 9);
    EXPECT_TRUE(Hidden(m).empty());
    EXPECT_FALSE(m.HasPendingChanges());
    ASSERT_EQ(m.pages().size(), 2u);
    EXPECT_EQ(m.pages()[0].title, u"General Settings");
    EXPECT_EQ(m.pages()[0].rows, (std::vector<uint8_t>{0, 1, 3, 2}));
}

TEST(SettingsModel, DraggingRunModeHidesAndShowsRows) {
    Loaded l;
    Load(l, TimingTable(), TimingBlock());
    SettingsModel& m = l.model;
    struct Step {
        int position;
        std::vector<size_t> hidden;
        std::u16string text;
        std::vector<size_t> generalPage;  // rows shown on the first page, in order
    } const steps[] = {
        {1, {3, 4, 5, 6}, u"Race Blinky", {0, 1, 2}},
        {2, {3}, u"Race Open", {0, 1, 2}},
        {0, {}, u"Practice", {0, 1, 3, 2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        // Run Mode is a choice, so the stored byte equals the position, as the check on
        // workingCopy()[12] shows.
        const RowChanges c = m.ApplyValue(0, s.position);
        EXPECT_TRUE(c.stored);
        EXPECT_TRUE(c.layoutNeeded);
        // Value 1 matches the first two conditions and hides rows {4, 5, 6} and {3}. Value 2
        // matches only the third and hides {3}.
        EXPECT_EQ(Hidden(m), s.hidden);
        EXPECT_EQ(m.rows()[0].valueText, s.text);
        EXPECT_EQ(m.workingCopy()[12], s.position);
        EXPECT_EQ(Shown(m.LayoutPage(0, 1.0f)), s.generalPage);
    }
    // The row below a hidden one moves up one pitch.
    m.ApplyValue(0, 1);
    // At scale 1, rows start at y = 15 with a pitch of 28. With row 3 hidden, row 2 is the third
    // shown row and takes slot 2.
    EXPECT_EQ(m.LayoutPage(0, 1.0f).shown[2].y, 15 + 2 * 28);
    // Every row on the second page (4, 5, 6) is hidden by value 1.
    EXPECT_TRUE(m.LayoutPage(1, 1.0f).shown.empty());
    m.ApplyValue(0, 0);
    EXPECT_EQ(m.LayoutPage(0, 1.0f).shown[3].y, 15 + 3 * 28);
    // Back at the stored bytes: nothing pending.
    EXPECT_FALSE(m.HasPendingChanges());
}

TEST(SettingsModel, EditsChangeOneByteOrNothing) {
    Loaded l;
    Load(l, TimingTable(), TimingBlock());
    SettingsModel& m = l.model;
    // The position of the stored byte changes nothing.
    RowChanges c = m.ApplyValue(1, 67);
    EXPECT_FALSE(c.stored);
    EXPECT_TRUE(c.rows.empty());
    EXPECT_FALSE(m.HasPendingChanges());

    const auto before = m.workingCopy();
    // Position 61 writes 60 + (61 − 60) × 2 = 62, shown as "6.2V".
    c = m.ApplyValue(1, 61);
    EXPECT_TRUE(c.stored);
    // SBEC is not a condition parameter, so no relayout is needed.
    EXPECT_FALSE(c.layoutNeeded);
    EXPECT_EQ(c.rows, (std::vector<size_t>{1}));
    EXPECT_EQ(m.rows()[1].valueText, u"6.2V");
    EXPECT_TRUE(m.HasPendingChanges());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differing += before[i] != m.workingCopy()[i];
    EXPECT_EQ(differing, 1u);
    EXPECT_EQ(m.workingCopy()[12 + 1], 62);

    // Positions beyond the range are clamped like the slider does; bad rows are ignored.
    m.ApplyValue(1, 1000);
    EXPECT_EQ(m.workingCopy()[12 + 1], 84);
    EXPECT_TRUE(m.ApplyValue(99, 5).rows.empty());
}

// RefreshPages itself writes the byte that the clamped slider position stands for, and so leaves
// changes pending. For example, 63 lies off the step 2 grid, lands at position 61, and becomes 62.
TEST(SettingsModel, RefreshReplacesBytesTheSliderCannotHold) {
    struct Case {
        const char* what;
        size_t param;
        uint8_t stored;
        uint8_t becomes;
        std::u16string text;
    } const cases[] = {
        {"off the step grid", 1, 63, 62, u"6.2V"},
        {"below min", 1, 0, 60, u"6.0V"},
        {"above max", 1, 255, 84, u"8.4V"},
        {"choice above max", 0, 0xFF, 2, u"Race Open"},
        {"indexed above max", 5, 200, 59, u"30000 RPM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParamSpec block = TimingBlock();
        block.profiles[0][c.param] = c.stored;
        Loaded l;
        l.model.ParamBlockArrived(MakeParamBlock(block));
        l.model.AttribTableArrived(MakeAttribTable(TimingTable()));
        const RowChanges changes = l.model.RefreshPages();
        EXPECT_TRUE(changes.stored);
        EXPECT_EQ(l.model.workingCopy()[12 + c.param], c.becomes);
        EXPECT_EQ(l.model.rows()[c.param].valueText, c.text);
        EXPECT_TRUE(l.model.HasPendingChanges());
    }
}

TEST(SettingsModel, OnlyTheFirstEightConditionsHide) {
    AttribSpec table = TimingTable();
    table.hideLists = {{1}, {2}};
    // Conditions 0..7 never hold; condition 8 would hide "SBEC Voltage" while Run Mode is 0.
    table.conditions.assign(8, {6, 200, 1});
    table.conditions.push_back({0, 0, 0});
    Loaded l;
    Load(l, table, TimingBlock());
    EXPECT_EQ(l.model.EvaluateConditions(0, 0), 9);
    // Condition 8 would hide row 1, but no flag is set for it and no row hides.
    EXPECT_EQ(l.model.conditionFlags(), 0);
    EXPECT_TRUE(Hidden(l.model).empty());

    // Two conditions on the same parameter with the same hide list: hidden for either value.
    table = TimingTable();
    table.conditions = {{0, 1, 1}, {0, 2, 1}};
    Load(l, table, TimingBlock());
    for (int v : {1, 2, 0}) {
        l.model.ApplyValue(0, v);
        // Either value 1 or value 2 sets hide list 1 and hides row 3. Back at 0, nothing is
        // hidden.
        EXPECT_EQ(Hidden(l.model), v == 0 ? std::vector<size_t>{} : std::vector<size_t>{3});
    }
}

// Without a page table, rows are cut into pages of nine in row order and titled "Page N". A page
// table lists parameter numbers, which are mapped to rows.
TEST(SettingsModel, PagesFromThePageTableOrNineRowsEach) {
    AttribSpec table;
    table.texts = {"Disable", ""};
    for (uint8_t k = 0; k < 10; ++k) {
        // Listed in reverse parameter order.
        table.items.push_back({"Row " + std::to_string(k), uint8_t(9 - k)});
        table.records.push_back({Format(kDirect, 0, 1), 1, 0, 100});
    }
    ParamSpec block;
    block.profileSize = 10;
    block.profiles = {std::vector<uint8_t>(10, 5)};

    Loaded l;
    Load(l, table, block);  // no page table
    ASSERT_EQ(l.model.pages().size(), 2u);
    EXPECT_EQ(l.model.pages()[0].title, u"Page 1");
    EXPECT_EQ(l.model.pages()[0].rows, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(l.model.pages()[1].title, u"Page 2");
    EXPECT_EQ(l.model.pages()[1].rows, (std::vector<uint8_t>{9}));

    // Parameters 6, 7, 8 are rows 3, 2, 1; 42 names no row and is left out.
    block.pages = std::vector<PageSpec>{{"Brake Settings", {6, 7, 42, 8}}};
    Loaded t;
    Load(t, table, block);
    ASSERT_EQ(t.model.pages().size(), 1u);
    EXPECT_EQ(t.model.pages()[0].rows, (std::vector<uint8_t>{3, 2, 1}));
    EXPECT_EQ(Shown(t.model.LayoutPage(0, 1.0f)), (std::vector<size_t>{3, 2, 1}));

    // No entries and no page table: no rows and no tabs.
    Loaded e;
    // Clearing the entries and dropping the page table leaves no rows to page.
    table.items.clear();
    block.pages.reset();
    Load(e, table, block);
    EXPECT_TRUE(e.model.rows().empty());
    EXPECT_TRUE(e.model.pages().empty());
}

TEST(SettingsModel, KeepPagesOnceKeepsTheTabsOfOneRebuild) {
    Loaded l;
    Load(l, TimingTable(), TimingBlock());
    // pagesGeneration counts the page rebuilds, so an unchanged value means the tabs were kept.
    const unsigned generation = l.model.pagesGeneration();
    DataBlock saved;
    // Saving sets the flag that keeps the pages through the next attribute table arrival.
    ASSERT_TRUE(l.model.SaveParams(saved, false));
    EXPECT_TRUE(l.model.keepsPagesOnce());
    l.model.AttribTableArrived(MakeAttribTable(TimingTable()));
    // The first arrival after the save keeps the tabs and clears the flag.
    EXPECT_EQ(l.model.pagesGeneration(), generation);
    EXPECT_FALSE(l.model.keepsPagesOnce());
    EXPECT_EQ(l.model.rows().size(), 7u);
    l.model.AttribTableArrived(MakeAttribTable(TimingTable()));
    // The second arrival rebuilds the pages again.
    EXPECT_EQ(l.model.pagesGeneration(), generation + 1);
}

TEST(SettingsModel, BlocksThatDisagreeAreNeverWrittenOutside) {
    AttribSpec table = TimingTable();
    // Profiles are 7 bytes, numbered 0..6, so parameter 7 has no byte in the profile.
    table.items.push_back({"Beyond", 7});  // parameter 7 with a profile size of 7
    table.records.push_back({Format(kDirect, 0, 0), 5, 0, 100});  // step 0
    Loaded l;
    Load(l, table, TimingBlock());
    const auto before = l.model.workingCopy();
    EXPECT_FALSE(l.model.storedByte(7));
    EXPECT_FALSE(l.model.ApplyValue(7, 50).stored);
    // A row without a byte shows an empty value text.
    EXPECT_EQ(l.model.rows()[7].valueText, u"");
    EXPECT_EQ(l.model.workingCopy(), before);

    // An active profile beyond the profiles: no row has a byte, nothing is written.
    ParamSpec block = TimingBlock();
    // Only 3 profiles exist, so active profile 9 has no bytes to show or write.
    block.activeProfile = 9;
    Loaded b;
    Load(b, TimingTable(), block);
    EXPECT_FALSE(b.model.profileSelection());
    for (size_t r = 0; r < b.model.rows().size(); ++r) {
        EXPECT_FALSE(b.model.ApplyValue(r, 1).stored);
    }
    EXPECT_FALSE(b.model.HasPendingChanges());
}

TEST(SettingsModel, ProfileListAndSelection) {
    Loaded l;
    Load(l, TimingTable(), TimingBlock());
    // A name slot gives "#NN_" followed by the name. A profile without a slot gets "Profile #NN"
    // instead.
    EXPECT_EQ(l.model.profileListTexts(),
              (std::vector<std::u16string>{u"#01_TC Blinky", u"#02_Drift", u"#03_Crawler"}));
    EXPECT_EQ(l.model.profileSelection(), 0u);

    // Selecting the active profile changes nothing.
    RowChanges c = l.model.SelectProfile(0);
    EXPECT_FALSE(c.stored);
    EXPECT_FALSE(l.model.HasPendingChanges());

    // Byte 11 holds the active profile number. Profile 1's bytes give Run Mode 1 → "Race Blinky",
    // SBEC 60 → "6.0V", and the hides for value 1.
    c = l.model.SelectProfile(1);
    EXPECT_TRUE(c.stored);
    EXPECT_EQ(l.model.workingCopy()[11], 1);
    EXPECT_EQ(l.model.rows()[0].valueText, u"Race Blinky");
    EXPECT_EQ(l.model.rows()[1].valueText, u"6.0V");
    EXPECT_EQ(Hidden(l.model), (std::vector<size_t>{3, 4, 5, 6}));
    EXPECT_TRUE(l.model.HasPendingChanges());
    EXPECT_FALSE(l.model.SelectProfile(3).stored);  // no such profile

    // Fewer name slots than profiles, and no name table at all.
    ParamSpec block = TimingBlock();
    block.names = std::vector<std::string>{"Only"};
    Load(l, TimingTable(), block);
    EXPECT_EQ(l.model.profileListTexts(),
              (std::vector<std::u16string>{u"#01_Only", u"Profile #02", u"Profile #03"}));
    block.names.reset();
    Load(l, TimingTable(), block);
    EXPECT_EQ(l.model.profileListTexts(),
              (std::vector<std::u16string>{u"Profile #01", u"Profile #02", u"Profile #03"}));
}

// Each expected byte holds n in its low four bits and n + 1 in its high four, and for 15 the carry
// to 16 wraps to 0, giving 0x0F.
TEST(SettingsModel, SaveAndResetFillTheParamBlock) {
    EXPECT_EQ(SettingsModel::ResetRequestByte(0), 0x10);
    EXPECT_EQ(SettingsModel::ResetRequestByte(2), 0x32);
    EXPECT_EQ(SettingsModel::ResetRequestByte(14), 0xFE);
    EXPECT_EQ(SettingsModel::ResetRequestByte(15), 0x0F);

    struct Case {
        bool extended;
        uint8_t featureLevel;
        uint8_t code;
        bool hold;
    } const cases[] = {{false, 20, CmdWriteParams, false},
                       {true, 253, CmdWriteParamsExt, false},
                       {false, 254, CmdWriteParams, true},
                       {true, 255, CmdWriteParamsExt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.featureLevel);
        Loaded l;
        Load(l, TimingTable(), TimingBlock());
        l.model.SelectProfile(2);
        l.model.ApplyValue(2, 60);  // an unsaved edit goes along
        DataBlock block;
        // The reset request replaces byte 11 only in the outgoing block. The length covers the
        // whole working copy, and the command depends on the extended flag.
        ASSERT_TRUE(l.model.ResetProfile(block, c.extended));
        EXPECT_EQ(block.data.size(), l.model.workingCopy().size());
        EXPECT_EQ(block.length, block.data.size());
        EXPECT_EQ(block.data[11], 0x32);
        // Profile 2 starts at 12 + 2 × 7 = 26, so parameter 2 lies at byte 28. Forward Power has
        // step 1, so position 60 writes 60.
        EXPECT_EQ(block.data[12 + 2 * 7 + 2], 60);
        EXPECT_EQ(block.code, c.code);
        // Of the levels tried, only 254 and 255 hold the link after a reset.
        EXPECT_EQ(SettingsModel::HoldsLinkAfterReset(c.featureLevel), c.hold);
        EXPECT_TRUE(l.model.keepsPagesOnce());
        EXPECT_EQ(l.model.workingCopy()[11], 2);  // the request goes only to the ESC
    }

    Loaded l;
    Load(l, TimingTable(), TimingBlock());
    l.model.ApplyValue(1, 61);
    DataBlock block;
    ASSERT_TRUE(l.model.SaveParams(block, false));
    EXPECT_EQ(block.data, l.model.workingCopy());
    EXPECT_EQ(block.code, CmdWriteParams);
    EXPECT_TRUE(l.model.keepsPagesOnce());
    // After saving, the working copy counts as stored.
    EXPECT_FALSE(l.model.HasPendingChanges());

    SettingsModel empty;
    // A model with no loaded blocks has nothing to save or reset.
    EXPECT_FALSE(empty.SaveParams(block, false));
    EXPECT_FALSE(empty.ResetProfile(block, false));
}

TEST(SettingsModel, LayoutScalesAndWidens) {
    Loaded l;
    Load(l, TimingTable(), TimingBlock());
    const PageLayout at125 = l.model.LayoutPage(0, 1.25f);
    EXPECT_EQ(at125.windowWidth, 737);
    EXPECT_EQ(at125.windowHeight, 625);
    ASSERT_EQ(at125.shown.size(), 4u);
    // At scale 1.25, rows start at 15 × 1.25 and the pitch is 28 × 1.25 = 35. Row slot 2 gives
    // 18.75 + 70, cut to 88.
    EXPECT_EQ(at125.shown[2].y, 88);
    EXPECT_EQ(at125.shown[2].labelX, 6);
    EXPECT_EQ(at125.shown[2].sliderX, 178);
    EXPECT_EQ(at125.shown[2].valueX, 178 + 325);
    EXPECT_EQ(at125.shown[2].height, 35);
    // No page, or a page number past the two pages, shows no rows.
    EXPECT_TRUE(l.model.LayoutPage(std::nullopt, 1.0f).shown.empty());
    EXPECT_TRUE(l.model.LayoutPage(7, 1.0f).shown.empty());

    // Without controls the width stays the same, the height shrinks to 212, and no rows are
    // placed.
    l.model.DestroyControls();
    const PageLayout compact = l.model.LayoutPage(0, 1.25f);
    EXPECT_EQ(compact.windowWidth, 737);
    EXPECT_EQ(compact.windowHeight, 212);
    EXPECT_TRUE(compact.shown.empty());

    // 128 unhidden rows widen the window.
    AttribSpec wide;
    wide.texts = {"Disable", ""};
    for (int k = 0; k < 128; ++k) {
        wide.items.push_back({"r", uint8_t(k)});
        wide.records.push_back({Format(kDirect, 0, 1), 1, 0, 100});
    }
    ParamSpec block;
    block.profileSize = 128;
    block.profiles = {std::vector<uint8_t>(128, 1)};
    Load(l, wide, block);
    EXPECT_EQ(l.model.LayoutPage(0, 1.0f).windowWidth, 935);
    // 128 rows in pages of nine need 15 pages (14 full pages plus 2 rows).
    EXPECT_EQ(l.model.pages().size(), 15u);
}

}  // namespace
}  // namespace torvik
