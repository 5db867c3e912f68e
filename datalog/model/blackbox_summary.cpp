/*
 * Produces the text summary of the latest run. SummarizeLatestRun walks the whole records
 * backwards from the end of the data until it meets a run-start marker. It folds each data record
 * into a minimum voltage, a maximum speed with the voltage paired to it, maximum temperatures and
 * whether a motor sensor was seen. SummaryText then prints one line per summarised channel in head
 * order, and ShowBlackBoxSummary chains parsing, trimming, summarising and formatting.
 */
#include "datalog/model/blackbox_summary.h"

#include <cstdarg>
#include <cstdio>
#include <optional>

#include "datalog/model/blackbox_format.h"

namespace torvik::datalog {

namespace {

constexpr char16_t kDegreeSign = u'\u00B0';

// speedSeen lets the first speed met replace the starting maximum even when that speed is 0.
struct Accumulators : SummaryFigures {
    bool speedSeen = false;
};

// printf-style formatting of ASCII text, widened; the byte 0x01 stands for the degree sign.
void appendFormat(std::u16string& out, const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the untruncated length, so the loop below also stops at the 127 bytes
    // actually written.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i)
        out.push_back(buffer[i] == '\x01' ? kDegreeSign : static_cast<char16_t>(buffer[i]));
}

double tenths(uint8_t value) {
    return SummaryVolts(value);
}
double celsius(uint8_t value) {
    return SummaryCelsius(value);
}

void appendTemperature(std::u16string& out, const char* label, uint8_t value) {
    // Prints the raw value + 32 as °F beside its Celsius form: raw 90 gives "122°F / 50.0°C".
    appendFormat(out,
                 "Max. %s Temperature: %d\x01"
                 "F / %.1f\x01"
                 "C\n",
                 label, value + 32, celsius(value));
}

// The first voltage channel of a record, for a maximum met before any voltage in scan order.
std::optional<uint8_t> recordVoltage(const BlackBoxLayout& layout, const uint8_t* record) {
    // Only the first voltage channel in head order is used. This is reached only while lastVoltage
    // is still empty.
    for (const Channel& c : layout.channels)
        if (c.type == ChannelVoltage)
            return record[c.offset];
    return std::nullopt;
}

void scanRecord(const BlackBoxLayout& layout, const uint8_t* record, Accumulators& acc,
                std::optional<uint8_t>& lastVoltage) {
    for (const Channel& c : layout.channels) {
        // A zero-width channel at the end has an offset equal to recordSize, so reading it would
        // run past the record.
        if (c.width == 0)  // may sit at the very end of the record
            continue;
        // One byte per channel. The two-byte speed is read separately through RawChannelValue.
        const uint8_t v = record[c.offset];
        switch (c.type) {
            case ChannelStatus:
                if ((v & kStatusNoMotorSensor) == 0)
                    acc.motorSensorSeen = true;
                break;
            case ChannelVoltage:
                lastVoltage = v;
                if (v < acc.minVoltage)
                    acc.minVoltage = v;
                break;
            case ChannelSpeed: {
                // The first speed met counts even when 0, so a run without motion shows the
                // voltage of its newest record, as ties keep the newest value.
                const uint16_t w = RawChannelValue(c, record);
                if (!acc.speedSeen || w > acc.maxSpeed) {
                    acc.speedSeen = true;
                    acc.maxSpeed = w;
                    // Records are scanned newest first and lastVoltage carries across records. So
                    // if speed comes before voltage in the head, the paired voltage is the one
                    // from the newer record scanned just before.
                    acc.voltageAtMaxSpeed =
                        lastVoltage ? lastVoltage : recordVoltage(layout, record);
                }
                break;
            }
            case ChannelEscTemp:
                if (v > acc.maxEscTemp)
                    acc.maxEscTemp = v;
                break;
            case ChannelMotorTemp:
                if (v > acc.maxMotorTemp)
                    acc.maxMotorTemp = v;
                break;
            case ChannelMosfetTemp:
                if (v > acc.maxMosfetTemp)
                    acc.maxMosfetTemp = v;
                break;
            default:
                break;
        }
    }
}

}  // namespace

double SummaryVolts(uint8_t tenths) {
    return static_cast<double>(static_cast<float>(tenths) / 10.0f);
}

double SummaryCelsius(uint8_t aboveFreezingF) {
    return static_cast<double>(static_cast<float>(aboveFreezingF) * 5.0f / 9.0f);
}

SummaryFigures SummarizeLatestRun(const BlackBoxLayout& layout, std::span<const uint8_t> records) {
    Accumulators acc;
    if (layout.recordSize == 0)
        return acc;
    std::optional<uint8_t> lastVoltage;
    // The walk starts at the last whole record. With 12 bytes and recordSize 4, records are read
    // at 8, 4 and then 0.
    for (size_t end = records.size() - records.size() % layout.recordSize; end > 0;
         end -= layout.recordSize) {
        const uint8_t* record = records.data() + end - layout.recordSize;
        // Empty records are skipped and not counted in runLength.
        if (record[0] == kEmptyRecord)
            continue;
        // The first marker met, walking backwards, ends the latest run; older runs are never
        // scanned.
        if (record[0] == kRunStartRecord)
            break;
        ++acc.runLength;
        scanRecord(layout, record, acc, lastVoltage);
    }
    return static_cast<SummaryFigures>(acc);
}

std::optional<size_t> RunSeconds(const BlackBoxLayout& layout, const SummaryFigures& figures) {
    if (layout.sampleRate == 0)
        return std::nullopt;
    // Whole seconds, truncated: 125 records at 10 per second give 12.
    return figures.runLength / layout.sampleRate;
}

std::u16string SummaryText(const BlackBoxLayout& layout, const SummaryFigures& acc) {
    if (acc.runLength == 0)
        return kEmptyLogText;

    std::u16string text;
    if (const auto seconds = RunSeconds(layout, acc)) {
        // 125 seconds prints as "2 minute 5 seconds".
        appendFormat(text, "Latest Session: %zu minute %zu seconds\n\n", *seconds / 60,
                     *seconds % 60);
    } else {
        appendFormat(text, "Latest Session: %zu %s (sample rate unknown)\n\n", acc.runLength,
                     acc.runLength == 1 ? "record" : "records");
    }
    for (const Channel& c : layout.channels) {
        switch (c.type) {
            case ChannelVoltage:
                appendFormat(text, "Min. Battery Voltage: %.1fV\n", tenths(acc.minVoltage));
                break;
            case ChannelSpeed:
                if (acc.voltageAtMaxSpeed)
                    appendFormat(text, "Max. Motor RPM: %u00 @ %.1fV\n", unsigned{acc.maxSpeed},
                                 tenths(*acc.voltageAtMaxSpeed));
                else  // the layout has no voltage channel
                    appendFormat(text, "Max. Motor RPM: %u00\n", unsigned{acc.maxSpeed});
                break;
            case ChannelEscTemp:
                appendTemperature(text, "ESC", acc.maxEscTemp);
                break;
            case ChannelMotorTemp:
                // The motor line appears only when some record's status had the no-sensor bit
                // clear, so a layout without a status channel never shows it.
                if (acc.motorSensorSeen)
                    appendTemperature(text, "Motor", acc.maxMotorTemp);
                break;
            case ChannelMosfetTemp:
                appendTemperature(text, "MOSFET", acc.maxMosfetTemp);
                break;
            default:
                break;
        }
    }
    return text;
}

std::u16string ShowBlackBoxSummary(std::span<const uint8_t> head, std::span<const uint8_t> data,
                                   uint16_t length) {
    const BlackBoxLayout layout = ParseBlackBoxHead(head);
    // The layout is parsed once and used both to trim the data and to read it, so record
    // boundaries and channel offsets agree.
    return SummaryText(layout, SummarizeLatestRun(layout, WholeRecords(layout, data, length)));
}

}  // namespace torvik::datalog
