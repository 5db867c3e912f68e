// How long the main window's event loop goes without running while the window waits on the
// network or the link: a 2 ms timer records the gaps between its runs (a gap is the longest the
// window could not paint or answer). Cases: opening the Firmware Update dialog with 5 fitting
// rows on a server that answers each request after 300 ms; a 100 KB download from it and the
// upload that follows; ESC Setup over the paced fake USB adapter; and the window's start-up with
// a 50-row database at 100 ms per request (the window shows after the fetch).
// Prints the figures; asserts nothing. Uses QT_QPA_PLATFORM=offscreen unless set otherwise.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/prompter.h"
#include "sim/demo_device.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/firmware_images.h"
#include "tests/support/https_test_server.h"
#include "window/ui/torvik_panel_dlg.h"

namespace {

using namespace torvik;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kProbeMs = 2;

// The longest gap between two runs of a 2 ms timer on the window's thread, while it lives.
class StallProbe {
  public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(kProbeMs);
        clock_.start();
    }
    [[nodiscard]] double longestMs() const { return longestNs_ / 1e6; }
    [[nodiscard]] long ticks() const { return ticks_; }

  private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        longestNs_ = std::max(longestNs_, now - last_);
        last_ = now;
        ++ticks_;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longestNs_ = 0;
    long ticks_ = 0;
};

// Runs the window's event loop until `done` holds or `guard` passed; false on the guard.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds guard = std::chrono::seconds(60)) {
    QEventLoop loop;
    QTimer check;
    bool met = false;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) {
            met = true;
            loop.quit();
        }
    });
    check.start(1);
    QTimer::singleShot(guard, &loop, &QEventLoop::quit);
    if (done())
        return true;
    loop.exec();
    return met;
}

void runFor(std::chrono::milliseconds time) {
    (void)runUntil([] { return false; }, time);
}

bool logHas(CTorvikPanelDlg& dlg, const std::u16string& line) {
    const auto& log = dlg.statusOutputs().log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

struct Figure {
    double stallMs = 0;
    double tookMs = 0;
    bool completed = false;
};

void print(const char* name, const Figure& f) {
    std::printf("%-52s longest stall %7.1f ms   took %8.1f ms%s\n", name, f.stallMs, f.tookMs,
                f.completed ? "" : "   (did not complete)");
}

// Runs `act`, then the event loop until `done`, and measures the stalls meanwhile.
Figure measure(const std::function<void()>& act, const std::function<bool()>& done,
               std::chrono::milliseconds guard = std::chrono::seconds(60)) {
    StallProbe probe;
    runFor(std::chrono::milliseconds(20));  // the probe's first runs
    const auto start = std::chrono::steady_clock::now();
    act();
    Figure f;
    f.completed = runUntil(done, guard);
    f.tookMs = Ms(std::chrono::steady_clock::now() - start).count();
    runFor(std::chrono::milliseconds(20));
    f.stallMs = probe.longestMs();
    return f;
}

std::string bytes(const std::vector<uint8_t>& v) {
    return {v.begin(), v.end()};
}

// The window with a Zentra GT at level 17 behind the paced fake USB adapter, and the firmware
// database of `db` on `server` (none: no database).
struct Panel {
    Panel(const std::string& dbUrl, const std::string& caFile)
        : adapter(esc, SteadyClock::instance(), {.paced = true}) {
        esc.setIdentity({.modelCode = 'Z', .featureLevel = 17});
        if (const auto model = demo::demoModelOfDevice('Z'))
            sim::loadDemoBlocks(esc, *model);
        FirmwareDbSource source;
        if (!dbUrl.empty()) {
            HttpOptions options;
            options.extraCaFiles = {caFile};
            source = {std::make_unique<CurlHttpClient>(options), dbUrl};
        }
        const auto start = std::chrono::steady_clock::now();
        dlg = std::make_unique<CTorvikPanelDlg>(adapter, prompter, SteadyClock::instance(), 1.0f,
                                                nullptr, std::nullopt, std::move(source));
        dlg->session().firmware().setBackupFolder(backups.file("backups"));
        dlg->allowStandInFirmware(true);
        dlg->show();
        QCoreApplication::processEvents();
        startupMs = Ms(std::chrono::steady_clock::now() - start).count();
    }
    [[nodiscard]] bool ready() {
        return dlg->control(panel_id::kFirmwareUpdate)->isEnabled() &&
               dlg->identity().modelCode == 'Z' && dlg->session().jobs().idle();
    }
    bool identified() {
        return runUntil([&] { return ready(); });
    }

    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter;
    ScriptedPrompter prompter;
    testing::TempDir backups;
    std::unique_ptr<CTorvikPanelDlg> dlg;
    double startupMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::printf("longest gap of a %d ms timer on the window's thread\n", kProbeMs);

    testing::TempDir dir;
    const testing::Certificate cert = testing::makeCertificate(dir, "bench");
    // 100 blocks of 1028 bytes: a 100 KB image.
    const std::vector<uint8_t> big = testing::makeContainer(1028, 9, 100 * 1028, -1, 'Z', 35);
    const std::vector<uint8_t> small = testing::makeContainer(1028, 9, 2 * 1028, -1, 'Z', 31);
    dir.write("www/big.fwu", bytes(big));
    dir.write("www/small.fwu", bytes(small));

    // The dialog and the download: 5 rows that fit the ESC, every answer 300 ms late.
    {
        testing::HttpsTestServer server(dir.file("www"), cert, 300);
        std::string text = "Name,Version,Release Date,Release Notes,URL\r\n";
        for (int i = 1; i <= 4; ++i)
            text += "Zentra GT,A3." + std::to_string(i) + ",2024-05-01,Notes," +
                    server.url("small.fwu") + "\r\n";
        text += "Zentra GT,A3.5,2024-06-01,Big," + server.url("big.fwu") + "\r\n";
        dir.write("www/db.csv", text);
        Panel panel(server.url("db.csv"), cert.pem);
        if (!panel.identified()) {
            std::printf("the ESC was not identified\n");
            return 1;
        }
        CFirmwareUpdDialog& fw = panel.dlg->firmwareUi().dialog();
        const Figure open = measure(
            [&] {
                static_cast<QPushButton*>(panel.dlg->control(panel_id::kFirmwareUpdate))->click();
            },
            [&] { return fw.isVisible() && !fw.waiting(); });
        print("Firmware Update dialog, 5 rows at 300 ms", open);
        std::printf("%-52s %d\n", "  rows offered", fw.databaseItemCount());

        const int last = fw.databaseItemCount() - 1;
        fw.choices()->setCurrentIndex(last);
        Q_EMIT fw.choices()->activated(last);
        (void)runUntil([&] { return !fw.waiting(); });
        panel.prompter.answerNext(Prompter::Answer::Ok);
        const Figure download = measure([&] { fw.updateButton()->click(); },
                                        [&] { return panel.dlg->session().firmwareJobQueued(); });
        print("100 KB download at 300 ms, until the write is queued", download);
        const Figure upload =
            measure([] {}, [&] { return logHas(*panel.dlg, u"Updating Firmware Completed."); },
                    std::chrono::seconds(120));
        print("  its upload over the paced fake USB adapter", upload);
    }

    // ESC Setup over the paced fake USB adapter, without a database.
    {
        Panel panel({}, {});
        if (!panel.identified()) {
            std::printf("the ESC was not identified\n");
            return 1;
        }
        const auto setUp = [&] {
            static_cast<QPushButton*>(panel.dlg->control(panel_id::kEscSetup))->click();
        };
        // Read once the session has read and gone back to the identified ESC.
        bool reading = false;
        const auto read = [&] {
            const ConnectionState state = panel.dlg->session().state();
            reading = reading || state == ConnectionState::ReadingSettings;
            return reading && state == ConnectionState::Identified &&
                   panel.dlg->pages().rowCount() > 0;
        };
        print("ESC Setup over the paced fake USB adapter", measure(setUp, read));
        reading = false;
        print("  again, the pages rebuilt", measure(setUp, read));
    }

    // Start-up with 50 rows at 100 ms per request: the window shows once they are probed.
    {
        testing::HttpsTestServer server(dir.file("www"), cert, 100);
        std::string text = "Model,Version,Detail:,Notes:,URL\r\n";
        for (int i = 1; i <= 50; ++i)
            text += "Model " + std::to_string(i) + ",P1.0,Detail,Notes," + server.url("small.fwu") +
                    "\r\n";
        dir.write("www/db50.csv", text);
        std::vector<double> ms;
        int probed = 0;
        double stall = 0;
        for (int run = 0; run < 3; ++run) {
            Panel panel(server.url("db50.csv"), cert.pem);
            ms.push_back(panel.startupMs);
            probed = 0;
            for (size_t r = 1; r < panel.dlg->session().firmwareDb().rows.size(); ++r)
                probed += panel.dlg->session().firmwareDb().rows[r].modelCode != 0;
            // Once shown: the connection to the ESC.
            stall = std::max(stall, measure([] {}, [&] { return panel.ready(); }).stallMs);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%-52s min %7.1f ms  median %7.1f ms  max %7.1f ms\n",
                    "start-up, 50 rows at 100 ms, until shown", ms.front(), ms[1], ms.back());
        std::printf("%-52s %d of 50\n", "  rows probed (last run)", probed);
        std::printf("%-52s longest stall %7.1f ms\n", "  after it shows, until the ESC is ready",
                    stall);
    }
    return 0;
}
