#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "datalog/model/blackbox_format.h"

namespace torvik::datalog {

// How a channel is presented: its name, its unit (empty for raw values) and the decimals its
// values are printed with.
struct ChannelPresentation {
    std::string name;
    std::string unit;
    int decimals = 0;
};

[[nodiscard]] ChannelPresentation PresentChannel(uint8_t type);

// A channel's value in its unit: volts, rpm, degrees Celsius (single precision, as the summary
// computes them), or the raw value for channels without a unit.
[[nodiscard]] double ChannelValue(const Channel& channel, const uint8_t* record);

struct BlackBoxRun {
    // Offsets of the run's data records in the data block, oldest first. Empty records inside
    // a run are left out, as the summary leaves them out of the run's length.
    std::vector<size_t> records;
};

// A BlackBox log split into runs: the data records between run-start markers.
class BlackBoxLog {
  public:
    // `data` is the data block's buffer and `length` its length; only the bytes both cover and
    // that form whole records are kept.
    BlackBoxLog(std::span<const uint8_t> head, std::span<const uint8_t> data, uint16_t length);

    [[nodiscard]] const BlackBoxLayout& layout() const { return layout_; }
    // Runs with at least one data record, oldest first. Records before the first marker form
    // a run of their own (its start was overwritten).
    [[nodiscard]] const std::vector<BlackBoxRun>& runs() const { return runs_; }
    // The data records after the last marker, the run the summary describes; null when there
    // are none.
    [[nodiscard]] const BlackBoxRun* latestRun() const;
    // The record at an offset that a run lists.
    [[nodiscard]] const uint8_t* record(size_t offset) const { return data_.data() + offset; }
    // Seconds from the start of its run of the run's record `index`; the index itself when the
    // head gives no sample rate.
    [[nodiscard]] double recordTime(size_t index) const;

  private:
    BlackBoxLayout layout_;
    std::vector<uint8_t> data_;
    std::vector<BlackBoxRun> runs_;
    bool latestIsLastRun_ = false;
};

enum class CsvRuns { Latest, All };

// The log as CSV text (UTF-8, LF line ends): a header row of channel names with their units,
// then one row per data record, oldest first: its time, with CsvRuns::All the run's number
// (1 for the oldest), then each channel's value in head order. Channels of no width are left
// out. Times have three decimals; without a sample rate the first column counts records
// instead of seconds.
[[nodiscard]] std::string BlackBoxCsv(const BlackBoxLog& log, CsvRuns runs);

}  // namespace torvik::datalog
