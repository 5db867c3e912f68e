// The BlackBox summary, the split into runs and the CSV export of a full data block (65535
// bytes, filled by the simulator's generator with several runs or with one), per layout. Prints
// figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "datalog/model/blackbox_runs.h"
#include "datalog/model/blackbox_summary.h"
#include "sim/blackbox_gen.h"

using namespace torvik;

namespace {

// Each measured call runs this many times, and the median and maximum are taken from the sorted
// times.
constexpr int kRepeats = 50;

// Median and worst time of one call in milliseconds.
std::pair<double, double> measure(const std::function<size_t()>& work) {
    std::vector<double> times;
    size_t sink = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Summing every call's result keeps the work from being dropped as unused; a total of zero
        // means every repeat produced no output.
        sink += work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    if (sink == 0)
        std::printf("(no output)\n");
    // For an even count this takes the upper middle value: index 25 of the 50 times.
    return {times[times.size() / 2], times.back()};
}

}  // namespace

int main() {
    std::printf("%-9s %7s %5s %8s   %-18s %-18s %-18s %-18s\n", "layout", "records", "runs",
                "csv KiB", "summary ms", "split ms", "csv latest ms", "csv all ms");
    // Several runs, and one run over the whole block, which the summary scans to its start.
    for (const int runs : {1000, 1})
        for (auto name : sim::blackBoxLayoutNames()) {
            sim::BlackBoxGenOptions options;
            options.layout = *sim::blackBoxLayoutByName(name);
            options.dataLength = 0xFFFF;
            options.runs = runs;
            // For one run, both bounds are set to the full block length so that the single run
            // covers the whole block; otherwise each run gets 500 to 3000 records.
            options.minRecords = runs == 1 ? 0xFFFF : 500;
            options.maxRecords = runs == 1 ? 0xFFFF : 3000;
            const auto box = sim::generateBlackBox(options);
            // The log and summary take the length as uint16_t, and the dataLength asked for here,
            // 0xFFFF, is the largest value that type holds.
            const auto length = static_cast<uint16_t>(box.data.size());
            size_t records = 0;
            for (const auto& run : box.runs)
                records += run.records.size();

            const datalog::BlackBoxLog log(box.head, box.data, length);
            // Computed once, outside any timing, only to print the CSV size in KiB.
            const size_t csvSize = datalog::BlackBoxCsv(log, datalog::CsvRuns::All).size();
            const auto summary = measure(
                [&] { return datalog::ShowBlackBoxSummary(box.head, box.data, length).size(); });
            const auto split = measure(
                [&] { return datalog::BlackBoxLog(box.head, box.data, length).runs().size(); });
            const auto latest = measure([&] {
                const datalog::BlackBoxLog l(box.head, box.data, length);
                return datalog::BlackBoxCsv(l, datalog::CsvRuns::Latest).size();
            });
            const auto all = measure([&] {
                const datalog::BlackBoxLog l(box.head, box.data, length);
                return datalog::BlackBoxCsv(l, datalog::CsvRuns::All).size();
            });
            // Four rotating static buffers give each of the four cell() calls in one printf its
            // own pointer; with a single buffer, every column would show the last value written.
            auto cell = [](std::pair<double, double> t) {
                static char text[4][32];
                static int i = 0;
                char* out = text[i++ % 4];
                std::snprintf(out, 32, "%.3f (max %.3f)", t.first, t.second);
                return out;
            };
            std::printf("%-9.*s %7zu %5zu %8.1f   %-18s %-18s %-18s %-18s\n",
                        static_cast<int>(name.size()), name.data(), records, box.runs.size(),
                        csvSize / 1024.0, cell(summary), cell(split), cell(latest), cell(all));
        }
    return 0;
}
