/*
 * Checks how DeviceIdentity unpacks a block's four info words and formats its short and long
 * version strings, including devices without a sub-version record or without any record.
 */
#include <gtest/gtest.h>

#include "link/device_identity.h"

namespace torvik {
namespace {

// Builds the four info words: model with marker, version letter with number, feature level with a
// zero high byte, then sub-version letter with number.
std::array<uint16_t, 4> Info(uint8_t model, uint8_t marker, uint8_t letter, uint8_t number,
                             uint8_t feature, uint8_t subLetter, uint8_t subNumber) {
    // lo goes in the low byte and hi in the high byte, so word(0x21, 0xA8) is 0xA821.
    auto word = [](uint8_t lo, uint8_t hi) { return uint16_t(lo | hi << 8); };
    return {word(model, marker), word(letter, number), word(feature, 0x00),
            word(subLetter, subNumber)};
}

TEST(DeviceIdentity, ReadsTheInfoWordsLowByteFirst) {
    DataBlock paramBlock;
    paramBlock.info = Info(0x21, 0xA8, 'V', 21, 13, 'b', 5);
    const auto id = DeviceIdentity::FromBlock(paramBlock);
    EXPECT_EQ(id.modelCode, 0x21);
    EXPECT_EQ(id.identityMarker, DeviceIdentity::kValidMarker);
    EXPECT_EQ(id.versionLetter, 'V');
    EXPECT_EQ(id.versionNumber, 21);
    EXPECT_EQ(id.featureLevel, 13);
    EXPECT_EQ(id.subVersionLetter, 'b');
    EXPECT_EQ(id.subVersionNumber, 5);
    EXPECT_TRUE(id.hasSubVersion());
}

TEST(DeviceIdentity, VersionForms) {
    // In these cases the short form puts a dot before the last digit of the number (21 gives
    // "2.1", 5 gives "0.5"). The long form pads the number to two characters with a space and the
    // sub-number to two digits. A sub-version of 0xFF, 0xFF counts as absent.
    struct Case {
        uint8_t letter, number, subLetter, subNumber;
        std::u16string shortForm;
        std::u16string longForm;
        bool sub;
    } const cases[] = {
        {'V', 21, 'b', 5, u"V2.1", u"V21b05", true},
        {'V', 5, 'b', 5, u"V0.5", u"V 5b05", true},
        {'B', 255, 'a', 12, u"B25.5", u"B255a12", true},
        {'V', 0, 0xFF, 0xFF, u"V0.0", u"", false},  // no tag 0x14 record
    };
    for (const Case& c : cases) {
        // Each case has a distinct version number, so the trace names the failing case.
        SCOPED_TRACE(c.number);
        const auto id = DeviceIdentity::FromInfo(
            Info(1, 0xA8, c.letter, c.number, 0, c.subLetter, c.subNumber));
        EXPECT_EQ(id.shortVersion(), c.shortForm);
        if (c.sub) {
            EXPECT_EQ(id.longVersion(), c.longForm);
        }
        EXPECT_EQ(id.hasSubVersion(), c.sub);
    }
    // A device that sent no record at all reads 0xFF everywhere.
    const auto none = DeviceIdentity::FromInfo({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    EXPECT_FALSE(none.hasSubVersion());
    // An all-0xFF first word does not carry kValidMarker.
    EXPECT_NE(none.identityMarker, DeviceIdentity::kValidMarker);
}

}  // namespace
}  // namespace torvik
