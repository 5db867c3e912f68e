#include <gtest/gtest.h>

#include "platform/ansi_text.h"
#include "platform/utf8_text.h"

namespace torvik {
namespace {

TEST(Utf8Text, EncodesEveryRangeAndReplacesStraySurrogates) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"plain", "plain"},
        {u"86\u00B0F",
         "86\xC2\xB0"
         "F"},
        {u"\u20AC\U0001F600", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {{u'a', char16_t{0xD800}, u'b', char16_t{0xDC00}},
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {{char16_t{0xDBFF}}, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16ToUtf8(c.in), c.out);
}

TEST(Utf8Text, DecodesWellFormedSequencesAndReplacesEveryOtherByte) {
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"plain /home/r", u"plain /home/r"},
        {"86\xC2\xB0", u"86\u00B0"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u20AC\U0001F600"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},                    // cut short
        {"\x80x", u"\uFFFDx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.in), c.out) << c.in;
    EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(u"\u00E9t\u00E9 \U0001F600")), u"\u00E9t\u00E9 \U0001F600");
}

// A value text from the ESC: 0xDF is the degree sign, 0x80 the euro sign of Windows-1252.
TEST(Utf8Text, ValueTextFromTheDevicePrintsAsUtf8) {
    EXPECT_EQ(utf16ToUtf8(ValueTextToUtf16("85\xDF"
                                           "C \x80")),
              "85\xC2\xB0"
              "C \xE2\x82\xAC");
}

const std::string kMark = "\xEF\xBF\xBD";  // U+FFFD

TEST(TerminalText, EveryControlBecomesThePlaceholder) {
    for (int b = 0; b < 0x20; ++b) {
        const std::string in = "a" + std::string(1, char(b)) + "b";
        const std::string kept = b == '\t' || b == '\n' ? in : "a" + kMark + "b";
        EXPECT_EQ(terminalText(in), kept) << b;
    }
    EXPECT_EQ(terminalText(std::string_view("a\x7F"
                                            "b")),
              "a" + kMark + "b");
    for (int c = 0x80; c <= 0x9F; ++c) {
        // A C1 control written as UTF-8, and its lone byte as an 8-bit terminal reads it.
        const std::string encoded = {char(0xC2), char(c)};
        EXPECT_EQ(terminalText(encoded), kMark) << c;
        EXPECT_EQ(terminalText(std::string(1, char(c))), kMark) << c;
    }
    EXPECT_EQ(terminalText(std::u16string(u"\u009B31m\u001B]0;title\u0007")),
              kMark + "31m" + kMark + "]0;title" + kMark);
}

TEST(TerminalText, TextAndInvalidUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain\ttab\nline", "plain\ttab\nline"},
        {"86\xC2\xB0 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0",
         "86\xC2\xB0 \xE2\x82\xAC \xF0\x9F\x98\x80 \xC2\xA0"},
        {"row\r\x1B[2Kfake", "row" + kMark + kMark + "[2Kfake"},
        {"\x1B]8;;https://x\x1B\\link", kMark + "]8;;https://x" + kMark + "\\link"},
        {"cut \xE2\x82", "cut " + kMark + kMark},
        {"overlong \xC0\x9B", "overlong " + kMark + kMark},
        {"surrogate \xED\xA0\x80", "surrogate " + kMark + kMark + kMark},
        {"past the last \xF4\x90\x80\x80", "past the last " + kMark + kMark + kMark + kMark},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(terminalText(in), out) << in;
}

// A field from outside in one line: nothing in it can start a line or a column of its own, or
// reach the terminal as a control.
TEST(OneLineText, ControlsLineFeedsAndTabsAreShownEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zentra GT \xC2\xB0"
         "C \xE2\x82\xAC",
         "Zentra GT \xC2\xB0"
         "C \xE2\x82\xAC"},
        {"forged\nline\tcolumn\r", "forged\\nline\\tcolumn\\r"},
        {"\x1B]0;title\x07\x1B[2K", "\\x1B]0;title\\x07\\x1B[2K"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7F c1\xC2\x9B nel\xC2\x85", "del\\x7F c1\\u009B nel\\u0085"},
        {"line\xE2\x80\xA8para\xE2\x80\xA9", "line\\u2028para\\u2029"},
        {"cut \xE2\x82", "cut " + kMark + kMark},
        {"lone \x9B", "lone " + kMark},
        {"back\\slash", "back\\slash"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(oneLineText(in), out) << in;
        // Shown once more, it stays as it is.
        EXPECT_EQ(oneLineText(out), out) << in;
    }
    EXPECT_EQ(oneLineText(std::u16string(u"a\nb\u009B")), "a\\nb\\u009B");
}

}  // namespace
}  // namespace torvik
