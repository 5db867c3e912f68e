#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvik {

// Command codes; the same byte names the block on the wire and in link events.
enum CommandCode : uint8_t {
    CmdWriteFirmware = 0x81,
    CmdReadParams = 0x82,
    CmdReadParamsExt = 0x83,
    CmdWriteBlackBox = 0x85,
    CmdReadAttribTable = 0x86,
    CmdWriteFirmwareAlt = 0x88,
    CmdReadBlackBoxHead = 0x91,
    CmdResetBlackBox = 0x93,
    CmdReadBlackBoxData = 0x95,
    CmdWriteParams = 0xA1,
    CmdWriteParamsExt = 0xA2,
};

// A block that travels over the link.
struct DataBlock {
    std::vector<uint8_t> data;
    // paramBlock: the device identity words; image blocks: the container's two info words.
    std::array<uint16_t, 4> info{};
    // Command code used on the wire for the next transfer of this block.
    uint8_t code = 0;
    // Blocks of `length` bytes to write; 1 for every block that is read.
    uint8_t count = 0;
    // Bytes per block; set from the device's answer by a read.
    uint16_t length = 0;

    // The bytes a read left: the first `length` of `data`.
    [[nodiscard]] std::vector<uint8_t> heldBytes() const {
        return {data.begin(), data.begin() + static_cast<std::ptrdiff_t>(
                                                 length < data.size() ? length : data.size())};
    }
};

}  // namespace torvik
