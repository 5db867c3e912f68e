#pragma once

// The command line of torvik-esc-sim.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_tables.h"
#include "sim/blackbox_gen.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

struct SimOptions {
    uint16_t port = 0;  // set to defaultTcpPort() by the parser unless given
    demo::DemoModel table = demo::DemoModel::ZentraGT;
    std::optional<uint8_t> model;
    std::optional<std::pair<uint8_t, uint8_t>> version;  // letter, number
    std::optional<uint8_t> featureLevel;
    uint8_t levelAfterUpdate = 17;
    // An update to the Zentra GT's second model code brings other settings tables.
    bool changedTablesAfterUpdate = false;
    std::vector<std::string> firmwareFiles;
    bool verbose = false;
    bool directHandshake = false;
    bool additive = false;
    bool withBlackBox = true;
    BlackBoxGenOptions blackBox;
    std::optional<long> announceIntervalMs;
    std::optional<long> restartAfterMs;
    std::optional<long> maxBytesPerMs;
    SimFaults faults;
};

struct SimCommandLine {
    // Set when the simulator is to run; otherwise exit with `exitStatus` after printing `out`
    // (help) or `err` (a usage error).
    std::optional<SimOptions> options;
    int exitStatus = 0;
    std::string out;
    std::string err;
};

// Parses the arguments after the program name. Usage errors exit with 2, help with 0.
[[nodiscard]] SimCommandLine parseSimCommandLine(const std::vector<std::string>& args);

}  // namespace torvik::sim
