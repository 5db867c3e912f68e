/*
 * Builds a DeviceIdentity from the four 16-bit identity words and formats its version fields as
 * UTF-16 text. FromInfo splits each word into its low byte and then its high byte, so the eight
 * fields fill in declaration order. The two version formatters print numbers with snprintf and
 * widen the ASCII result one byte at a time. Letters are taken as their raw byte values.
 */
#include "link/device_identity.h"

#include <cstdio>

namespace torvik {

namespace {

// Numbers printed here are ASCII; the letters are taken as their own code points, as a wide
// "%c" does.
std::u16string widen(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char16_t>(static_cast<uint8_t>(*text)));
    return out;
}

}  // namespace

DeviceIdentity DeviceIdentity::FromInfo(const std::array<uint16_t, 4>& info) {
    std::array<uint8_t, 8> b{};
    for (size_t w = 0; w < info.size(); ++w) {
        // Low byte first: word 0x1234 at w = 1 gives b[2] = 0x34 and b[3] = 0x12.
        b[2 * w] = static_cast<uint8_t>(info[w] & 0xFF);
        b[2 * w + 1] = static_cast<uint8_t>(info[w] >> 8);
    }
    return DeviceIdentity{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

std::u16string DeviceIdentity::shortVersion() const {
    char number[16];
    // For example, 21 prints "2.1", and an unsent 0xFF prints "25.5".
    const float version = static_cast<float>(versionNumber) / 10.0f;
    std::snprintf(number, sizeof number, "%0.1f", static_cast<double>(version));
    return std::u16string(1, static_cast<char16_t>(versionLetter)) + widen(number);
}

std::u16string DeviceIdentity::longVersion() const {
    char major[8];
    char minor[8];
    // "%2d" pads with a space, so 5 gives " 5". "%02d" pads with a zero, so 5 gives "05", and an
    // unsent 0xFF gives "255".
    std::snprintf(major, sizeof major, "%2d", versionNumber);
    std::snprintf(minor, sizeof minor, "%02d", subVersionNumber);
    std::u16string text(1, static_cast<char16_t>(versionLetter));
    text += widen(major);
    text.push_back(static_cast<char16_t>(subVersionLetter));
    text += widen(minor);
    return text;
}

}  // namespace torvik
