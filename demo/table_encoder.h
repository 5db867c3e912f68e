#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvik::demo {

// A readable description of an ESC's two settings blocks, and the encoder that writes them in the
// byte formats the ESC uses (big-endian offsets; each block filled with 0xFF after its content).
//
// Texts are written in UTF-8 here; the only non-ASCII character they may hold is the degree sign,
// which the ESC's texts store as the single byte 0xDF.

inline constexpr uint8_t kFillByte = 0xFF;
inline constexpr uint8_t kUnusedByte = 0xFF;  // the bytes of entries the panel does not read
inline constexpr uint8_t kPageEnd = 0xFF;     // ends a page record's parameter list
inline constexpr uint8_t kMaxParams = 128;
inline constexpr size_t kParamHeaderSize = 12;

enum class RowKind : uint8_t { Direct = 0, Indexed = 1, Choice = 2 };

// Unit numbers: text-table positions 1 to 9 of every demo table.
enum Unit : uint8_t {
    UnitNone = 1,        // ""
    UnitSec = 2,         // " Sec"
    UnitHz = 3,          // "Hz"
    UnitHundredRpm = 4,  // "00 RPM"
    UnitPercent = 5,     // "%"
    UnitTenPercent = 6,  // "0%"
    UnitVolt = 7,        // "V"
    UnitDegree = 8,      // "°"
    UnitPole = 9,        // " Pole"
};

struct RowDesc {
    uint8_t param = 0;
    std::string name;
    RowKind kind = RowKind::Direct;
    uint8_t decimals = 0;  // 0..3
    uint8_t step = 0;      // 0..15
    uint8_t unit = UnitNone;
    uint8_t min = 0;                   // Choice rows: text-table position of the first choice
    uint8_t max = 0;                   // Choice rows: number of choices minus one
    std::vector<std::string> choices;  // Choice rows only; must stand at texts[min...]
};

struct ConditionDesc {
    uint8_t param = 0;
    uint8_t value = 0;
    std::vector<uint8_t> hides;  // parameter indices hidden while the condition holds
};

struct AttribTableDesc {
    uint8_t firstByte = 0;           // byte 0, not interpreted by the panel
    std::vector<std::string> texts;  // the text table in position order
    std::vector<RowDesc> rows;       // item-list order
    std::vector<ConditionDesc> conditions;
};

struct PageDesc {
    std::string title;
    std::vector<uint8_t> params;  // display order
};

struct ProfileDesc {
    std::string name;
    std::vector<uint8_t> bytes;  // parameter k's value at index k
};

struct ParamBlockDesc {
    // Bytes 0 to 11 as stored: byte 1 must be the profile count minus one, byte 2 the profile
    // size, byte 11 the active profile.
    std::array<uint8_t, kParamHeaderSize> header{};
    std::vector<ProfileDesc> profiles;
    // Where the two tables go; 0 leaves a table out (its offset is then written as 0).
    uint16_t profileNamesOffset = 0;
    uint8_t nameWidth = 0;
    uint16_t pageTableOffset = 0;
    std::vector<PageDesc> pages;
};

struct Encoded {
    std::vector<uint8_t> bytes;  // blockSize bytes on success, empty on failure
    std::string error;           // what is wrong with the description
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Both fail, with a reason, when the description is inconsistent (a choice row whose min and max
// do not point at its own choices, a field out of its bit range, content beyond blockSize, ...).
[[nodiscard]] Encoded encodeAttribTable(const AttribTableDesc& desc, size_t blockSize);
[[nodiscard]] Encoded encodeParamBlock(const ParamBlockDesc& desc, size_t blockSize);

// "01 3C FF" to bytes; empty when the text is not pairs of hex digits separated by spaces.
[[nodiscard]] std::vector<uint8_t> hexBytes(std::string_view hex);

// UTF-8 text to the ESC's single-byte form; false for any other non-ASCII character or a NUL.
[[nodiscard]] bool toDeviceText(const std::string& utf8, std::string& out);

}  // namespace torvik::demo
