#pragma once

#include <string>
#include <string_view>

namespace torvik {

// UTF-16 to UTF-8 for printing and files; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view text);

}  // namespace torvik
