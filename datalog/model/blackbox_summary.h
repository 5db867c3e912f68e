#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "datalog/model/blackbox_format.h"

namespace torvik::datalog {

inline constexpr char16_t kEmptyLogText[] = u"DataLog Buffer is EMPTY.";

// What the summary gathers from the latest run's records, scanned newest first: maxima are
// replaced only by strictly greater values and the minimum by strictly smaller ones, so ties
// keep the newest value.
struct SummaryFigures {
    size_t runLength = 0;  // data records
    uint8_t minVoltage = 255;
    uint16_t maxSpeed = 0;
    // The voltage read with the highest speed; none when the layout has no voltage channel.
    std::optional<uint8_t> voltageAtMaxSpeed;
    uint8_t maxEscTemp = 0;
    uint8_t maxMotorTemp = 0;
    uint8_t maxMosfetTemp = 0;
    bool motorSensorSeen = false;
    bool operator==(const SummaryFigures&) const = default;
};

// The figures of the data records after the last run-start marker of `records` (whole records
// of `layout`); empty records are skipped.
[[nodiscard]] SummaryFigures SummarizeLatestRun(const BlackBoxLayout& layout,
                                                std::span<const uint8_t> records);

// The summary text of figures gathered with `layout`: the duration, then one line per
// summarised channel of the head, each ending in a line feed; the empty-log text for a run
// without records.
[[nodiscard]] std::u16string SummaryText(const BlackBoxLayout& layout,
                                         const SummaryFigures& figures);

// The run's length in whole seconds, as the summary rounds it; none without a sample rate.
[[nodiscard]] std::optional<size_t> RunSeconds(const BlackBoxLayout& layout,
                                               const SummaryFigures& figures);

// The summary of the latest run of a BlackBox log, as the DataLog dialog shows it.
// `data` is the data block's buffer and `length` its length; only the bytes both cover are read.
// A head with sample rate 0 gives the run's length in records instead of a duration.
[[nodiscard]] std::u16string ShowBlackBoxSummary(std::span<const uint8_t> head,
                                                 std::span<const uint8_t> data, uint16_t length);

// Voltage and Celsius values as the summary computes them: single precision.
[[nodiscard]] double SummaryVolts(uint8_t tenths);
[[nodiscard]] double SummaryCelsius(uint8_t aboveFreezingF);

}  // namespace torvik::datalog
