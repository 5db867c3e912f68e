#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace torvik::datalog {

inline constexpr char16_t kEmptyLogText[] = u"DataLog Buffer is EMPTY.";

// The summary of the latest run of a BlackBox log, as the DataLog dialog shows it: its
// duration, then one line per summarised channel of the head, each ending in a line feed.
// `data` is the data block's buffer and `length` its length; only the bytes both cover are read.
// A head with sample rate 0 gives the run's length in records instead of a duration.
[[nodiscard]] std::u16string ShowBlackBoxSummary(std::span<const uint8_t> head,
                                                 std::span<const uint8_t> data, uint16_t length);

}  // namespace torvik::datalog
