#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "link/data_block.h"
#include "link/device_identity.h"
#include "runs/model/run_file.h"

namespace torvik::cli {

struct RunsOptions {
    std::optional<uint8_t> model;      // list only this model code's runs
    std::vector<std::string> compare;  // two ids (or their beginnings)
    std::vector<std::string> csv;      // an id and a file
};

// torvik-cli runs: one line per stored run, newest first (id, time read, ESC, place in its log,
// figures); --compare ID ID the two runs side by side with the differences and the settings
// rows that differed; --csv ID FILE one run as CSV. Files that are not runs are named on `err`
// and left alone. Returns the exit status: 1 when a run or file cannot be used.
int runsCommand(const std::optional<std::filesystem::path>& folder, const RunsOptions& options,
                std::ostream& out, std::ostream& err);

// After a BlackBox read: keeps its runs in the run library with the ESC's identity and, when
// read alongside, its settings; one line on `err` says what was kept. Returns the exit status:
// 1 when the runs could not be written.
int storeBlackBoxRuns(const std::optional<std::filesystem::path>& folder,
                      const DeviceIdentity& identity, const DataBlock& head, const DataBlock& data,
                      const std::optional<runs::RunSettings>& settings, std::ostream& err);

}  // namespace torvik::cli
