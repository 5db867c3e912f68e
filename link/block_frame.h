#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/data_block.h"

namespace torvik {

// The frame of one write block: length + 3 bytes, the command code at index 0. Codes 0x85, 0xA1
// and 0xA2 carry the check word at 1..2 and the data from index 3; the others the data from
// index 1 (the two bytes after it are never sent).
[[nodiscard]] bool isCrcFrameCode(uint8_t code);
[[nodiscard]] bool isPlainFrameCode(uint8_t code);

// The frame of the block of `length` bytes at `source` in `image.data`, with the data in place
// and the code and check word still to be set when the block starts; nothing when the block
// does not lie inside the image or its body does not fit the transmit queue.
[[nodiscard]] std::optional<std::vector<uint8_t>> blockFrame(uint8_t code, const DataBlock& image,
                                                             size_t source, size_t length);

}  // namespace torvik
