// The run library: listing 1,000 stored runs (of a typical size, and each a whole 64 KiB data
// block) and comparing two 64 KiB runs with their settings (both read and checked from disk,
// compared, and the comparison written as text). Prints figures; asserts nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo/demo_tables.h"
#include "runs/model/run_compare.h"
#include "runs/model/run_library.h"
#include "sim/blackbox_gen.h"

using namespace torvik;
namespace fs = std::filesystem;

namespace {

// Runs stored in each library. `fill` stores them in batches of 100, so this must be a multiple of
// 100 for every run to be written.
constexpr int kRuns = 1000;
// Timed calls for each figure, the median and the largest of which are reported.
constexpr int kRepeats = 20;

struct Times {
    double median = 0;
    double worst = 0;
};

// Returns index 10 of the 20 sorted times (the upper middle) and the largest. The results are
// summed into `sink` so they are used, and a note is printed if every call returned 0.
Times measure(const std::function<size_t()>& work) {
    std::vector<double> times;
    size_t sink = 0;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        sink += work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    if (sink == 0)
        std::printf("(no output)\n");
    return {times[times.size() / 2], times.back()};
}

// Only entry 11 of the demo parameter block is changed, so stored runs differ in that value.
runs::RunSettings gtSettings(uint8_t activeProfile) {
    runs::RunSettings s{0x83, demo::demoParamBlock(demo::DemoModel::ZentraGT),
                        demo::demoAttribTable(demo::DemoModel::ZentraGT)};
    s.paramBlock[11] = activeProfile;
    return s;
}

// One run per generated log: a whole 64 KiB block, or a run of 20 to 300 records.
runs::StoredRun makeRun(uint32_t seed, bool whole, uint8_t activeProfile) {
    sim::BlackBoxGenOptions o;
    o.seed = seed;
    o.runs = 1;
    if (whole) {
        o.dataLength = 0xFFFF;
        o.minRecords = 0xFFFF;
        o.maxRecords = 0xFFFF;
    }
    const sim::GeneratedBlackBox box = sim::generateBlackBox(o);
    const runs::RunEsc esc{0x5A, 'V', 21, 20, 0xFF, 0xFF, "Zentra GT"};
    // The seed is added to the time, so every run of the library gets a distinct time.
    return runs::runsOfBlackBox(esc, 1767225600000 + seed, box.head, box.data,
                                uint16_t(box.data.size()), gtSettings(activeProfile))
        .at(0);
}

// Runs are stored 100 at a time, and a store error is printed but does not stop the fill.
fs::path fill(const fs::path& folder, bool whole) {
    runs::RunLibrary library(folder);
    std::vector<runs::StoredRun> batch;
    size_t bytes = 0;
    for (int i = 0; i < kRuns; ++i) {
        batch.push_back(makeRun(uint32_t(i + 1), whole, uint8_t(i % 12)));
        // Record bytes are summed only for the average that is printed.
        bytes += batch.back().records.size();
        if (batch.size() == 100) {
            const runs::StoreResult r = library.store(batch);
            if (!r.error.empty())
                std::printf("store: %s\n", r.error.c_str());
            batch.clear();
        }
    }
    std::printf("  %d runs stored, %.0f KiB of records on average\n", kRuns,
                double(bytes) / kRuns / 1024);
    return folder;
}

}  // namespace

int main() {
    // The process id keeps concurrent benches apart. Whatever a killed earlier run left under the
    // same name is removed first.
    const fs::path root =
        fs::temp_directory_path() / ("torvik-bench-runs-" + std::to_string(::getpid()));
    fs::remove_all(root);

    std::printf("listing %d stored runs (every file read and checked, newest first)\n", kRuns);
    for (const bool whole : {false, true}) {
        std::printf("%s runs:\n", whole ? "64 KiB" : "typical");
        // Listed on a fresh library over the folder that was just filled.
        const runs::RunLibrary library(fill(root / (whole ? "whole" : "typical"), whole));
        const Times t = measure([&] { return library.list().runs.size(); });
        std::printf("  list: median %.1f ms, worst %.1f ms (target < 200 ms)\n", t.median, t.worst);
    }

    // A fresh library over the full-block runs, reused for the comparison.
    const runs::RunLibrary library(root / "whole");
    const runs::RunListing listing = library.list();
    // The two first runs of the listing. `at` throws if fewer than two were listed.
    const std::string& a = listing.runs.at(1).id;
    const std::string& b = listing.runs.at(0).id;
    std::printf("comparing two 64 KiB runs (%zu and %zu bytes of records)\n",
                library.load(a).run->records.size(), library.load(b).run->records.size());
    // Each round loads both runs from disk again, so file reading and checking are in the figure.
    // The size of the text is returned as its result.
    const Times c = measure([&] {
        const auto runA = library.load(a);
        const auto runB = library.load(b);
        const runs::RunComparison comparison = runs::compareRuns(*runA.run, *runB.run);
        return runs::formatRunComparison(a, *runA.run, b, *runB.run, comparison).size();
    });
    std::printf("  load both, compare, format: median %.1f ms, worst %.1f ms (target < 50 ms)\n",
                c.median, c.worst);
    // Loaded once outside the timer, so the next figure covers the comparison alone.
    const auto runA = library.load(a);
    const auto runB = library.load(b);
    const Times only =
        measure([&] { return runs::compareRuns(*runA.run, *runB.run).figures.size(); });
    std::printf("  compare alone: median %.1f ms, worst %.1f ms\n", only.median, only.worst);

    // Removes both libraries, typical and whole.
    fs::remove_all(root);
    return 0;
}
