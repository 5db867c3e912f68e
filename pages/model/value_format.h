#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pages/model/attrib_table.h"

namespace torvik {

// Value texts are formatted into a buffer of this many bytes, terminator included.
inline constexpr size_t kValueTextBuffer = 260;

struct SliderRange {
    int min = 0;
    int max = 0;
    [[nodiscard]] int clamp(int p) const { return p < min ? min : (p > max ? max : p); }
    bool operator==(const SliderRange&) const = default;
};

// Step used for division and scaling: a Direct record with step 0 acts as step 1.
[[nodiscard]] uint8_t EffectiveStep(const ParamItem& item);

// Direct: min .. min + (max - min) / step; Indexed: 0 .. max; Choice: step .. max. A range
// whose end lies below its start is one position wide. Reserved items have no range.
[[nodiscard]] std::optional<SliderRange> SliderRangeOf(const ParamItem& item);

// Slider position of a stored byte, before the slider clamps it (a Direct byte below min
// gives min; a byte off the step grid gives the grid position below it).
[[nodiscard]] int PositionFromByte(const ParamItem& item, uint8_t value);

// Byte for a slider position; the position is clamped to the range first. Reserved: 0.
[[nodiscard]] uint8_t ByteFromPosition(const ParamItem& item, int position);

// Value text of a stored byte as ANSI bytes, at most kValueTextBuffer - 1 of them. Choice
// texts come from the table's text table. Reserved items have no text.
[[nodiscard]] std::string FormatValueText(const ParamItem& item, const AttribTable& table,
                                          uint8_t value);

// The same text as shown: decoded, with 0xDF as the degree sign.
[[nodiscard]] std::u16string ValueText(const ParamItem& item, const AttribTable& table,
                                       uint8_t value);

}  // namespace torvik
