/*
 * Splits a BlackBox log into runs, converts channel values to units and renders the log as CSV.
 * BlackBoxLog keeps its own copy of the whole records and stores each run as offsets into that
 * copy, so pointers from record() are valid only while the log lives. BlackBoxCsv writes the
 * header row, then builds columns (one-byte channels get a 256-entry text table per type), then
 * appends one row per record of the chosen runs.
 */
#include "datalog/model/blackbox_runs.h"

#include <charconv>
#include <map>

namespace torvik::datalog {

ChannelPresentation PresentChannel(uint8_t type) {
    switch (type) {
        case ChannelStatus:
            return {"status", "", 0};
        case ChannelVoltage:
            return {"battery voltage", "V", 1};
        case ChannelSpeed:
            return {"motor speed", "rpm", 0};
        case ChannelEscTemp:
            return {"ESC temperature", "\u00B0C", 1};
        case ChannelMotorTemp:
            return {"motor temperature", "\u00B0C", 1};
        case ChannelMosfetTemp:
            return {"MOSFET temperature", "\u00B0C", 1};
        default:
            return {"type " + std::to_string(type), "", 0};
    }
}

double ChannelValue(const Channel& channel, const uint8_t* record) {
    const uint16_t raw = RawChannelValue(channel, record);
    switch (channel.type) {
        case ChannelVoltage:
            // Division is done in float and then widened, the same as SummaryVolts, so the CSV and
            // the summary agree: raw 125 gives 12.5.
            return static_cast<float>(raw) / 10.0f;
        case ChannelSpeed:
            // The raw value counts hundreds of rpm: raw 123 gives 12300.
            return raw * 100.0;
        case ChannelEscTemp:
        case ChannelMotorTemp:
        case ChannelMosfetTemp:
            // The raw value is taken as degrees Fahrenheit above 32, as the summary prints raw +
            // 32 °F: raw 90 gives 50.0 °C.
            return static_cast<float>(raw) * 5.0f / 9.0f;
        default:
            return raw;
    }
}

BlackBoxLog::BlackBoxLog(std::span<const uint8_t> head, std::span<const uint8_t> data,
                         uint16_t length)
    : layout_(ParseBlackBoxHead(head)) {
    const auto records = WholeRecords(layout_, data, length);
    data_.assign(records.begin(), records.end());
    BlackBoxRun current;
    // data_ is a whole multiple of recordSize. When recordSize is 0, WholeRecords returns nothing
    // and the loop does not run at all.
    for (size_t offset = 0; offset < data_.size(); offset += layout_.recordSize) {
        const uint8_t mark = data_[offset];
        if (mark == kEmptyRecord)
            continue;
        // A marker closes the current run. Adjacent markers produce no empty run, because an empty
        // current run is not pushed.
        if (mark == kRunStartRecord) {
            if (!current.records.empty())
                runs_.push_back(std::move(current));
            current = {};
            continue;
        }
        current.records.push_back(offset);
    }
    // If the data ends with a marker, there is no latest run, even though earlier runs remain in
    // runs_.
    latestIsLastRun_ = !current.records.empty();
    if (latestIsLastRun_)
        runs_.push_back(std::move(current));
}

const BlackBoxRun* BlackBoxLog::latestRun() const {
    return latestIsLastRun_ ? &runs_.back() : nullptr;
}

double BlackBoxLog::recordTime(size_t index) const {
    if (layout_.sampleRate == 0)
        return static_cast<double>(index);
    return static_cast<double>(index) / layout_.sampleRate;
}

namespace {

void appendNumber(std::string& out, double value, int decimals) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

void appendInteger(std::string& out, uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// How one column is printed. Formatting floating-point values dominates the export, so the
// texts of one-byte channels are made once for each of their 256 values, per channel type;
// two-byte channels have whole values.
using ByteTexts = std::vector<std::string>;
struct Column {
    const Channel* channel = nullptr;
    const ByteTexts* byteTexts = nullptr;
};

ByteTexts byteTextsOf(uint8_t type) {
    const int decimals = PresentChannel(type).decimals;
    // A one-byte channel at offset 0 makes the single byte a complete record for ChannelValue.
    const Channel at0{type, 0, 1};
    ByteTexts texts(256);
    for (size_t v = 0; v < texts.size(); ++v) {
        const auto byte = static_cast<uint8_t>(v);
        appendNumber(texts[v], ChannelValue(at0, &byte), decimals);
    }
    return texts;
}

// Tables are keyed by type, so channels of the same type share one table. Pointers to std::map
// elements stay valid while more types are inserted.
std::vector<Column> columnsOf(const BlackBoxLayout& layout, std::map<uint8_t, ByteTexts>& tables) {
    std::vector<Column> columns;
    for (const Channel& c : layout.channels) {
        // Zero-width channels are skipped here just as in the header loop, so the columns line up
        // with the header names.
        if (c.width == 0)
            continue;
        Column column{&c, nullptr};
        if (c.width == 1) {
            auto it = tables.find(c.type);
            if (it == tables.end())
                it = tables.emplace(c.type, byteTextsOf(c.type)).first;
            column.byteTexts = &it->second;
        }
        columns.push_back(column);
    }
    return columns;
}

// The time of a run's record in seconds with three decimals (rounded half up), or its index
// without a sample rate.
void appendTime(std::string& out, size_t index, uint8_t sampleRate) {
    if (sampleRate == 0) {
        appendInteger(out, index);
        return;
    }
    // This is index × 1000 / rate rounded half up. For index 1 at rate 3: (2000 + 3) / 6 = 333,
    // printed as 0.333. For index 2: (4000 + 3) / 6 = 667.
    const uint64_t ms = (uint64_t{index} * 2000 + sampleRate) / (2u * sampleRate);
    appendInteger(out, ms / 1000);
    // Only the dot and three digits are appended. The fifth char is a zero filler that is never
    // written.
    char fraction[5] = {'.', static_cast<char>('0' + ms / 100 % 10),
                        static_cast<char>('0' + ms / 10 % 10), static_cast<char>('0' + ms % 10)};
    out.append(fraction, 4);
}

void appendRun(std::string& out, const BlackBoxLog& log, const BlackBoxRun& run, size_t runNumber,
               const std::vector<Column>& columns) {
    for (size_t i = 0; i < run.records.size(); ++i) {
        const uint8_t* record = log.record(run.records[i]);
        appendTime(out, i, log.layout().sampleRate);
        // runNumber 0 stands for Latest mode, which has no run column.
        if (runNumber != 0) {
            out.push_back(',');
            appendInteger(out, runNumber);
        }
        for (const Column& column : columns) {
            out.push_back(',');
            const Channel& c = *column.channel;
            if (c.width == 1)
                out += (*column.byteTexts)[record[c.offset]];
            else
                appendInteger(out, static_cast<uint64_t>(ChannelValue(c, record)));
        }
        out.push_back('\n');
    }
}

}  // namespace

std::string BlackBoxCsv(const BlackBoxLog& log, CsvRuns runs) {
    const auto& channels = log.layout().channels;
    std::string out = log.layout().sampleRate == 0 ? "record" : "time [s]";
    if (runs == CsvRuns::All)
        out += ",run";
    // A type listed more than once gets a number from its second column on.
    std::map<uint8_t, int> seen;
    for (size_t c = 0; c < channels.size(); ++c) {
        if (channels[c].width == 0)
            continue;
        const ChannelPresentation p = PresentChannel(channels[c].type);
        out += ',';
        out += p.name;
        // A repeated type is numbered: two voltage channels give "battery voltage [V]" and
        // "battery voltage 2 [V]".
        if (const int n = ++seen[channels[c].type]; n > 1)
            out += ' ' + std::to_string(n);
        if (!p.unit.empty())
            out += " [" + p.unit + ']';
    }
    out += '\n';

    std::map<uint8_t, ByteTexts> tables;
    const std::vector<Column> columns = columnsOf(log.layout(), tables);
    // Room for the rows at a few bytes per value, so the text is seldom copied as it grows.
    size_t rows = 0;
    if (runs == CsvRuns::Latest)
        rows = log.latestRun() ? log.latestRun()->records.size() : 0;
    else
        for (const BlackBoxRun& run : log.runs())
            rows += run.records.size();
    // The estimate allows 12 bytes per row for the time and run number, plus 6 per column.
    out.reserve(out.size() + rows * (12 + 6 * columns.size()));

    if (runs == CsvRuns::Latest) {
        if (const BlackBoxRun* latest = log.latestRun())
            appendRun(out, log, *latest, 0, columns);
    } else {
        for (size_t r = 0; r < log.runs().size(); ++r)
            appendRun(out, log, log.runs()[r], r + 1, columns);
    }
    return out;
}

}  // namespace torvik::datalog
