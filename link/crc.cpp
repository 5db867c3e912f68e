/*
 * Computes the two check values used on the link. One is a bitwise reflected CRC-16 updated a byte
 * at a time; the other is an additive check folded from a 16-bit byte sum.
 */
#include "link/crc.h"

namespace torvik {

void crc16Update(uint16_t& crc, uint8_t byte) {
    crc ^= byte;
    for (int i = 0; i < 8; ++i) {
        const bool carry = crc & 1u;
        crc >>= 1;
        if (carry)
            crc ^= 0xA001;
    }
}

// Passing an earlier result as crc continues a running CRC over further bytes.
uint16_t crc16(const uint8_t* data, size_t length, uint16_t crc) {
    for (size_t i = 0; i < length; ++i)
        crc16Update(crc, data[i]);
    return crc;
}

uint16_t additiveCheck(uint16_t sum) {
    const unsigned s = sum;
    const unsigned low = s % 256;
    // Sum 496: low = 240, (496 + 240) / 256 = 2, so the result is 2 * 256 + 240 = 752 (0x02F0).
    return static_cast<uint16_t>(low + 256 * (((s + low) / 256) % 256));
}

uint16_t additiveCheck(const uint8_t* data, size_t length) {
    uint16_t sum = 0;
    // The sum wraps modulo 65536 before folding.
    for (size_t i = 0; i < length; ++i)
        sum = static_cast<uint16_t>(sum + data[i]);
    return additiveCheck(sum);
}

}  // namespace torvik
