#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace torvik::sim {

class EscSimulator;

// How the simulated ESC lays out its BlackBox.
struct BlackBoxLayoutSpec {
    std::string_view name;
    uint8_t sampleRate = 10;
    std::vector<uint8_t> channelTypes;
};

// The named layouts torvik-esc-sim offers: "standard" (status, voltage, speed, ESC, motor and
// MOSFET temperatures at 10 records per second), "basic" (status, voltage, speed, ESC
// temperature) and "extended" (every defined channel type at 25 records per second).
[[nodiscard]] std::optional<BlackBoxLayoutSpec> blackBoxLayoutByName(std::string_view name);
[[nodiscard]] std::vector<std::string_view> blackBoxLayoutNames();

struct BlackBoxGenOptions {
    uint32_t seed = 1;
    int runs = 3;
    BlackBoxLayoutSpec layout = *blackBoxLayoutByName("standard");
    // Size of the data block; the records after the last run are empty (0xFF), as is a tail
    // shorter than a record.
    uint16_t dataLength = 8192;
    // Data records per run, chosen from this range; later runs are cut short when the block
    // is full.
    int minRecords = 20;
    int maxRecords = 300;
    // Without a motor sensor every status value has bit 4 set.
    bool motorSensor = true;
};

struct GeneratedRun {
    // One entry per data record, oldest first: the raw value of each channel in head order
    // (a byte, or the little-endian u16 of a two-byte channel).
    std::vector<std::vector<uint16_t>> records;
};

struct GeneratedBlackBox {
    std::vector<uint8_t> head;
    std::vector<uint8_t> data;
    std::vector<GeneratedRun> runs;  // oldest first; each begins with a run-start marker
};

// A BlackBox whose every value follows from the options.
[[nodiscard]] GeneratedBlackBox generateBlackBox(const BlackBoxGenOptions& options);

// Gives the device the head (answer to 0x91) and the data (0x95). A reset request (0x93) then
// erases the data to 0xFF and goes unanswered, as an ESC busy erasing its log does.
void installBlackBox(EscSimulator& device, const GeneratedBlackBox& blackBox);

}  // namespace torvik::sim
