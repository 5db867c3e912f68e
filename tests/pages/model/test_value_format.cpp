/*
 * Tests for turning a parameter byte into a slider range, a slider position and a value text, and
 * a position back into a byte. The texts come from an attribute table's text table. The tests also
 * cover records with step 0, max below min, the reserved kind and choices past the table, plus the
 * Windows-1252 decoding of table texts.
 */
#include <gtest/gtest.h>

#include "block_builder.h"
#include "pages/model/value_format.h"
#include "platform/ansi_text.h"

namespace torvik {
namespace {

using test::AttribSpec;
using test::MakeAttribTable;

// A text table whose entries 20.. and 56.. hold choice texts; 0xDF is the degree sign.
AttribTable ChoiceTable() {
    // Filler texts "t0".."t69" make text numbers 20.. and 56.. exist. Nine PWM texts fill 20..28.
    AttribSpec s;
    for (int i = 0; i < 70; ++i)
        s.texts.push_back("t" + std::to_string(i));
    const char* pwm[] = {"600", "1k", "1.6k", "2k", "2.5k", "3.2k", "4k", "5k", "6.4k"};
    for (int i = 0; i < 9; ++i)
        s.texts[20 + i] = pwm[i];
    s.texts[56] = "Disable";
    s.texts[57] =
        "160\xDF"
        "F/71\xDF"
        "C";
    return AttribTable(MakeAttribTable(s));
}

// A choice takes its first text number from min, as the attribute table does when building items.
ParamItem Item(ValueKind kind, uint8_t decimals, uint8_t step, std::string unit, uint8_t min,
               uint8_t max) {
    ParamItem item;
    item.kind = kind;
    item.decimals = decimals;
    item.step = step;
    item.unit = std::move(unit);
    item.min = min;
    item.max = max;
    if (kind == ValueKind::Choice)
        item.choices = min;
    return item;
}

struct Case {
    const char* what;
    ParamItem item;
    uint8_t stored;
    SliderRange range;
    int position;
    std::u16string text;
};

// A direct value prints the byte with the given decimals, for example 5 with 3 decimals is
// "0.005V". A choice prints text (first choice + byte) followed by the unit, for example 20 + 2 is
// "1.6k" followed by "Hz". Indexed values are given here only as examples.
TEST(ValueFormat, ExamplesMapByteToPositionAndText) {
    const AttribTable table = ChoiceTable();
    const Case cases[] = {
        {"SBEC voltage", Item(ValueKind::Direct, 1, 1, "V", 60, 74), 74, {60, 74}, 74, u"7.4V"},
        {"SBEC step 2", Item(ValueKind::Direct, 1, 2, "V", 60, 84), 62, {60, 72}, 61, u"6.2V"},
        {"SBEC step 2 at 74",
         Item(ValueKind::Direct, 1, 2, "V", 60, 84),
         74,
         {60, 72},
         67,
         u"7.4V"},
        {"boost start",
         Item(ValueKind::Indexed, 0, 5, "00 RPM", 5, 59),
         29,
         {0, 59},
         29,
         u"15000 RPM"},
        {"boost start low",
         Item(ValueKind::Indexed, 0, 5, "00 RPM", 5, 59),
         5,
         {0, 59},
         5,
         u"3000 RPM"},
        {"turbo delay", Item(ValueKind::Direct, 2, 5, " Sec", 0, 90), 45, {0, 18}, 9, u"0.45 Sec"},
        {"temp cut", Item(ValueKind::Choice, 0, 0, "", 56, 8), 1, {0, 8}, 1, u"160°F/71°C"},
        {"brake pwm", Item(ValueKind::Choice, 0, 0, "Hz", 20, 8), 2, {0, 8}, 2, u"1.6kHz"},
        {"degree unit", Item(ValueKind::Direct, 0, 1, "\xDF", 0, 60), 10, {0, 60}, 10, u"10°"},
        {"three decimals", Item(ValueKind::Direct, 3, 1, "V", 0, 100), 5, {0, 100}, 5, u"0.005V"},
        {"indexed decimals",
         Item(ValueKind::Indexed, 2, 15, "", 255, 255),
         255,
         {0, 255},
         255,
         u"40.80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SliderRangeOf(c.item), c.range);
        // The clamp matters for bytes that map outside the range.
        EXPECT_EQ(c.range.clamp(PositionFromByte(c.item, c.stored)), c.position);
        EXPECT_EQ(ValueText(c.item, table, c.stored), c.text);
    }
}

TEST(ValueFormat, DirectBytesOffTheGridOrOutsideTheRange) {
    const ParamItem sbec = Item(ValueKind::Direct, 1, 2, "V", 60, 84);
    const SliderRange range = *SliderRangeOf(sbec);
    struct {
        uint8_t stored;
        uint8_t becomes;
    } const cases[] = {{63, 62}, {60, 60}, {0, 60}, {59, 60}, {84, 84}, {85, 84}, {255, 84}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.stored));
        const int p = range.clamp(PositionFromByte(sbec, c.stored));
        EXPECT_EQ(ByteFromPosition(sbec, p), c.becomes);
    }
    // max off the grid: the largest grid value not above it.
    const ParamItem odd = Item(ValueKind::Direct, 0, 3, "", 10, 20);
    // Step 3 from 10 reaches 10 + (20 − 10) / 3 = 13, and position 99 writes 10 + 3 × 3 = 19.
    EXPECT_EQ(SliderRangeOf(odd), (SliderRange{10, 13}));
    EXPECT_EQ(ByteFromPosition(odd, 99), 19);
}

TEST(ValueFormat, DegenerateRecordsStayDefined) {
    const AttribTable table = ChoiceTable();
    // Direct with step 0 acts as step 1 instead of dividing by zero.
    const ParamItem zeroStep = Item(ValueKind::Direct, 0, 0, "%", 10, 20);
    EXPECT_EQ(SliderRangeOf(zeroStep), (SliderRange{10, 20}));
    EXPECT_EQ(PositionFromByte(zeroStep, 15), 15);
    EXPECT_EQ(ByteFromPosition(zeroStep, 15), 15);
    // max below min: one position.
    EXPECT_EQ(SliderRangeOf(Item(ValueKind::Direct, 0, 2, "", 50, 10)), (SliderRange{50, 50}));
    // This choice slider starts at the record's step, 5 here. Since max 3 is below it, only
    // position 5 remains.
    EXPECT_EQ(SliderRangeOf(Item(ValueKind::Choice, 0, 5, "", 0, 3)), (SliderRange{5, 5}));
    // Kind 3 has no range and no text.
    const ParamItem reserved = Item(ValueKind::Reserved, 0, 1, "V", 0, 10);
    // Kind 3 gives no range and an empty text.
    EXPECT_FALSE(SliderRangeOf(reserved));
    EXPECT_EQ(ValueText(reserved, table, 3), u"");
    // A choice beyond the text table's end reads as an empty text.
    EXPECT_EQ(ValueText(Item(ValueKind::Choice, 0, 0, "Hz", 250, 255), table, 255), u"Hz");
}

// A 400-character choice text already fills the fixed buffer, so the 50-character unit does not
// fit either.
TEST(ValueFormat, LongTextsAreCutToTheBuffer) {
    AttribSpec s;
    s.texts = {std::string(400, 'x')};
    const AttribTable table(MakeAttribTable(s));
    const std::string text =
        FormatValueText(Item(ValueKind::Choice, 0, 0, std::string(50, 'u'), 0, 0), table, 0);
    EXPECT_EQ(text, std::string(kValueTextBuffer - 1, 'x'));
}

TEST(AnsiText, DecodesWindows1252IndependentOfLocale) {
    EXPECT_EQ(AnsiToUtf16("Run Mode"), u"Run Mode");
    // 0x81 has no Windows-1252 character and passes through as U+0081. 0xDF stays U+00DF here.
    EXPECT_EQ(AnsiToUtf16("\x80\x81\x8A\x9F\xA0\xDF\xE9\xFF"),
              u"\u20AC\u0081\u0160\u0178\u00A0\u00DF\u00E9\u00FF");
    // Only value texts turn 0xDF into the degree sign.
    EXPECT_EQ(ValueTextToUtf16("\xDF"
                               "F \x80"),
              u"\u00B0F \u20AC");
}

}  // namespace
}  // namespace torvik
