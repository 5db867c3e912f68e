#pragma once

#include <cstddef>
#include <cstdint>

namespace torvik {

inline constexpr uint16_t kCrcInitial = 0xFFFF;

// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final inversion.
void crc16Update(uint16_t& crc, uint8_t byte);
[[nodiscard]] uint16_t crc16(const uint8_t* data, size_t length, uint16_t crc = kCrcInitial);

// The additive check value the device may send instead of a CRC: with S the sum of the bytes
// modulo 65536, (S mod 256) + 256 * (((S + (S mod 256)) div 256) mod 256).
[[nodiscard]] uint16_t additiveCheck(uint16_t sum);
[[nodiscard]] uint16_t additiveCheck(const uint8_t* data, size_t length);

}  // namespace torvik
