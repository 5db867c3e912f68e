/*
 * Converts between a parameter's stored byte, its slider position and its shown text according to
 * the item's kind. SliderRangeOf and EffectiveStep fix the position range; PositionFromByte and
 * ByteFromPosition map along a step grid for Direct items and one to one otherwise.
 * FormatValueText builds fixed-point, unit or text-table texts, cut to the value-text buffer.
 */
#include "pages/model/value_format.h"

#include <cstdio>

#include "platform/ansi_text.h"

namespace torvik {

namespace {

// The quotient value / 10^decimals with exactly `decimals` digits after the point, so the text
// is exact (74 with one decimal is 7.4).
std::string fixedPoint(unsigned value, uint8_t decimals) {
    char buf[16];
    if (decimals == 0) {
        std::snprintf(buf, sizeof buf, "%u", value);
        return buf;
    }
    static constexpr unsigned kScale[] = {1, 10, 100, 1000};
    // Only the low two bits of decimals count, so up to three digits: 1234 with 2 gives "12.34",
    // and 5 with 2 gives "0.05" through the zero padding.
    const unsigned scale = kScale[decimals & 3];
    std::snprintf(buf, sizeof buf, "%u.%0*u", value / scale, static_cast<int>(decimals & 3),
                  value % scale);
    return buf;
}

std::string fitBuffer(std::string text) {
    // 259 bytes remain, which a 260-byte buffer holds with its terminator.
    if (text.size() > kValueTextBuffer - 1)
        text.resize(kValueTextBuffer - 1);
    return text;
}

}  // namespace

uint8_t EffectiveStep(const ParamItem& item) {
    if (item.kind == ValueKind::Direct && item.step == 0)
        return 1;
    return item.step;
}

std::optional<SliderRange> SliderRangeOf(const ParamItem& item) {
    int lo = 0;
    int hi = 0;
    switch (item.kind) {
        case ValueKind::Direct:
            lo = item.min;
            // Min 10, max 50, step 5 give positions 10..18; integer division drops a partial step,
            // so max 52 gives the same range.
            hi = item.min + (int{item.max} - int{item.min}) / EffectiveStep(item);
            break;
        case ValueKind::Indexed:
            hi = item.max;
            break;
        case ValueKind::Choice:
            lo = item.step;
            hi = item.max;
            break;
        case ValueKind::Reserved:
            return std::nullopt;
    }
    // A Choice whose step exceeds its max gets the single position step.
    return SliderRange{lo, hi < lo ? lo : hi};
}

int PositionFromByte(const ParamItem& item, uint8_t value) {
    if (item.kind != ValueKind::Direct)
        return value;
    if (value < item.min)
        return item.min;
    return item.min + (value - item.min) / EffectiveStep(item);
}

uint8_t ByteFromPosition(const ParamItem& item, int position) {
    const auto range = SliderRangeOf(item);
    if (!range)
        return 0;
    const int p = range->clamp(position);
    if (item.kind != ValueKind::Direct)
        return static_cast<uint8_t>(p);
    // Inside the range this is at most max, so it fits a byte.
    return static_cast<uint8_t>(item.min + (p - item.min) * EffectiveStep(item));
}

std::string FormatValueText(const ParamItem& item, const AttribTable& table, uint8_t value) {
    switch (item.kind) {
        case ValueKind::Direct:
            return fitBuffer(fixedPoint(value, item.decimals) + item.unit);
        case ValueKind::Indexed: {
            // The shown value is kept to 16 bits.
            const auto n = static_cast<uint16_t>(item.min + value * item.step);
            return fitBuffer(fixedPoint(n, item.decimals) + item.unit);
        }
        case ValueKind::Choice: {
            // The byte indexes text entries counted from choices when set, else from min.
            const size_t first = item.choices.value_or(item.min);
            return fitBuffer(std::string(table.textTableEntry(first + value)) + item.unit);
        }
        case ValueKind::Reserved:
            break;
    }
    return {};
}

std::u16string ValueText(const ParamItem& item, const AttribTable& table, uint8_t value) {
    return ValueTextToUtf16(FormatValueText(item, table, value));
}

}  // namespace torvik
