#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/data_block.h"

namespace torvik {

// The connected device's eight identity bytes: paramBlock.info read as bytes, low byte first.
// A record the device did not send reads 0xFF 0xFF.
struct DeviceIdentity {
    static constexpr uint8_t kValidMarker = 0xA8;
    static constexpr uint8_t kNoSubVersion = 0xFF;

    uint8_t modelCode = 0xFF;         // tag 0x11, b1
    uint8_t identityMarker = 0xFF;    // tag 0x11, b2
    uint8_t versionLetter = 0xFF;     // tag 0x13, b1
    uint8_t versionNumber = 0xFF;     // tag 0x13, b2: version times ten
    uint8_t featureLevel = 0xFF;      // tag 0x15, b1
    uint8_t reserved = 0xFF;          // tag 0x15, b2: not read by the window
    uint8_t subVersionLetter = 0xFF;  // tag 0x14, b1
    uint8_t subVersionNumber = 0xFF;  // tag 0x14, b2

    [[nodiscard]] static DeviceIdentity FromInfo(const std::array<uint16_t, 4>& info);
    // The identity words of the link's paramBlock.
    [[nodiscard]] static DeviceIdentity FromBlock(const DataBlock& paramBlock) {
        return FromInfo(paramBlock.info);
    }

    [[nodiscard]] bool hasSubVersion() const { return subVersionLetter != kNoSubVersion; }
    // "%c%0.1f": the letter and versionNumber / 10 in single precision, e.g. V2.1.
    [[nodiscard]] std::u16string shortVersion() const;
    // "%c%2d%c%02d": letter, versionNumber two wide, sub-version letter and number, e.g. V21b05.
    [[nodiscard]] std::u16string longVersion() const;
};

}  // namespace torvik
