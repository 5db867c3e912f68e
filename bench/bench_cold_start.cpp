// Cold start of the main window with the firmware database out of reach, and with a 50-row
// database on a server far away: in this process, from the window's construction (the database
// fetch included) until it is shown; and the whole torvik-panel process, started with
// --quit-after-start until it has shown its window and ended.
// Prints the figures; asserts nothing. Uses QT_QPA_PLATFORM=offscreen unless set otherwise.
#include <QApplication>

#include <spawn.h>
#include <sys/wait.h>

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
double coldStart(const std::string& url, bool withClient,
                 const HttpOptions& options = defaultHttpOptions(), int* rowsProbed = nullptr) {
    SteadyClock& clock = SteadyClock::instance();
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter{esc, clock};
    adapter.unplug();
    ScriptedPrompter prompter;
    FirmwareDbSource source;
    if (withClient)
        source = {std::make_unique<CurlHttpClient>(options), url};
    const auto start = std::chrono::steady_clock::now();
    CTorvikPanelDlg dlg(adapter, prompter, clock, 1.0f, nullptr, std::nullopt, std::move(source));
    dlg.show();
    QCoreApplication::processEvents();
    const auto shown = std::chrono::steady_clock::now();
    if (rowsProbed != nullptr) {
        *rowsProbed = 0;
        for (size_t r = 1; r < dlg.session().firmwareDb().rows.size(); ++r)
            *rowsProbed += dlg.session().firmwareDb().rows[r].modelCode != 0;
    }
    return Ms(shown - start).count();
}

// Milliseconds from starting torvik-panel until it has shown its window and closed it again.
double processStart(const std::string& url) {
    std::vector<std::string> args = {TORVIK_PANEL_PATH, "--quit-after-start", "--firmware-db", url};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ran ? Ms(std::chrono::steady_clock::now() - start).count() : -1.0;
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
                kRuns, static_cast<long long>(kFirmwareDbFetchLimit.count()));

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

    // 50 rows, every answer 100 ms late: the rows are probed together.
    testing::TempDir dir;
    const testing::Certificate cert = testing::makeCertificate(dir, "bench");
    dir.write("www/image.fwu", std::string("\x04\x04\x09\x00Z\xA8P\x0B\x60", 9));
    testing::HttpsTestServer farAway(dir.file("www"), cert, 100);
    std::string text = "Model,Version,Detail:,Notes:,URL\r\n";
    for (int i = 1; i <= 50; ++i)
        text += "Model " + std::to_string(i) + ",P1.0,Detail,Notes," + farAway.url("image.fwu") +
                "\r\n";
    dir.write("www/db.csv", text);
    HttpOptions trusting;
    trusting.extraCaFiles = {cert.pem};
    int probed = 0;
    report("50-row database, every answer 100 ms late",
           [&] { return coldStart(farAway.url("db.csv"), true, trusting, &probed); });
    std::printf("%-58s %d of 50\n", "  rows probed (last run)", probed);

    std::printf("torvik-panel --quit-after-start, whole process (-1: it failed):\n");
    report("process: built-in address, host not resolvable",
           [] { return processStart(build::kFirmwareDbUrl); });
    report("process: closed port on 127.0.0.1",
           [] { return processStart("https://127.0.0.1:1/"); });
    report("process: server accepts, never answers", [&] { return processStart(silentUrl); });
    return 0;
}
