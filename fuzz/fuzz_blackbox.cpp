// Splits the input into a BlackBox head, a data block and its stated length, and takes them
// through the summary, the runs and both CSV exports.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "datalog/model/blackbox_runs.h"
#include "datalog/model/blackbox_summary.h"

using namespace torvik::datalog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // One byte says how long the head is, two more give the data block's length, which need
    // not match the bytes that follow.
    const size_t headSize = std::min<size_t>(size - 3, data[0]);
    const auto length = static_cast<uint16_t>(data[1] | data[2] << 8);
    const std::span<const uint8_t> head(data + 3, headSize);
    // Copies, so reads past the end are caught however the input is laid out.
    const std::vector<uint8_t> headCopy(head.begin(), head.end());
    const std::vector<uint8_t> block(data + 3 + headSize, data + size);

    (void)ShowBlackBoxSummary(headCopy, block, length);
    const BlackBoxLog log(headCopy, block, length);
    for (const auto& run : log.runs())
        for (size_t offset : run.records)
            if (offset + log.layout().recordSize > block.size())
                __builtin_trap();
    (void)BlackBoxCsv(log, CsvRuns::Latest);
    (void)BlackBoxCsv(log, CsvRuns::All);
    return 0;
}
