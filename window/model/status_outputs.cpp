#include "window/model/status_outputs.h"

#include <algorithm>

namespace torvik {

std::u16string StatusOutputs::Fit(std::u16string_view text) {
    size_t n = std::min(text.size(), kBufferSize - 1);
    // Do not leave half of a surrogate pair at the end.
    if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
        --n;
    return std::u16string(text.substr(0, n));
}

}  // namespace torvik
