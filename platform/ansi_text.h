#pragma once

#include <string>
#include <string_view>

namespace torvik {

// Texts from the ESC are Windows-1252 bytes. Decoding does not depend on the locale; the five
// bytes that code page leaves undefined map to the C1 controls of the same value, as Windows
// does.
[[nodiscard]] std::u16string AnsiToUtf16(std::string_view ansi);

// Value texts use the byte 0xDF as the degree sign: it becomes U+00B0, every other byte is
// decoded as above. Names, page titles and profile names use AnsiToUtf16.
[[nodiscard]] std::u16string ValueTextToUtf16(std::string_view ansi);

// Widens a text that holds only ASCII (formats and numbers made by the program itself).
[[nodiscard]] std::u16string AsciiToUtf16(std::string_view ascii);

}  // namespace torvik
