/*
 * Prints the BlackBox summary, converted from UTF-16 to UTF-8, and when a CSV path is given also
 * builds a log from the same two blocks and writes its CSV atomically, with either all runs or
 * only the latest one.
 */
#include "tools/cli_blackbox.h"

#include <ostream>

#include "datalog/model/blackbox_runs.h"
#include "datalog/model/blackbox_summary.h"
#include "platform/file_io.h"
#include "platform/utf8_text.h"

namespace torvik::cli {

int writeBlackBox(const DataBlock& head, const DataBlock& data, const BlackBoxOutput& output,
                  std::ostream& out, std::ostream& err) {
    std::string summary =
        utf16ToUtf8(datalog::ShowBlackBoxSummary(head.data, data.data, data.length));
    // The printed summary always ends in a line feed: an empty summary becomes a lone line feed.
    if (summary.empty() || summary.back() != '\n')
        summary.push_back('\n');
    out << summary << std::flush;
    if (output.csvPath.empty())
        return 0;

    const datalog::BlackBoxLog log(head.data, data.data, data.length);
    const std::string csv = datalog::BlackBoxCsv(
        log, output.allRuns ? datalog::CsvRuns::All : datalog::CsvRuns::Latest);
    if (const std::string error = writeFileAtomically(output.csvPath, csv); !error.empty()) {
        err << "torvik-cli: cannot write " << oneLineText(error) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace torvik::cli
