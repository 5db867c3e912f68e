/*
 * Builds a test firmware container: little-endian block size and header length, then model,
 * marker, 'V' and version bytes and a block count when the header is long enough, then a patterned
 * image; bytes left unwritten stay 0xEE.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace torvik::testing {

// A firmware container: block size, header length, info words, optional count, image.
inline std::vector<uint8_t> makeContainer(uint16_t blockSize, uint16_t headerLength,
                                          size_t imageSize, int count = -1, uint8_t model = 'Z',
                                          uint8_t version = 21) {
    // The buffer always has room for the four length bytes, so a headerLength of 2 still gives a
    // 4-byte header.
    const size_t header = std::max<size_t>(headerLength, 4);
    std::vector<uint8_t> c(header + imageSize, 0xEE);
    c[0] = static_cast<uint8_t>(blockSize & 0xFF);
    c[1] = static_cast<uint8_t>(blockSize >> 8);
    c[2] = static_cast<uint8_t>(headerLength & 0xFF);
    c[3] = static_cast<uint8_t>(headerLength >> 8);
    if (headerLength >= 8) {
        c[4] = model;
        c[5] = 0xA8;
        c[6] = 'V';
        c[7] = version;
    }
    // A negative count stores imageSize / blockSize, for example 4096 / 1024 = 4, in one byte.
    if (headerLength >= 9)
        c[8] = static_cast<uint8_t>(count < 0 ? imageSize / blockSize : static_cast<size_t>(count));
    // Byte i is (i * 31 + i / 1028) & 0xFF, so byte 1 is 31.
    for (size_t i = 0; i < imageSize; ++i)
        c[header + i] = static_cast<uint8_t>((i * 31 + i / 1028) & 0xFF);
    return c;
}

}  // namespace torvik::testing
