/*
 * Checks the CRC-16 and additive-check helpers against fixed values, through both the whole-buffer
 * and the byte-at-a-time CRC paths.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "link/crc.h"

namespace torvik {
namespace {

TEST(Crc16, ModbusCheckValue) {
    const char* text = "123456789";
    // "123456789" is the standard CRC check string, and 0x4B37 is the CRC-16/MODBUS check value
    // for it.
    EXPECT_EQ(crc16(reinterpret_cast<const uint8_t*>(text), std::strlen(text)), 0x4B37);
    uint16_t reg = kCrcInitial;
    // Feeding the same bytes one at a time from kCrcInitial must give the same register as the
    // whole-buffer call.
    for (const char* p = text; *p; ++p)
        crc16Update(reg, static_cast<uint8_t>(*p));
    EXPECT_EQ(reg, 0x4B37);
    // A null pointer with zero length is accepted and yields 0xFFFF.
    EXPECT_EQ(crc16(nullptr, 0), 0xFFFF);
}

TEST(AdditiveCheck, Examples) {
    struct Case {
        std::vector<uint8_t> data;
        uint16_t expected;
    };
    // The sums S that carry past one byte are the cases worth pinning down, so they are noted
    // beside their cases.
    const Case cases[] = {
        {{}, 0x0000},
        {{0xFF, 0xFF}, 0x02FE},  // S = 0x01FE
        {{0x01, 0x02, 0x03}, 0x0006},
        {{0x80, 0x80}, 0x0100},  // S = 0x0100: low byte 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(additiveCheck(c.data.data(), c.data.size()), c.expected);
}

}  // namespace
}  // namespace torvik
