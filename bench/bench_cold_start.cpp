// Cold start of the main window: from its construction (the firmware database fetch included)
// until it is shown, with the database address pointing where nothing useful answers.
// Prints the figures; asserts nothing. Run with QT_QPA_PLATFORM=offscreen (set here when unset).
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/prompter.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/https_test_server.h"
#include "torvik/build_config.h"
#include "window/ui/torvik_panel_dlg.h"

namespace {

using namespace torvik;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kRuns = 3;

// Milliseconds from the window's construction until it is shown and its first events are
// delivered.
double coldStart(const std::string& url, bool withClient) {
    ManualClock clock;
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter{esc, clock};
    adapter.unplug();
    ScriptedPrompter prompter;
    FirmwareDbSource source;
    if (withClient)
        source = {std::make_unique<CurlHttpClient>(), url};
    const auto start = std::chrono::steady_clock::now();
    CTorvikPanelDlg dlg(adapter, prompter, clock, 1.0f, nullptr, std::nullopt, std::move(source));
    dlg.show();
    QCoreApplication::processEvents();
    const auto shown = std::chrono::steady_clock::now();
    return Ms(shown - start).count();
}

void report(const char* name, const std::function<double()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i)
        ms.push_back(run());
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s min %8.1f ms  median %8.1f ms  max %8.1f ms\n", name, ms.front(),
                ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::printf("window cold start, %d runs each; connect time-out 3000 ms, whole fetch %lld ms\n",
                kRuns, static_cast<long long>(kFirmwareWebLimit.count()));

    report("no HTTP client (baseline)", [] { return coldStart({}, false); });
    report("built-in address, host not resolvable (no network)",
           [] { return coldStart(build::kFirmwareDbUrl, true); });
    report("closed port on 127.0.0.1 (connection refused)",
           [] { return coldStart("https://127.0.0.1:1/db.csv", true); });
    testing::SilentListener silent;
    const std::string silentUrl = "https://127.0.0.1:" + std::to_string(silent.port()) + "/db.csv";
    report("server accepts, never answers (TLS handshake never ends)",
           [&] { return coldStart(silentUrl, true); });
    testing::SilentListener dropping(true);
    const std::string droppingUrl =
        "https://127.0.0.1:" + std::to_string(dropping.port()) + "/db.csv";
    report("host drops connection requests", [&] { return coldStart(droppingUrl, true); });
    return 0;
}
