#pragma once

#include <string>
#include <string_view>

namespace torvik {

// UTF-16 to UTF-8 for printing and files; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16 (file paths, messages); every byte that does not start or continue a
// well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view text);

// Text from outside (files, the database, the ESC) bound for a terminal or a log: the C0
// controls other than tab and line feed, DEL and the C1 controls become U+FFFD, and so does every
// byte that is not part of valid UTF-8, so the text cannot move the cursor, rewrite a line,
// retitle the window or start an escape sequence.
[[nodiscard]] std::string terminalText(std::string_view utf8);
[[nodiscard]] std::string terminalText(std::u16string_view text);

}  // namespace torvik
