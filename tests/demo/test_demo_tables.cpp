// The demo models' blocks, decoded with the panel's own parsers, against the product's tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "demo/demo_tables.h"
#include "expected_tables.h"
#include "pages/model/attrib_table.h"
#include "pages/model/param_block.h"

namespace torvik::demo {
namespace {

using expected::bytesOf;
using expected::deviceText;

// Big-endian 16-bit value at `pos`. at() throws on a position past the end, so a bad offset fails
// the test instead of reading outside the block.
uint16_t be16(const std::vector<uint8_t>& b, size_t pos) {
    return static_cast<uint16_t>(b.at(pos) << 8 | b.at(pos + 1));
}

// Returns the position just after the NUL that ends the text at `pos`. Without a NUL it records a
// failure and returns size + 1, so a fill check that starts there checks nothing.
size_t textEnd(const std::vector<uint8_t>& b, size_t pos) {
    const auto nul = std::find(b.begin() + static_cast<std::ptrdiff_t>(pos), b.end(), 0);
    EXPECT_NE(nul, b.end()) << "text at " << pos << " has no terminator";
    return static_cast<size_t>(nul - b.begin()) + 1;
}

// Each instance gets one expected::Model. The members are built in declaration order: the two byte
// vectors first, then the AttribTable and ParamBlock parsers over them. Moving `table` or `block`
// above the vectors would build them from vectors not yet made.
class DemoModelTest : public ::testing::TestWithParam<expected::Model> {
  protected:
    const expected::Model& want = GetParam();
    const std::vector<uint8_t> attribBytes = demoAttribTable(want.model);
    const std::vector<uint8_t> paramBytes = demoParamBlock(want.model);
    const AttribTable table{attribBytes};
    const ParamBlock block{paramBytes};
};

TEST_P(DemoModelTest, RowsMatchTheirRecordsAndChoices) {
    // Items come out in table order, so row i of the expected list must match item i.
    const auto items = table.BuildItems();
    ASSERT_EQ(items.size(), want.rows.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const auto& row = want.rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + " " + row.name);
        EXPECT_EQ(item.paramIndex, row.param);
        EXPECT_EQ(item.name, deviceText(row.name));
        EXPECT_EQ(item.kind, row.kind);
        EXPECT_EQ(item.decimals, row.decimals);
        EXPECT_EQ(item.step, row.step);
        EXPECT_EQ(item.unit, deviceText(row.unit));
        EXPECT_EQ(item.min, row.min);
        EXPECT_EQ(item.max, row.max);
        if (row.choiceCount == 0) {
            EXPECT_FALSE(item.choices.has_value());
            continue;
        }
        // For a choice row, `choices` holds the text-table index of the first choice, which equals
        // the row's min. The row's max is the last choice index, so the count is max + 1; for
        // example, min 10 and max 1 cover entries 10 and 11.
        ASSERT_EQ(item.choices, std::optional<uint16_t>(row.min));
        ASSERT_EQ(size_t{row.max} + 1, row.choiceCount);
        // Choice c is text-table entry min + c.
        auto choice = [&](size_t c) { return std::string(table.textTableEntry(row.min + c)); };
        for (size_t c = 0; c < row.firstChoices.size(); ++c)
            EXPECT_EQ(choice(c), deviceText(row.firstChoices[c])) << "choice " << c;
        // `tail` is the index of the first choice in `lastChoices`. When a short list is given in
        // full, the first and last lists overlap and those choices are checked twice.
        const size_t tail = row.choiceCount - row.lastChoices.size();
        for (size_t c = 0; c < row.lastChoices.size(); ++c)
            EXPECT_EQ(choice(tail + c), deviceText(row.lastChoices[c])) << "choice " << tail + c;
        // The lists completed between the given ends must still be real, distinct choices.
        std::set<std::string> seen;
        // The choices between the ends that are given are checked only for being non-empty and for
        // not repeating.
        for (size_t c = 0; c < row.choiceCount; ++c) {
            EXPECT_FALSE(choice(c).empty()) << "choice " << c;
            EXPECT_TRUE(seen.insert(choice(c)).second) << "choice " << c << " repeats";
        }
    }
}

// The first ten text-table entries are the same in every model: "Disable" and then the unit texts
// that rows refer to by index.
TEST_P(DemoModelTest, TextTableStartsWithDisableAndTheUnits) {
    const std::vector<std::string> head = {"Disable", "",   " Sec", "Hz", "00 RPM",
                                           "%",       "0%", "V",    "°",  " Pole"};
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(table.textTableEntry(i), deviceText(head[i])) << "position " << i;
}

TEST_P(DemoModelTest, ConditionsAndHideLists) {
    ASSERT_EQ(table.conditionCount(), want.conditions.size());
    for (size_t i = 0; i < want.conditions.size(); ++i) {
        // Condition i and hide list i belong together; both are looked up by the same index.
        const auto cond = table.condition(i);
        ASSERT_TRUE(cond.has_value());
        EXPECT_EQ(cond->paramIndex, want.conditions[i].param);
        EXPECT_EQ(cond->value, want.conditions[i].value);
        EXPECT_EQ(table.hideList(i), want.conditions[i].hides) << "hide list " << i;
    }
}

TEST_P(DemoModelTest, HeaderProfilesAndNames) {
    const auto header = bytesOf(want.header);
    // Compares only the bytes the expected header gives, bytes 0 to 11.
    EXPECT_TRUE(std::equal(header.begin(), header.end(), paramBytes.begin()));
    EXPECT_EQ(block.profileCount(), want.profileCount);
    EXPECT_EQ(block.profileSize(), want.profileSize);
    // Every demo block as stored has profile 0 active.
    EXPECT_EQ(block.activeProfile(), 0);

    ASSERT_EQ(want.profiles.size(), want.profileCount);
    const auto names = block.profileNames();
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->position, want.profileNamesOffset);
    EXPECT_EQ(names->count, want.nameCount);
    EXPECT_EQ(names->width, want.nameWidth);
    for (unsigned p = 0; p < want.profileCount; ++p) {
        SCOPED_TRACE("profile " + std::to_string(p));
        EXPECT_EQ(block.profileName(*names, p), want.profiles[p].name);
        // The expected hex of each profile is compared with exactly profileSize bytes starting at
        // the position the parser reports.
        const auto pos = block.profilePosition(p);
        ASSERT_TRUE(pos.has_value());
        const std::vector<uint8_t> stored(
            paramBytes.begin() + static_cast<std::ptrdiff_t>(*pos),
            paramBytes.begin() + static_cast<std::ptrdiff_t>(*pos + want.profileSize));
        EXPECT_EQ(stored, bytesOf(want.profiles[p].hex));
    }
    // The two bytes after the profiles, then the table offsets at E.
    const size_t afterProfiles = 12 + want.profileCount * want.profileSize;
    EXPECT_EQ(be16(paramBytes, afterProfiles), 0);
    EXPECT_EQ(block.pageTableOffset(), std::optional<uint16_t>(want.pageTableOffset));
    EXPECT_EQ(block.profileNamesOffset(), std::optional<uint16_t>(want.profileNamesOffset));
}

TEST_P(DemoModelTest, PagesInDisplayOrder) {
    // Page records come back in display order; each page gives its title and its parameter
    // indices.
    const auto pages = block.pageTable();
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), want.pages.size());
    for (size_t i = 0; i < pages->size(); ++i) {
        EXPECT_EQ((*pages)[i].title, want.pages[i].title);
        EXPECT_EQ((*pages)[i].params, want.pages[i].params) << want.pages[i].title;
    }
}

// The bytes the panel does not read, and the fill: every byte after the last thing a reader can
// reach is 0xFF.
TEST_P(DemoModelTest, AttribTableLayoutAndFill) {
    // The walk follows every offset a reader can take and keeps in `end` the furthest byte any of
    // them reaches. Everything from there to the end of the block must be fill.
    ASSERT_EQ(attribBytes.size(), kDemoAttribTableSize);
    EXPECT_EQ(attribBytes[0], want.firstByte);
    // The offsets of the item list, the text table, the records and the conditions are read from
    // bytes 1, 3, 7 and 9.
    const size_t items = be16(attribBytes, 1), texts = be16(attribBytes, 3);
    const size_t records = be16(attribBytes, 7), conditions = be16(attribBytes, 9);
    const size_t n = attribBytes.at(items);
    // The item list is a count byte followed by four-byte entries: a text offset in bytes 0-1,
    // 0xFF in byte 2 and the parameter in byte 3.
    size_t end = items + 1 + 4 * n;
    uint8_t lastParam = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t entry = items + 1 + 4 * i;
        EXPECT_EQ(attribBytes.at(entry + 2), 0xFF) << "entry " << i;
        const uint8_t param = attribBytes.at(entry + 3);
        EXPECT_EQ(param & 0x80, 0) << "entry " << i << " is a nested group";
        lastParam = std::max(lastParam, param);
        end = std::max(end, textEnd(attribBytes, be16(attribBytes, entry)));
        // Records are five bytes per parameter, indexed by parameter number, and the first byte of
        // each row's record must be 0.
        EXPECT_EQ(attribBytes.at(records + 5 * param), 0) << "record " << int{param};
    }
    // The record area reaches through the record of the highest parameter that has a row.
    end = std::max(end, records + 5 * (size_t{lastParam} + 1));
    // The condition area is a count byte followed by two bytes per condition.
    const size_t m = attribBytes.at(conditions);
    end = std::max(end, conditions + 1 + 2 * m);
    for (size_t i = 0; i < m; ++i) {
        // The hide-list offsets start at byte 11, two bytes per condition. Each list is a length
        // byte followed by that many parameter bytes.
        const size_t list = be16(attribBytes, 11 + 2 * i);
        end = std::max(end, list + 1 + attribBytes.at(list));
    }
    // Texts reached through the text table: units and every row's choices.
    size_t lastEntry = 9;
    for (const auto& row : want.rows)
        if (row.choiceCount)
            lastEntry = std::max(lastEntry, size_t{row.min} + row.max);
    for (size_t e = 0; e <= lastEntry; ++e)
        end = std::max(end, textEnd(attribBytes, be16(attribBytes, texts + 2 * e)));
    // ASSERT stops at the first byte that is not fill, so one bad region gives one message.
    for (size_t pos = end; pos < attribBytes.size(); ++pos)
        ASSERT_EQ(attribBytes[pos], 0xFF)
            << "fill byte at " << pos << " (content ends at " << end << ")";
}

TEST_P(DemoModelTest, ParamBlockLayoutAndFill) {
    ASSERT_EQ(paramBytes.size(), kDemoParamBlockSize);
    // The page table is a count byte and 0xFF, then the page records. Each record holds an even
    // length byte, 0xFF, a two-byte title offset and the parameter list. The list ends in 0xFF and
    // the record is padded with zeros up to its length.
    const size_t table = want.pageTableOffset;
    EXPECT_EQ(paramBytes.at(table), want.pages.size());
    EXPECT_EQ(paramBytes.at(table + 1), 0xFF);
    size_t end = table + 2;
    for (size_t i = 0; i < want.pages.size(); ++i) {
        SCOPED_TRACE(want.pages[i].title);
        const size_t record = end;
        const size_t length = paramBytes.at(record);
        EXPECT_EQ(length % 2, 0u);
        EXPECT_EQ(paramBytes.at(record + 1), 0xFF);
        // Position of the 0xFF that ends this page's list: the four header bytes of the record
        // plus one byte per parameter.
        const size_t stop = record + 4 + want.pages[i].params.size();
        EXPECT_EQ(paramBytes.at(stop), 0xFF);
        for (size_t pad = stop + 1; pad < record + length; ++pad)
            EXPECT_EQ(paramBytes.at(pad), 0);
        end = record + length;
    }
    // A second pass over the same records follows their length bytes to the title texts, which may
    // lie beyond the records.
    for (size_t i = 0, record = table + 2; i < want.pages.size(); ++i) {
        end = std::max(end, textEnd(paramBytes, be16(paramBytes, record + 2)));
        record += paramBytes.at(record);
    }
    // Name slots are NUL-padded.
    const size_t names = want.profileNamesOffset;
    for (size_t p = 0; p < want.profileCount; ++p) {
        // Name slots begin two bytes past the name table's offset, each nameWidth bytes wide.
        // Every byte after a name up to the end of its slot must be zero.
        const size_t slot = names + 2 + p * want.nameWidth;
        for (size_t b = slot + want.profiles[p].name.size(); b < slot + want.nameWidth; ++b)
            EXPECT_EQ(paramBytes.at(b), 0) << "slot " << p;
    }
    end = std::max(end, names + 2 + want.profileCount * want.nameWidth);
    for (size_t pos = end; pos < paramBytes.size(); ++pos)
        ASSERT_EQ(paramBytes[pos], 0xFF) << "fill byte at " << pos;
}

// Each model's info names its two resource ids, and its code and key must both lead back to the
// same model.
TEST_P(DemoModelTest, BinItemsAndModelInfo) {
    const auto& info = demoModelInfo(want.model);
    EXPECT_EQ(info.attribTableId, want.attribId);
    EXPECT_EQ(info.paramBlockId, want.paramId);
    EXPECT_EQ(binResource(want.attribId), attribBytes);
    EXPECT_EQ(binResource(want.paramId), paramBytes);
    EXPECT_EQ(demoModelForCode(info.modelCode), want.model);
    EXPECT_EQ(demoModelFromKey(info.key), want.model);
}

// Each instance is named after its model's key.
INSTANTIATE_TEST_SUITE_P(Demo, DemoModelTest, ::testing::ValuesIn(expected::models()),
                         [](const auto& info) {
                             return std::string(demoModelInfo(info.param.model).key);
                         });

TEST(DemoModelChoice, CodesAndNamesThatSelectNoOwnTables) {
    // Only 'X' and 'j' pick their own tables; every other code shows the Zentra GT.
    for (uint8_t code : {uint8_t{'Y'}, uint8_t{'k'}, uint8_t{'['}, uint8_t{0}, uint8_t{0xFE}})
        EXPECT_EQ(demoModelForCode(code), DemoModel::ZentraGT) << int{code};
    // Not one of these keys, the empty string among them, selects a demo model.
    for (const char* key : {"", "GT", "zentra", "mini "})
        EXPECT_FALSE(demoModelFromKey(key));
    // Ids with no resource give an empty vector, whether zero, negative, or between or beyond the
    // real ids.
    for (int id : {0, 128, 135, 139, 144, -133})
        EXPECT_TRUE(binResource(id).empty()) << id;
}

}  // namespace
}  // namespace torvik::demo
