// The block encoder on small descriptions: what it writes, read back with the panel's parsers,
// and the inconsistencies it refuses.

#include <gtest/gtest.h>

#include <functional>

#include "demo/table_encoder.h"
#include "pages/model/attrib_table.h"
#include "pages/model/param_block.h"

namespace torvik::demo {
namespace {

// Short names for the row kinds used in the descriptions below.
constexpr auto Direct = RowKind::Direct;
constexpr auto Choice = RowKind::Choice;

// The ten fixed text entries come first, then Low, High and one text with a degree sign. Mode is a
// choice row for parameter 0 whose choices are entries 10 and 11. Temp is a direct row for
// parameter 2, and parameter 1 has no row. The first two conditions have equal hide lists.
AttribTableDesc smallTable() {
    return {
        .firstByte = 1,
        .texts = {"Disable", "", " Sec", "Hz", "00 RPM", "%", "0%", "V", "°", " Pole", "Low",
                  "High", "170°F"},
        .rows = {{0, "Mode", Choice, 0, 0, UnitNone, 10, 1, {"Low", "High"}},
                 {2, "Temp", Direct, 0, 1, UnitDegree, 0, 60, {}}},
        .conditions = {{0, 1, {2}}, {0, 0, {2}}, {2, 5, {0}}},
    };
}

ParamBlockDesc smallBlock() {
    // One profile of three bytes: 12 + 3 + 2 is odd, so the table offsets move to 18.
    return {
        .header = {0x07, 0x00, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 0x00},
        .profiles = {{"Only", {0x01, 0x02, 0x03}}},
        .profileNamesOffset = 0x20,
        .nameWidth = 8,
        .pageTableOffset = 0x30,
        .pages = {{"First", {2, 0}}, {"Second", {1}}},
    };
}

// The content is padded to the requested 256 bytes.
TEST(TableEncoder, AttribTableReadsBackThroughTheParser) {
    const auto e = encodeAttribTable(smallTable(), 256);
    ASSERT_TRUE(e.ok()) << e.error;
    ASSERT_EQ(e.bytes.size(), 256u);
    const AttribTable t(e.bytes);
    const auto items = t.BuildItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, "Mode");
    EXPECT_EQ(items[0].kind, ValueKind::Choice);
    // `choices` is the entry of the first choice, so one past it is "High".
    EXPECT_EQ(t.textTableEntry(*items[0].choices + 1), "High");
    // The degree sign in the description is stored as the device byte 0xDF, both in a unit and
    // inside a longer text.
    EXPECT_EQ(items[1].unit, "\xDF");
    EXPECT_EQ(t.textTableEntry(12),
              "170\xDF"
              "F");
    // Parameter 1 has no row; its record still has a usable step.
    ASSERT_TRUE(t.record(1).has_value());
    EXPECT_NE(t.record(1)->step(), 0);
    // Conditions with equal hide lists share one list; others have their own.
    EXPECT_EQ(e.bytes[11], e.bytes[13]);
    EXPECT_EQ(e.bytes[12], e.bytes[14]);
    EXPECT_NE(e.bytes[15] << 8 | e.bytes[16], e.bytes[11] << 8 | e.bytes[12]);
    EXPECT_EQ(t.hideList(2), std::vector<uint8_t>{0});
}

TEST(TableEncoder, ParamBlockWithOddProfileAreaReadsBackThroughTheParser) {
    const auto e = encodeParamBlock(smallBlock(), 128);
    ASSERT_TRUE(e.ok()) << e.error;
    const ParamBlock b(e.bytes);
    // The padding puts the offsets at 18 even though the profile area ends at an odd position.
    EXPECT_EQ(b.tablesOffset(), 18);
    EXPECT_EQ(e.bytes[17], 0);  // the byte skipped to reach an even position
    EXPECT_EQ(b.pageTableOffset(), std::optional<uint16_t>(0x30));
    const auto names = b.profileNames();
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(b.profileName(*names, 0), "Only");
    const auto pages = b.pageTable();
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 2u);
    EXPECT_EQ((*pages)[0].title, "First");
    EXPECT_EQ((*pages)[0].params, (std::vector<uint8_t>{2, 0}));
    EXPECT_EQ((*pages)[1].title, "Second");
    // Everything past the content is filled up to the requested 128 bytes.
    EXPECT_EQ(e.bytes.back(), kFillByte);
}

TEST(TableEncoder, ParamBlockWithoutTables) {
    auto d = smallBlock();
    d.profileNamesOffset = 0;
    d.pageTableOffset = 0;
    d.pages.clear();
    d.nameWidth = 0;  // no slots to fit
    // With both offsets zero and no pages, the content ends at 22: the table offsets start at 18
    // and take four bytes.
    const auto e = encodeParamBlock(d, 64);
    ASSERT_TRUE(e.ok()) << e.error;
    const ParamBlock b(e.bytes);
    EXPECT_FALSE(b.pageTable().has_value());
    EXPECT_FALSE(b.profileNames().has_value());
    for (size_t i = 22; i < e.bytes.size(); ++i)
        EXPECT_EQ(e.bytes[i], kFillByte) << i;
}

// A case breaks one field of a valid description. blockSize keeps the default unless the case is
// about the content not fitting.
struct AttribCase {
    const char* what;
    std::function<void(AttribTableDesc&)> breakIt;
    size_t blockSize = 256;
};

TEST(TableEncoder, RefusesInconsistentAttribTables) {
    const AttribCase cases[] = {
        {"choice min off its first choice", [](auto& d) { d.rows[0].min = 11; }},
        {"choice max not the choice count", [](auto& d) { d.rows[0].max = 2; }},
        {"choices past the text table", [](auto& d) { d.texts.resize(11); }},
        {"choices on a direct row", [](auto& d) { d.rows[1].choices = {"Low"}; }},
        {"direct row without a step", [](auto& d) { d.rows[1].step = 0; }},
        {"two rows for one parameter", [](auto& d) { d.rows[1].param = 0; }},
        {"unit outside the text table", [](auto& d) { d.rows[1].unit = 13; }},
        {"four decimals", [](auto& d) { d.rows[1].decimals = 4; }},
        {"step of 16", [](auto& d) { d.rows[1].step = 16; }},
        {"parameter 128", [](auto& d) { d.rows[1].param = 128; }},
        {"text the device cannot store", [](auto& d) { d.texts[12] = "caf\u00E9"; }},
        {"name with a NUL", [](auto& d) { d.rows[1].name = std::string("Te\0mp", 5); }},
        {"hide list naming parameter 200", [](auto& d) { d.conditions[0].hides = {200}; }},
        {"content larger than the block", [](auto&) {}, 64},
    };
    // Each case starts from a fresh valid description, so the breaks do not add up and each
    // refusal comes from its own change.
    for (const auto& c : cases) {
        auto d = smallTable();
        c.breakIt(d);
        const auto e = encodeAttribTable(d, c.blockSize);
        EXPECT_FALSE(e.ok()) << c.what;
        // A refused description gives no bytes at all, not a partial block.
        EXPECT_TRUE(e.bytes.empty()) << c.what;
    }
}

struct ParamCase {
    const char* what;
    std::function<void(ParamBlockDesc&)> breakIt;
    size_t blockSize = 128;
};

// "Eight ch" is eight characters in an eight-byte slot, so it leaves no NUL. Offset 20 falls on
// the table offsets at 18 to 21. 0x22 falls inside the name table, whose slots start at 0x22.
TEST(TableEncoder, RefusesInconsistentParamBlocks) {
    const ParamCase cases[] = {
        {"header byte 1 not the profile count minus one", [](auto& d) { d.header[1] = 1; }},
        {"profile of the wrong size", [](auto& d) { d.profiles[0].bytes.push_back(0); }},
        {"no profiles", [](auto& d) { d.profiles.clear(); }},
        {"active profile outside the profiles", [](auto& d) { d.header[11] = 1; }},
        {"name that fills its slot", [](auto& d) { d.profiles[0].name = "Eight ch"; }},
        {"name table over the table offsets", [](auto& d) { d.profileNamesOffset = 20; }},
        {"page table over the name table", [](auto& d) { d.pageTableOffset = 0x22; }},
        {"pages without a page table", [](auto& d) { d.pageTableOffset = 0; }},
        {"page naming parameter 255", [](auto& d) { d.pages[0].params = {255}; }},
        {"page record longer than 255 bytes", [](auto& d) { d.pages[0].params.assign(252, 1); },
         1024},
        {"content larger than the block", [](auto&) {}, 0x30},
    };
    // Each refusal must come with an empty result, the same as for the attribute tables.
    for (const auto& c : cases) {
        auto d = smallBlock();
        c.breakIt(d);
        const auto e = encodeParamBlock(d, c.blockSize);
        EXPECT_FALSE(e.ok()) << c.what;
        EXPECT_TRUE(e.bytes.empty()) << c.what;
    }
}

TEST(TableEncoder, HexBytes) {
    // Pairs of hex digits split by single spaces, in either letter case.
    EXPECT_EQ(hexBytes("01 3C ff"), (std::vector<uint8_t>{0x01, 0x3C, 0xFF}));
    EXPECT_EQ(hexBytes(""), std::vector<uint8_t>{});
    // A lone digit, a bad digit, an odd-length group or a comma gives an empty vector, the same
    // result as empty input.
    for (const char* bad : {"1", "0G", "013", "01 3", "01,02"})
        EXPECT_TRUE(hexBytes(bad).empty()) << bad;
}

}  // namespace
}  // namespace torvik::demo
