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
            return static_cast<float>(raw) / 10.0f;
        case ChannelSpeed:
            return raw * 100.0;
        case ChannelEscTemp:
        case ChannelMotorTemp:
        case ChannelMosfetTemp:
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
    for (size_t offset = 0; offset < data_.size(); offset += layout_.recordSize) {
        const uint8_t mark = data_[offset];
        if (mark == kEmptyRecord)
            continue;
        if (mark == kRunStartRecord) {
            if (!current.records.empty())
                runs_.push_back(std::move(current));
            current = {};
            continue;
        }
        current.records.push_back(offset);
    }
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

void appendRun(std::string& out, const BlackBoxLog& log, const BlackBoxRun& run, size_t runNumber,
               const std::vector<int>& decimals) {
    const auto& channels = log.layout().channels;
    const int timeDecimals = log.layout().sampleRate == 0 ? 0 : 3;
    for (size_t i = 0; i < run.records.size(); ++i) {
        const uint8_t* record = log.record(run.records[i]);
        appendNumber(out, log.recordTime(i), timeDecimals);
        if (runNumber != 0) {
            out.push_back(',');
            appendNumber(out, static_cast<double>(runNumber), 0);
        }
        for (size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].width == 0)
                continue;
            out.push_back(',');
            appendNumber(out, ChannelValue(channels[c], record), decimals[c]);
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
    std::vector<int> decimals(channels.size());
    for (size_t c = 0; c < channels.size(); ++c) {
        if (channels[c].width == 0)
            continue;
        const ChannelPresentation p = PresentChannel(channels[c].type);
        decimals[c] = p.decimals;
        out += ',';
        out += p.name;
        if (const int n = ++seen[channels[c].type]; n > 1)
            out += ' ' + std::to_string(n);
        if (!p.unit.empty())
            out += " [" + p.unit + ']';
    }
    out += '\n';

    if (runs == CsvRuns::Latest) {
        if (const BlackBoxRun* latest = log.latestRun())
            appendRun(out, log, *latest, 0, decimals);
    } else {
        for (size_t r = 0; r < log.runs().size(); ++r)
            appendRun(out, log, log.runs()[r], r + 1, decimals);
    }
    return out;
}

}  // namespace torvik::datalog
