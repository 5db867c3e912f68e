// UTF-8 text from files and messages: the decoder stays inside its input, and what it makes
// encodes back to the same text when the input was well-formed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u16string decoded = torvik::utf8ToUtf16(text);
    if (decoded.size() > text.size())
        __builtin_trap();
    if (decoded.find(u'\uFFFD') == std::u16string::npos && torvik::utf16ToUtf8(decoded) != text)
        __builtin_trap();
    return 0;
}
