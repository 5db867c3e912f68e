#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace torvik {

// Report lengths of a HID interface in the convention that a report buffer always starts with the
// report ID byte (0 on a device without report IDs): the largest report of each direction plus
// one. A direction without reports has length 0.
struct HidReportLengths {
    uint16_t input = 0;
    uint16_t output = 0;
    uint16_t feature = 0;
    // The descriptor declares report IDs; hidraw then puts the ID in front of every input report.
    bool numbered = false;
};

// Bits of each report, per report ID (0 for an unnumbered device), per direction.
struct HidReportLayout {
    std::map<uint8_t, uint32_t> inputBits;
    std::map<uint8_t, uint32_t> outputBits;
    std::map<uint8_t, uint32_t> featureBits;
    bool numbered = false;
};

struct HidDescriptorResult {
    std::optional<HidReportLayout> layout;
    std::string error;  // why there is no layout
};

// Largest report the parser accepts, in bytes (hidraw's own buffer limit).
inline constexpr uint32_t kMaxHidReportBytes = 16384;

// Walks the items of a HID report descriptor: Report Size x Report Count of each Input, Output
// and Feature item, added up per report ID, with Push/Pop of the global state. Never reads outside
// `data`; a truncated item, a report ID of 0, a report larger than kMaxHidReportBytes, a Pop
// without Push or Push nesting deeper than 16 is an error.
[[nodiscard]] HidDescriptorResult parseHidReportDescriptor(const uint8_t* data, size_t size);

// The lengths from a layout: the largest report per direction in bytes, plus the ID byte.
[[nodiscard]] HidReportLengths hidReportLengths(const HidReportLayout& layout);

}  // namespace torvik
