// Feeds the input to the stored-run reader as it is, and once more as the sections of a file
// with the right magic, version and check word, so that the section parsing is reached. Every
// run that parses is serialized again and compared with itself. Then the input is
// taken as a BlackBox log and as the settings of its runs: every run made of it must come back
// whole from the writer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runs/model/run_compare.h"
#include "runs/model/run_file.h"

using namespace torvik;
using namespace torvik::runs;

namespace {

void exercise(const StoredRun& run) {
    const std::string bytes = serializeRun(run);
    const RunParse again = parseRun({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!again.run || !(*again.run == run))
        __builtin_trap();
    const RunComparison c = compareRuns(run, run);
    for (const FigureRow& row : c.figures) {
        (void)figureText(row, row.a);
        const std::string d = differenceText(row);
        if (!d.empty() && (d[0] == '+' || d[0] == '-'))
            __builtin_trap();  // a run differs from itself
    }
    if (c.settings.state == SettingsDifference::State::Compared && !c.settings.byProfile.empty())
        __builtin_trap();
    (void)formatRunComparison("aaaaaaaaaaaa", run, "bbbbbbbbbbbb", run, c);
    (void)figuresLine(run.info);
    (void)activeProfileName(run);
}

void parse(std::span<const uint8_t> bytes) {
    const RunParse result = parseRun(bytes);
    const RunInfoParse info = parseRunInfo(bytes);
    if (result.run.has_value() != result.error.empty() ||
        info.info.has_value() != info.error.empty())
        __builtin_trap();
    // A file that reads wholly also lists, with the same info.
    if (result.run && !(info.info && *info.info == result.run->info))
        __builtin_trap();
    if (result.run)
        exercise(*result.run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    parse({data, size});
    const std::string start = runFileStart();
    std::vector<uint8_t> sealed(start.begin(), start.end());
    sealed.insert(sealed.end(), data, data + size);
    const uint32_t check = runCheckWord(sealed);
    for (int i = 0; i < 4; ++i)
        sealed.push_back(uint8_t(check >> (8 * i)));
    parse(sealed);

    const std::vector<uint8_t> head = {10, 6, 1, 3, 4, 5, 6, 7};
    const size_t half = size / 2;
    const RunSettings settings{0x83, {data, data + half}, {data + half, data + size}};
    const auto runs =
        runsOfBlackBox({0x5A, 'V', 21, 20, 0xFF, 0xFF, "Zentra GT"}, 1, head, {data, size},
                       uint16_t(std::min<size_t>(size, 0xFFFF)), settings);
    for (size_t r = 0; r < runs.size() && r < 3; ++r) {
        const std::string bytes = serializeRun(runs[r]);
        const RunParse parsed =
            parseRun({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!parsed.run || !(*parsed.run == runs[r]))
            __builtin_trap();
        exercise(runs[r]);
    }
    return 0;
}
