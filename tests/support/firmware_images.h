#pragma once

#include <cstdint>
#include <vector>

namespace torvik::testing {

// A firmware container: block size, header length, info words, optional count, image.
inline std::vector<uint8_t> makeContainer(uint16_t blockSize, uint16_t headerLength,
                                          size_t imageSize, int count = -1, uint8_t model = 'Z',
                                          uint8_t version = 21) {
    std::vector<uint8_t> c = {
        static_cast<uint8_t>(blockSize & 0xFF), static_cast<uint8_t>(blockSize >> 8),
        static_cast<uint8_t>(headerLength & 0xFF), static_cast<uint8_t>(headerLength >> 8)};
    if (headerLength >= 8) {
        c.insert(c.end(), {model, 0xA8, 'V', version});
    }
    if (headerLength >= 9)
        c.push_back(static_cast<uint8_t>(count < 0 ? imageSize / blockSize : count));
    while (c.size() < headerLength)
        c.push_back(0xEE);
    for (size_t i = 0; i < imageSize; ++i)
        c.push_back(static_cast<uint8_t>((i * 31 + i / 1028) & 0xFF));
    return c;
}

}  // namespace torvik::testing
