#pragma once

#include <iosfwd>
#include <string>

#include "link/data_block.h"

namespace torvik::cli {

struct BlackBoxOutput {
    std::string csvPath;  // empty: no CSV
    bool allRuns = false;
    bool noStore = false;  // the runs are not kept in the run library
};

// The blackbox command once both blocks are read: the summary text, exactly as the DataLog
// dialog shows it, on `out` (ended by a line feed), and the CSV file when one is asked for.
// Returns the exit status: 0, or 1 when the CSV cannot be written.
[[nodiscard]] int writeBlackBox(const DataBlock& head, const DataBlock& data,
                                const BlackBoxOutput& output, std::ostream& out, std::ostream& err);

}  // namespace torvik::cli
