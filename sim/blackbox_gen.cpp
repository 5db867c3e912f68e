/*
 * Builds a simulated black-box log from a layout of channel types and installs it on an
 * EscSimulator. The head block holds the sample rate, the channel count and each channel type. The
 * data block is split into fixed-size records, one slot per channel at widthOf bytes. It starts
 * all 0xFF, then each run writes a marker record followed by random records. A seeded SplitMix64
 * makes the output depend only on the options. installBlackBox also makes a device reset wipe the
 * data back to 0xFF at its size.
 */
#include "sim/blackbox_gen.h"

#include <algorithm>

#include "link/data_block.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

namespace {

// Unwritten bytes keep this value, so space left after the last run reads as empty.
constexpr uint8_t kEmpty = 0xFF;
constexpr uint8_t kRunStart = 0x80;
constexpr uint8_t kNoMotorSensor = 0x10;

// The device's own table of channel widths.
size_t widthOf(uint8_t type) {
    // Type 0 takes no bytes, types 4, 8 and 9 take two, and every other type takes one.
    switch (type) {
        case 0:
            return 0;
        case 4:
        case 8:
        case 9:
            return 2;
        default:
            return 1;
    }
}

// SplitMix64: small, fast and the same on every platform.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A value in [lo, hi].
    int between(int lo, int hi) {
        // Both ends are included: between(5, 5) always returns 5, and between(0, 2) returns one of
        // 0, 1 and 2.
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }

  private:
    uint64_t state_;
};

// A plausible value of a channel: voltage sags as the speed rises, temperatures climb slowly.
uint16_t channelValue(uint8_t type, Rng& rng, bool motorSensor, int step) {
    switch (type) {
        case 1: {
            // The sensor bit is cleared first and then set only when there is no motor sensor, so
            // that bit always matches the option.
            const auto bits = static_cast<uint16_t>(rng.between(0, 0x7F) & ~kNoMotorSensor);
            return motorSensor ? bits : static_cast<uint16_t>(bits | kNoMotorSensor);
        }
        case 3:
            return static_cast<uint16_t>(rng.between(60, 126));
        case 4:
            return static_cast<uint16_t>(rng.between(0, 700));
        case 5:
        case 6:
        case 7:
            // These rise with the record's index in its run: at step 80 the draw of 20 to 60
            // becomes 30 to 70, and the value never exceeds 200.
            return static_cast<uint16_t>(std::min(200, rng.between(20, 60) + step / 8));
        case 8:
        case 9:
            return static_cast<uint16_t>(rng.between(0, 0xFFFF));
        default:
            return static_cast<uint16_t>(rng.between(0, 0xFE));
    }
}

void putValue(std::vector<uint8_t>& data, size_t at, size_t width, uint16_t value) {
    if (width >= 1)
        data[at] = static_cast<uint8_t>(value & 0xFF);
    if (width == 2)
        data[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::optional<BlackBoxLayoutSpec> blackBoxLayoutByName(std::string_view name) {
    // Unknown names give nullopt. blackBoxLayoutNames lists the same three names.
    if (name == "standard")
        return BlackBoxLayoutSpec{"standard", 10, {1, 3, 4, 5, 6, 7}};
    if (name == "basic")
        return BlackBoxLayoutSpec{"basic", 10, {1, 3, 4, 5}};
    if (name == "extended")
        return BlackBoxLayoutSpec{"extended", 25, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255}};
    return std::nullopt;
}

std::vector<std::string_view> blackBoxLayoutNames() {
    return {"standard", "basic", "extended"};
}

GeneratedBlackBox generateBlackBox(const BlackBoxGenOptions& options) {
    GeneratedBlackBox out;
    const auto& types = options.layout.channelTypes;
    out.head.reserve(2 + types.size());
    out.head.push_back(options.layout.sampleRate);
    out.head.push_back(static_cast<uint8_t>(types.size()));
    for (uint8_t t : types)
        out.head.push_back(t);

    std::vector<size_t> offsets;
    // Offsets follow the channel order. For "standard", widths 1,1,2,1,1,1 give offsets
    // 0,1,2,4,5,6 and a 7-byte record.
    size_t recordSize = 0;
    for (uint8_t t : types) {
        offsets.push_back(recordSize);
        recordSize += widthOf(t);
    }
    out.data.assign(options.dataLength, kEmpty);
    // A layout whose channels all take no bytes leaves the data all empty, with no runs.
    if (recordSize == 0)
        return out;

    Rng rng(options.seed);
    // Whole records only: 100 bytes with 7-byte records hold 14, and the last 2 bytes stay 0xFF.
    const size_t capacity = options.dataLength / recordSize;
    size_t used = 0;
    // Each run uses one record as its marker. Runs stop early once the data is full, so fewer runs
    // than asked may be recorded.
    for (int r = 0; r < options.runs && used < capacity; ++r) {
        // Marker record: 0x80 first, the rest zero.
        std::fill_n(out.data.begin() + static_cast<long>(used * recordSize), recordSize, 0);
        out.data[used * recordSize] = kRunStart;
        ++used;
        GeneratedRun run;
        const int fewest = std::max(1, options.minRecords);
        // The record count is drawn between the minimum (at least 1) and the maximum, raised to
        // the minimum if smaller. It is then cut to the space left, which can be zero right after
        // a marker.
        const size_t wanted =
            static_cast<size_t>(rng.between(fewest, std::max(fewest, options.maxRecords)));
        const size_t count = std::min(wanted, capacity - used);
        for (size_t i = 0; i < count; ++i) {
            std::vector<uint16_t> values(types.size());
            const size_t at = used * recordSize;
            // A record must not look empty or like a marker: draw again until its first byte
            // is a data byte.
            do {
                for (size_t c = 0; c < types.size(); ++c) {
                    values[c] =
                        channelValue(types[c], rng, options.motorSensor, static_cast<int>(i));
                    putValue(out.data, at + offsets[c], widthOf(types[c]), values[c]);
                }
            } while (out.data[at] == kEmpty || out.data[at] == kRunStart);
            // The values of the last draw are kept, matching the bytes left in the data.
            run.records.push_back(std::move(values));
            ++used;
        }
        out.runs.push_back(std::move(run));
    }
    return out;
}

void installBlackBox(EscSimulator& device, const GeneratedBlackBox& blackBox) {
    device.setBlock(CmdReadBlackBoxHead, blackBox.head);
    device.setBlock(CmdReadBlackBoxData, blackBox.data);
    // On reset only the data is wiped: it keeps its size and becomes all 0xFF, while the head is
    // left as installed.
    device.setResetHandler([](EscSimulator& d) {
        const auto* data = d.block(CmdReadBlackBoxData);
        d.setBlock(CmdReadBlackBoxData, std::vector<uint8_t>(data ? data->size() : 0, kEmpty));
    });
}

}  // namespace torvik::sim
