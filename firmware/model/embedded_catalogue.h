#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace torvik {

// The firmware images carried by the program ("BIN" items 128 to 184). Each is a firmware
// container with block size 1028, header length 9 and family marker 0xA8.

// The bytes of the item with this id; empty when the program carries no such image.
[[nodiscard]] std::span<const uint8_t> embeddedFirmware(uint16_t id);

// The ids of every embedded image, ascending.
[[nodiscard]] std::vector<uint16_t> embeddedFirmwareIds();

// True when this build carries generated stand-ins instead of real images (built without
// TORVIK_FIRMWARE_DIR). A stand-in must never be written to a real ESC.
[[nodiscard]] bool embeddedFirmwareIsStandIn();

}  // namespace torvik
