/*
 * Converts between UTF-16 and UTF-8 and cleans text from outside for display, replacing malformed
 * input with U+FFFD instead of failing. decodeUtf8 checks one sequence at a time. outsideText
 * walks a string with it and copies, replaces or escapes each code point. terminalText and
 * oneLineText choose its two modes. The UTF-16 overloads convert through utf16ToUtf8 first, so an
 * unpaired surrogate arrives as U+FFFD.
 */
#include "platform/utf8_text.h"

#include <cstdio>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace torvik {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks 1 to 4 bytes by the range of c; each caller here passes a scalar value no higher than
// U+10FFFF. Example: U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point of the valid UTF-8 sequence at the start of `text` and its length; length 0 when
// the first byte starts no valid sequence.
std::pair<char32_t, size_t> decodeUtf8(std::string_view text) {
    // byte(0) needs a non-empty text; outsideText calls this only inside a loop that stops on
    // empty input.
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    size_t length = 0;
    char32_t c = 0;
    char32_t min = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0xF5 and up only
    // values past U+10FFFF. They fall to the reject branch, as do stray continuation bytes 0x80 to
    // 0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        return {0, 0};
    }
    // A sequence cut short by the end of the text is rejected instead of being read past the end.
    if (text.size() < length)
        return {0, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0, 0};
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. Example: E0 80 80 decodes to 0,
    // which is below min 0x800, so it is rejected.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {0, 0};
    return {c, length};
}

bool isControl(char32_t c) {
    // The C0 controls, DEL, and the C1 controls U+0080 to U+009F.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void appendEscape(std::string& out, char32_t c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            break;
    }
    // C0 and DEL as the byte they are; the others as their code point, since their UTF-8 takes
    // more than one byte.
    out += c < 0x80 ? "\\x" : "\\u";
    for (int shift = c < 0x80 ? 4 : 12; shift >= 0; shift -= 4)
        out.push_back(kHex[(c >> shift) & 0xF]);
}

// Characters that end a line in a text widget though they are no controls.
bool isLineSeparator(char32_t c) {
    return c == 0x2028 || c == 0x2029;
}

// `keepLines`: line feeds and tabs pass; every other control goes as `escape` says.
std::string outsideText(std::string_view utf8, bool keepLines, bool escape) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        // The line separators are tested before isControl, which does not cover them. In terminal
        // mode they are copied as they are.
        const auto [c, length] = decodeUtf8(utf8);
        if (length == 0)
            appendUtf8(out, kReplacement);
        else if (escape && isLineSeparator(c))
            appendEscape(out, c);
        else if (!isControl(c) || (keepLines && (c == '\t' || c == '\n')))
            out.append(utf8.substr(0, length));
        else if (escape)
            appendEscape(out, c);
        else
            appendUtf8(out, kReplacement);
        // On invalid input the length is 0, so the loop moves on by one byte and each byte of a
        // malformed sequence is replaced on its own. Example: E0 80 80 gives three U+FFFD.
        utf8.remove_prefix(std::max<size_t>(length, 1));
    }
    return out;
}

}  // namespace

std::string terminalText(std::string_view utf8) {
    // Multi-line mode: tab and line feed pass, and other controls become U+FFFD.
    return outsideText(utf8, true, false);
}

std::string terminalText(std::u16string_view text) {
    return terminalText(std::string_view(utf16ToUtf8(text)));
}

std::string oneLineText(std::string_view utf8) {
    // One-line mode: every control, tab and line feed included, becomes an escape.
    return outsideText(utf8, false, true);
}

std::string oneLineText(std::u16string_view text) {
    return oneLineText(std::string_view(utf16ToUtf8(text)));
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one makes one code point. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            minimum = 0x10000;
        }
        // length stays 0 for a byte that starts no sequence, which marks that byte invalid.
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        // Only one byte is consumed on failure, so the next byte is tried as a new start. Example:
        // F0 41 gives U+FFFD and then 'A'.
        if (!valid) {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // A code point above U+FFFF becomes a surrogate pair, the reverse of the pairing in
            // utf16ToUtf8.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return out;
}

std::string hexByte(unsigned value) {
    char text[8];
    // Only the low byte is printed, so 0x15A gives "0x5A"; the longest result, "0xFF", fits the
    // buffer.
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

}  // namespace torvik
