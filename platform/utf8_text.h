#pragma once

#include <string>
#include <string_view>

namespace torvik {

// UTF-16 to UTF-8 for printing and files; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16 (file paths, messages); every byte that does not start or continue a
// well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view text);

}  // namespace torvik
