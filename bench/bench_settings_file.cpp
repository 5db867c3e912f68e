// Parse time of settings files that hold a long list of small objects (a file anyone can share):
// a good Zentra GT file with a list of N empty objects beside its fields, up to what fits under
// the size limit; lists longer than a settings file can hold are refused before the parse. Then
// diff-settings of two files with many rows. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/demo_tables.h"
#include "settings/model/settings_file.h"
#include "tools/cli_settings.h"

using namespace torvik;

namespace {

constexpr int kRounds = 3;

std::string fileWithObjects(const std::string& good, size_t objects) {
    std::string list = ",\"comment\":[";
    list.reserve(list.size() + objects * 3);
    for (size_t i = 0; i < objects; ++i)
        list += i == 0 ? "{}" : ",{}";
    list += "]";
    std::string text = good;
    text.insert(text.rfind('}'), list);
    return text;
}

}  // namespace

int main() {
    const demo::DemoModel model = demo::DemoModel::ZentraGT;
    DeviceIdentity id;
    id.modelCode = demo::demoModelInfo(model).modelCode;
    id.versionLetter = 'V';
    id.versionNumber = 21;
    const std::string good = settings::serialize(
        settings::makeSettingsFile(id, "Zentra GT", CmdReadParamsExt, demo::demoParamBlock(model),
                                   demo::demoAttribTable(model), "2026-12-16T17:59:25Z"));
    const size_t most = (settings::kMaxFileBytes - good.size() - 16) / 3;

    std::printf("settings file with a list of N empty objects, median of %d parses\n", kRounds);
    for (const size_t n : {size_t{20'000}, size_t{50'000}, size_t{95'000}, size_t{160'000}, most}) {
        const std::string text = fileWithObjects(good, n);
        std::vector<double> ms;
        bool parsed = false;
        for (int r = 0; r < kRounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const settings::ParseResult result = settings::parseSettingsFile(text);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            parsed = result.file.has_value();
        }
        std::sort(ms.begin(), ms.end());
        std::printf("  %9zu objects, %7zu bytes: %8.1f ms (%s)\n", n, text.size(), ms[kRounds / 2],
                    parsed ? "read" : "refused");
    }

    // diff-settings of two files whose profiles carry many rows: rows are matched by profile
    // slot and parameter index.
    const settings::SettingsFile base = *settings::parseSettingsFile(good).file;
    std::printf("diff-settings of two files with N rows, median of %d comparisons\n", kRounds);
    for (const size_t n : {size_t{1'000}, size_t{10'000}, size_t{39'000}, size_t{100'000}}) {
        settings::SettingsFile older = base;
        std::vector<settings::RowValue>& rows = older.profiles.front().rows;
        const std::vector<settings::RowValue> one = rows;
        while (rows.size() < n)
            rows.push_back(one[rows.size() % one.size()]);
        settings::SettingsFile newer = older;
        newer.block[12] ^= 1;  // the first row of the first profile
        std::vector<double> ms;
        size_t changed = 0;
        for (int r = 0; r < kRounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const cli::FileComparison result = cli::compareFiles(older, newer);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            changed = result.comparison ? result.comparison->profiles.size() : 0;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("  %9zu rows: %8.2f ms (%zu profile with changes)\n", n, ms[kRounds / 2],
                    changed);
    }
    return 0;
}
