/*
 * Tests for parsing the attribute table and the parameter block from byte images that the test
 * builder makes. The attribute table gives one ParamItem for each entry, expands nested groups,
 * and exposes its conditions and hide lists. The parameter block gives the header, profile
 * positions, the page table and profile name slots. Most tests also damage an offset or cut the
 * image short, and expect absent or empty results instead of reads past the end.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "block_builder.h"
#include "pages/model/attrib_table.h"
#include "pages/model/param_block.h"

namespace torvik {
namespace {

using test::AttribSpec;
using test::Entry;
using test::Format;
using test::MakeAttribTable;
using test::MakeParamBlock;
using test::PageSpec;
using test::ParamSpec;
using test::Record;

// Collects each item's paramIndex in build order, so the expected vectors below list parameter
// numbers rather than names.
std::vector<uint8_t> Names(const std::vector<ParamItem>& items) {
    std::vector<uint8_t> params;
    for (const auto& i : items)
        params.push_back(i.paramIndex);
    return params;
}

// Each record is a format (kind, decimals, step), a unit text number, min and max, looked up by an
// entry's parameter number. "Solid Timing" is parameter 2, so it reads record 2, whose unit byte
// 0xF8 keeps 8 in its low four bits and names texts[8].
AttribSpec ThreeRows() {
    AttribSpec s;
    s.items = {{"Run Mode", 0}, {"Solid Timing", 2}, {"SBEC Voltage", 1}};
    s.texts = {"Disable", "",     " Sec",  "Hz",       "00 RPM",      "%",        "0%",
               "V",       "\xDF", " Pole", "Practice", "Race Blinky", "Race Open"};
    s.records = {
        {Format(2, 0, 0), 1, 10, 2}, {Format(0, 1, 1), 7, 60, 74}, {Format(0, 0, 1), 0xF8, 0, 10}};
    return s;
}

// Entries come out in table order, and record 0 is a choice whose min 10 becomes the first choice
// text number.
TEST(AttribTable, BuildsOneItemPerEntryFromItsRecord) {
    const AttribTable table(MakeAttribTable(ThreeRows()));
    const auto items = table.BuildItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(Names(items), (std::vector<uint8_t>{0, 2, 1}));

    EXPECT_EQ(items[0].name, "Run Mode");
    EXPECT_EQ(items[0].kind, ValueKind::Choice);
    EXPECT_EQ(items[0].choices, 10);
    // Choice 1 of "Run Mode" is text 10 + 1 = 11, which is "Race Blinky".
    EXPECT_EQ(table.textTableEntry(*items[0].choices + 1), "Race Blinky");

    EXPECT_EQ(items[1].name, "Solid Timing");
    EXPECT_EQ(items[1].unit, "\xDF");  // unit number from the low four bits only
    EXPECT_FALSE(items[1].choices);

    const ParamItem& sbec = items[2];
    EXPECT_EQ(sbec.kind, ValueKind::Direct);
    EXPECT_EQ(sbec.decimals, 1);
    EXPECT_EQ(sbec.step, 1);
    EXPECT_EQ(sbec.unit, "V");
    EXPECT_EQ(sbec.min, 60);
    EXPECT_EQ(sbec.max, 74);
}

// An entry numbered 0x80 | g names group g, with 0x80 being the top-level list. A group is spliced
// in where it is referenced, a group already on the current path is skipped, and a group number
// past the table is dropped. For example, "two groups in a cycle" runs g1 → b, g2 → c, and then
// skips g1, giving {1, 2}.
TEST(AttribTable, NestedGroupsExpandInPlaceWithoutEndlessRecursion) {
    struct Case {
        const char* what;
        std::vector<Entry> top;
        std::vector<std::vector<Entry>> nested;
        std::vector<uint8_t> rows;
    } const cases[] = {
        {"no entries", {}, {}, {}},
        {"flat", {{"a", 0}, {"b", 1}}, {}, {0, 1}},
        {"nested in place",
         {{"a", 0}, {"g1", 0x81}, {"d", 3}},
         {{{"b", 1}, {"g2", 0x82}}, {{"c", 2}}},
         {0, 1, 2, 3}},
        {"group used twice", {{"g1", 0x81}, {"g1", 0x81}}, {{{"b", 1}}}, {1, 1}},
        {"back into the top-level group", {{"a", 0}, {"g0", 0x80}, {"b", 1}}, {}, {0, 1}},
        {"group into itself", {{"g1", 0x81}, {"z", 9}}, {{{"b", 1}, {"g1", 0x81}}}, {1, 9}},
        {"two groups in a cycle",
         {{"g1", 0x81}},
         {{{"b", 1}, {"g2", 0x82}}, {{"c", 2}, {"g1", 0x81}}},
         {1, 2}},
        {"group beyond the table", {{"a", 0}, {"g9", 0x89}}, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from ThreeRows so that every parameter number used by the cases has a record and
        // texts.
        AttribSpec s = ThreeRows();
        s.items = c.top;
        s.nestedGroups = c.nested;
        EXPECT_EQ(Names(AttribTable(MakeAttribTable(s)).BuildItems()), c.rows);
    }
}

// Without a cap this tree would expand into 255^20 leaf rows, so the test checks both the row
// limit and the time taken.
TEST(AttribTable, FanOutOfNestedGroupsIsBounded) {
    // Every group refers 255 times to the next one; the rows are capped and the walk ends.
    AttribSpec s;
    s.records.resize(1);
    s.items.assign(255, Entry{"n", 0x81});
    // nestedGroups[g - 1] is group g, and each of its 255 entries points at group g + 1. The leaf
    // pushed after the loop becomes group 20.
    for (int g = 1; g < 20; ++g) {
        s.nestedGroups.push_back(std::vector<Entry>(255, {"n", uint8_t(0x80 | (g + 1))}));
    }
    s.nestedGroups.push_back({{"leaf", 0}});
    const AttribTable table(MakeAttribTable(s));
    const auto start = std::chrono::steady_clock::now();
    const auto items = table.BuildItems();
    EXPECT_LE(items.size(), AttribTable::kMaxItems);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Each condition is {parameter, value, hide list number}. Conditions 1 and 2 both use hide list 1,
// which holds {3}.
TEST(AttribTable, ConditionsAndSharedHideLists) {
    AttribSpec s = ThreeRows();
    s.hideLists = {{19, 20, 21}, {3}};
    s.conditions = {{0, 1, 0}, {0, 1, 1}, {0, 2, 1}};
    const AttribTable table(MakeAttribTable(s));
    // Three conditions are stored, so condition(3) below is absent.
    ASSERT_EQ(table.conditionCount(), 3);
    EXPECT_EQ(table.condition(2)->paramIndex, 0);
    EXPECT_EQ(table.condition(2)->value, 2);
    EXPECT_FALSE(table.condition(3));
    EXPECT_EQ(table.hideList(0), (std::vector<uint8_t>{19, 20, 21}));
    // hideList is looked up by condition number, so two conditions sharing list 1 return equal
    // lists, and hideLists() has one entry per condition rather than per stored list.
    EXPECT_EQ(table.hideList(1), table.hideList(2));
    EXPECT_EQ(table.hideLists().size(), 3u);
}

// Each case overwrites one header offset, at byte 1, 3, 7 or 9, with 0xFF and 0xF0, which points
// far beyond this small table. Only the part that depends on that offset is checked.
TEST(AttribTable, ReadsOutsideTheTableGiveEmptyTextsAndAbsentRecords) {
    const std::vector<uint8_t> good = MakeAttribTable(ThreeRows());
    struct Case {
        const char* what;
        size_t at;  // header offset to point outside
    } const cases[] = {{"item list", 1}, {"text table", 3}, {"records", 7}, {"conditions", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        bytes[c.at] = 0xFF;
        bytes[c.at + 1] = 0xF0;
        const AttribTable table(bytes);
        const auto items = table.BuildItems();
        if (c.at == 1) {
            EXPECT_TRUE(items.empty());
        }
        if (c.at == 3) {
            // With the text table out of reach, the unit of "SBEC Voltage" reads as an empty text
            // instead of "V".
            EXPECT_EQ(items.at(2).unit, "");
        }
        if (c.at == 7) {
            // Records out of reach leave the item as ValueKind::Reserved.
            EXPECT_EQ(items.at(2).kind, ValueKind::Reserved);
        }
        if (c.at == 9) {
            EXPECT_EQ(table.conditionCount(), 0);
        }
    }
    // Every prefix of a table parses without reading past its end (checked under ASan).
    for (size_t n = 0; n <= good.size(); ++n) {
        // Covers every length from 0 bytes to the full image, so each header field and table in
        // turn becomes truncated.
        const AttribTable table(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        const auto items = table.BuildItems();
        // Twelve characters is the longest name in ThreeRows ("Solid Timing", "SBEC Voltage"), so
        // a truncated name must not run on into following bytes.
        EXPECT_LE(items.size(), 3u);
        for (const auto& i : items)
            EXPECT_LE(i.name.size(), 12u);
    }
    // A text whose terminator lies beyond the end is empty.
    auto cut = good;
    // Dropping the last byte removes the final text's terminator, and the new last byte is
    // overwritten so that no terminator remains.
    cut.resize(cut.size() - 1);
    cut.back() = 'x';
    EXPECT_EQ(AttribTable(cut).textAt(cut.size() - 1), "");
}

// The expected offset is 14 + profiles × profile size, rounded up to even. For example, 14 + 9 ×
// 27 = 257 becomes 258, while 14 + 256 × 255 = 65294 is already even.
TEST(ParamBlock, TablesOffsetIsRoundedUpToEven) {
    struct {
        unsigned p;
        uint8_t s;
        uint16_t e;
    } const cases[] = {{12, 30, 374}, {1, 3, 18}, {2, 3, 20}, {9, 27, 258}, {256, 255, 65294}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p * 1000 + c.s);
        EXPECT_EQ(ParamTablesOffset(c.p, c.s), c.e);
    }
}

// Profile 0 starts at byte 12. The name slot width comes from the block (21 here), not from the
// length of the stored name.
TEST(ParamBlock, ReadsHeaderPagesAndNamesOneByteFurtherWhenOdd) {
    ParamSpec spec;
    spec.profileSize = 3;  // 14 + 1 * 3 = 17: the offsets lie at 18
    spec.profiles = {{1, 2, 3}};
    spec.pages = std::vector<PageSpec>{{"General Settings", {2, 0}}, {"Brake Settings", {1}}};
    spec.names = std::vector<std::string>{"Off Road 2WD Blinky"};
    const ParamBlock block(MakeParamBlock(spec));
    EXPECT_EQ(block.profileCount(), 1u);
    EXPECT_EQ(block.profileSize(), 3);
    EXPECT_EQ(block.tablesOffset(), 18);
    EXPECT_EQ(block.profilePosition(0), 12u);
    // Only one profile exists, so profile 1 has no position.
    EXPECT_FALSE(block.profilePosition(1));

    const auto pages = block.pageTable();
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 2u);
    EXPECT_EQ((*pages)[0].title, "General Settings");
    EXPECT_EQ((*pages)[0].params, (std::vector<uint8_t>{2, 0}));
    EXPECT_EQ((*pages)[1].params, (std::vector<uint8_t>{1}));

    const auto names = block.profileNames();
    ASSERT_TRUE(names);
    EXPECT_EQ(names->count, 1);
    EXPECT_EQ(names->width, 21);
    EXPECT_EQ(block.profileName(*names, 0), "Off Road 2WD Blinky");
    // Name slot 1 lies beyond names->count, so it reads as an empty text.
    EXPECT_EQ(block.profileName(*names, 1), "");
}

TEST(ParamBlock, AbsentAndMalformedTables) {
    ParamSpec spec;
    spec.profileSize = 4;
    spec.profiles = {{0, 0, 0, 0}, {1, 1, 1, 1}};
    spec.pages = std::vector<PageSpec>{{"P", {0, 1}}};
    spec.names = std::vector<std::string>{"a", "b"};
    const auto good = MakeParamBlock(spec);
    // The page table offset sits at e and the name table offset at e + 2, each as a big-endian
    // 16-bit value. With 2 profiles of 4 bytes, e = 14 + 8 = 22.
    const size_t e = ParamTablesOffset(2, 4);

    // Both 0 and 0xFFFF in an offset mean that the table is absent.
    for (uint16_t none : {uint16_t{0}, uint16_t{0xFFFF}}) {
        auto bytes = good;
        bytes[e] = bytes[e + 2] = uint8_t(none >> 8);
        bytes[e + 1] = bytes[e + 3] = uint8_t(none);
        const ParamBlock block(bytes);
        EXPECT_FALSE(block.pageTable());
        EXPECT_FALSE(block.profileNames());
    }
    {
        // Offsets pointing at the last byte: the table heads would lie outside.
        auto bytes = good;
        const auto last = uint16_t(bytes.size() - 1);
        bytes[e] = bytes[e + 2] = uint8_t(last >> 8);
        bytes[e + 1] = bytes[e + 3] = uint8_t(last);
        EXPECT_FALSE(ParamBlock(bytes).pageTable());
        EXPECT_FALSE(ParamBlock(bytes).profileNames());
    }
    {
        // A page record claiming more bytes than the block has is cut at the end; the next
        // records are empty; a title outside is empty.
        auto bytes = good;
        // Reads the big-endian page table offset that the builder stored.
        const size_t table = size_t(bytes[e] << 8 | bytes[e + 1]);
        bytes[table] = 3;         // three pages
        bytes[table + 2] = 0xFE;  // L runs past the end
        bytes[table + 4] = 0xFF;  // title offset outside
        // Cutting the image at table + 8 leaves the page records only partly present.
        bytes.resize(table + 8);
        const auto pages = ParamBlock(bytes).pageTable();
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages->size(), 3u);
        EXPECT_EQ((*pages)[0].title, "");
        EXPECT_EQ((*pages)[0].params, (std::vector<uint8_t>{0, 1}));
        EXPECT_TRUE((*pages)[1].params.empty());
    }
    {
        // Slot texts end at the slot width even without a NUL.
        ParamSpec narrow = spec;
        narrow.names = std::vector<std::string>{"abcdef", "gh"};
        narrow.nameWidth = 4;
        const ParamBlock block(MakeParamBlock(narrow));
        // A width of 4 cuts "abcdef" to "abcd" even though the slot holds no NUL.
        EXPECT_EQ(block.profileName(*block.profileNames(), 0), "abcd");
    }
    // Every prefix parses without reading past its end.
    for (size_t n = 0; n <= good.size(); ++n) {
        const ParamBlock block(std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        if (auto pages = block.pageTable()) {
            EXPECT_LE(pages->size(), 1u);
        }
        if (auto names = block.profileNames())
            (void)block.profileName(*names, 1);
        // The profile count is read from the first 12 bytes. Shorter prefixes report zero
        // profiles.
        EXPECT_EQ(block.profileCount(), n >= 12 ? 2u : 0u);
    }
}

// If either side is empty there is nothing to compare, so no changes are reported.
TEST(ParamBlock, PendingChanges) {
    const std::vector<uint8_t> a{1, 2, 3};
    const std::vector<uint8_t> b{1, 2, 4};
    const std::vector<uint8_t> none;
    EXPECT_FALSE(HasPendingChanges(a, a));
    EXPECT_TRUE(HasPendingChanges(a, b));
    EXPECT_FALSE(HasPendingChanges(a, none));
    EXPECT_FALSE(HasPendingChanges(none, a));
}

}  // namespace
}  // namespace torvik
