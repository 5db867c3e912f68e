#pragma once

#include <string>
#include <string_view>

namespace torvik {

// UTF-16 to UTF-8 for printing and files; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16 (file paths, messages); every byte that does not start or continue a
// well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view text);

// A text of several lines bound for a terminal, the last guard for text from outside (files, the
// database, the ESC) inside it: the C0 controls other than tab and line feed, DEL and the C1
// controls become U+FFFD, and so does every byte that is not part of valid UTF-8, so the text
// cannot move the cursor, rewrite a line, retitle the window or start an escape sequence. A
// field from outside within one of its lines goes through oneLineText first.
[[nodiscard]] std::string terminalText(std::string_view utf8);
[[nodiscard]] std::string terminalText(std::u16string_view text);

// Text from outside bound for one line (a row of a list, a log line, a box title, a field of a
// terminal line): every control character, line feed and tab included, and the Unicode line and
// paragraph separators are shown as escapes (\n, \t, \r, \x1B, \u009B, \u2028), so that the
// text can neither start a line or a column of its own nor act on a terminal; invalid UTF-8
// becomes U+FFFD as above.
[[nodiscard]] std::string oneLineText(std::string_view utf8);
[[nodiscard]] std::string oneLineText(std::u16string_view text);

// A byte as the program names codes: "0x5A".
[[nodiscard]] std::string hexByte(unsigned value);

}  // namespace torvik
