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

}  // namespace
}  // namespace torvik
