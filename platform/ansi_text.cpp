/*
 * Decodes single-byte text to UTF-16, one code unit per byte. Bytes 0x80..0x9F go through a table,
 * and every other byte keeps its own value; value texts also turn byte 0xDF into the degree sign.
 */
#include "platform/ansi_text.h"

#include <array>
#include <cstdint>

namespace torvik {

namespace {

constexpr uint8_t kDegreeByte = 0xDF;
constexpr char16_t kDegreeSign = u'\u00B0';

// Windows-1252 0x80..0x9F.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A byte in 0x80..0x9F indexes the table at b - 0x80, so 0x85 reads entry 5.
char16_t decode(uint8_t b) {
    if (b >= 0x80 && b < 0xA0)
        return kHighControls[b - 0x80];
    return static_cast<char16_t>(b);
}

std::u16string convert(std::string_view ansi, bool degree) {
    std::u16string out;
    // The output length always equals the input length, so one reserve suffices.
    out.reserve(ansi.size());
    for (const char c : ansi) {
        const auto b = static_cast<uint8_t>(c);
        out.push_back(degree && b == kDegreeByte ? kDegreeSign : decode(b));
    }
    return out;
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view ansi) {
    return convert(ansi, false);
}

std::u16string ValueTextToUtf16(std::string_view ansi) {
    return convert(ansi, true);
}

std::u16string AsciiToUtf16(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

}  // namespace torvik
