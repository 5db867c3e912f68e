// The application object's identity and the About box reached through the Help item.
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/torvik_panel_app.h"
#include "platform/tcp/tcp_server.h"
#include "sim/demo_device.h"
#include "sim/esc_service.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/child_process.h"
#include "torvik/build_config.h"
#include "window/ui/about_dlg.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik::test {
namespace {

using torvik::testing::ChildProcess;

// Receives the URLs the desktop would open.
class UrlSink : public QObject {
    Q_OBJECT
  public:
    // Each URL the handler received, in order; the test clears it before each click.
    std::vector<QUrl> opened;
  public Q_SLOTS:
    // A slot, since QDesktopServices::setUrlHandler calls the handler by member name.
    void open(const QUrl& url) { opened.push_back(url); }
};

// The names and the version come from the application object that main builds before any test
// runs.
TEST(PanelApp, CarriesTheProgramsIdentity) {
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "Torvik Panel");
    EXPECT_EQ(QCoreApplication::organizationName().toStdString(), "Torvik Racing");
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), "1130.20");
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "com.torvikracing.TorvikPanel");
}

// Clicks the link inside a link control: it lies right after the lead text.
void clickLink(QLabel* label, const QString& lead) {
    // The click lands 6 px past the lead's width in the label's font, at half height; for a lead
    // 200 px wide that is x = 206, just inside the link.
    const int x = QFontMetrics(label->font()).horizontalAdvance(lead) + 6;
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label->height() / 2));
}

// Handlers for the three schemes catch the URLs, so no mail program or browser starts; they are
// removed at the end, so later tests use the desktop's.
TEST(AboutBox, LinksOpenTheirTargetsAndTheBoxStaysOpen) {
    UrlSink sink;
    for (const char* scheme : {"mailto", "https", "http"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "open");

    CAboutDlg about;
    about.show();
    EXPECT_EQ(about.windowTitle().toStdString(), "About Torvik Panel");
    const auto texts = about.findChildren<QLabel*>();
    const bool hasVersion = std::any_of(texts.begin(), texts.end(), [](QLabel* l) {
        return l->text() == QStringLiteral("Torvik Panel, Version 1130.20");
    });
    EXPECT_TRUE(hasVersion);

    struct Case {
        int id;
        const char* lead;
        QUrl target;
    };
    const Case cases[] = {
        {CAboutDlg::kBugLink, "To report a bug, please e-mail to ",
         QUrl(QStringLiteral("mailto:") + QString::fromUtf8(build::kSupportEmail))},
        {CAboutDlg::kInquiryLink, "To ask a technical question, please visit ",
         QUrl(QString::fromUtf8(build::kInquiryUrl))},
        {CAboutDlg::kServiceLink, "For warranty and non-warranty services, please visit ",
         QUrl(QString::fromUtf8(build::kServiceUrl))},
    };
    for (const Case& c : cases) {
        QLabel* link = about.linkControl(c.id);
        ASSERT_NE(link, nullptr);
        // The label holds rich text, so the lead is compared HTML-escaped.
        EXPECT_TRUE(link->text().startsWith(QString::fromLatin1(c.lead).toHtmlEscaped()));
        sink.opened.clear();
        clickLink(link, QString::fromLatin1(c.lead));
        // Exactly one URL per click: none means the click missed, two means the link opened twice.
        ASSERT_EQ(sink.opened.size(), 1u) << c.id;
        EXPECT_EQ(sink.opened[0], c.target);
        // Opening a link must leave the box open.
        EXPECT_TRUE(about.isVisible());
    }
    for (const char* scheme : {"mailto", "https", "http"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(AboutBox, HelpShowsItModallyWhileTheLinkRuns) {
    // The adapter is unplugged, so the dialog finds no device while the box is shown.
    ManualClock clock;
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter(esc, clock);
    adapter.unplug();
    ScriptedPrompter prompter;
    CTorvikPanelDlg dlg(adapter, prompter, clock);
    dlg.show();

    QString shownTitle;
    bool workerRan = false;
    // trigger() below shows the box modally and blocks in its event loop; this zero-delay timer
    // runs inside that loop, inspects the box and clicks OK, which lets trigger return.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        shownTitle = box->windowTitle();
        // Read while the box is up: the link's worker must keep running under a modal box.
        workerRan = dlg.link().workerRunning();
        // OK closes it.
        box->findChild<QPushButton*>()->click();
    });
    dlg.menuItem(panel_id::kMenuHelp)->trigger();
    EXPECT_EQ(shownTitle.toStdString(), "About Torvik Panel");
    EXPECT_TRUE(workerRan);
    EXPECT_TRUE(dlg.isVisible());
}

// The simulated Zentra GT ('Z', 'V' 21) served as a Wi-Fi adapter on a free loopback port, as
// torvik-esc-sim serves it.
class SimulatorServer {
  public:
    // Port 0 lets the system choose a free port, read back through port(); the serving thread
    // starts only when listening succeeded.
    explicit SimulatorServer(uint16_t port = 0) {
        sim::loadDemoBlocks(esc_, demo::DemoModel::ZentraGT);
        listening_ = server_.listen("127.0.0.1", port);
        if (listening_)
            thread_ = std::thread([this] { (void)server_.run(service_); });
    }
    // stop comes before join, so that run returns and the thread can end.
    ~SimulatorServer() {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    [[nodiscard]] bool listening() const { return listening_; }
    [[nodiscard]] std::string error() const { return server_.error(); }
    [[nodiscard]] uint16_t port() const { return server_.port(); }

  private:
    // esc_ is declared before service_, which is built from it, so it exists first and is
    // destroyed last.
    sim::EscSimulator esc_;
    sim::EscService service_{esc_};
    TcpServer server_;
    bool listening_ = false;
    std::thread thread_;
};

template <typename Pred>
bool pumpUntil(Pred done) {
    // Gives up after 20 s and returns false, so a state that never comes fails the test instead of
    // hanging it.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > guard)
            return false;
        // Posted events first, then up to 10 ms of other events each turn, so both posted UI
        // commands and socket events move on.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(PanelOverTcp, IdentifiesAndReadsTheEscBehindTheTcpAdapter) {
    SimulatorServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    // The USB side has nothing plugged in and is not watched.
    sim::EscSimulator unused;
    // Unplugged, so only the TCP adapter can supply a device.
    sim::FakeHidAdapter usb(unused, SteadyClock::instance());
    usb.unplug();
    ScriptedPrompter prompter;
    CTorvikPanelDlg dlg(usb, prompter, SteadyClock::instance(), 1.0f, nullptr,
                        TcpAdapter{"127.0.0.1", server.port()});
    dlg.show();
    // Given a TcpAdapter, the dialog's link uses its wifiPort.
    EXPECT_EQ(dlg.link().activePort(), &dlg.link().wifiPort);

    const auto statusLine = [&] {
        return QString::fromStdU16String(dlg.statusOutputs().statusLine()).toStdString();
    };
    ASSERT_TRUE(pumpUntil([&] { return statusLine() == "ESC Online Zentra GT V2.1"; }))
        << statusLine();
    // The enables are posted UI commands that follow the status line.
    EXPECT_TRUE(pumpUntil([&] { return dlg.control(panel_id::kEscSetup)->isEnabled(); }));

    // The setup read runs in the background; the log line marks its end, after which the parameter
    // block must equal the demo data.
    dlg.OnEscSetup();
    const auto& log = dlg.statusOutputs().log();
    ASSERT_TRUE(pumpUntil([&] {
        return std::find(log.begin(), log.end(), u"Getting AttribTable... Done.") != log.end();
    }));
    EXPECT_EQ(dlg.link().paramBlock.data, demo::demoParamBlock(demo::DemoModel::ZentraGT));
}

TEST(PanelOverTcp, ConnectsOnceTheAdapterListensAndAgainAfterItWentAway) {
    // A port nobody listens on any more.
    uint16_t port = 0;
    {
        // The probe takes a free port and gives it back when destroyed, leaving a port nobody
        // listens on.
        SimulatorServer probe;
        ASSERT_TRUE(probe.listening()) << probe.error();
        port = probe.port();
    }
    sim::EscSimulator unused;
    sim::FakeHidAdapter usb(unused, SteadyClock::instance());
    usb.unplug();
    ScriptedPrompter prompter;
    CTorvikPanelDlg dlg(usb, prompter, SteadyClock::instance(), 1.0f, nullptr,
                        TcpAdapter{"127.0.0.1", port});
    dlg.show();
    const auto statusLine = [&] {
        return QString::fromStdU16String(dlg.statusOutputs().statusLine()).toStdString();
    };
    // Pumps events for 200 ms, so the dialog has tried the empty port before the status is read.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    (void)pumpUntil([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(statusLine(), "Device Offline");

    // Each round brings a server up on the same port and tears it down: the dialog must connect,
    // then see it go, twice.
    for (int round = 0; round < 2; ++round) {
        {
            SimulatorServer server(port);
            ASSERT_TRUE(server.listening()) << server.error();
            ASSERT_TRUE(pumpUntil([&] { return statusLine() == "ESC Online Zentra GT V2.1"; }))
                << round << " " << statusLine();
        }
        ASSERT_TRUE(pumpUntil([&] { return statusLine() == "Device Offline"; })) << round;
    }
    const auto& log = dlg.statusOutputs().log();
    // One disconnect per round.
    EXPECT_EQ(std::count(log.begin(), log.end(), u"Device disconnected."), 2);
}

// The executable itself: the option, the TCP port and the status log on standard error.
TEST(PanelExecutable, ConnectsThroughTheTcpOptionAndLogsOnStandardError) {
    SimulatorServer server;
    ASSERT_TRUE(server.listening()) << server.error();
    // Runs the built executable against the server with Qt's offscreen platform, so no display is
    // needed.
    ChildProcess panel(
        {TORVIK_PANEL_EXE, "--adapter", "tcp:127.0.0.1:" + std::to_string(server.port())},
        {"QT_QPA_PLATFORM=offscreen"});
    ASSERT_GT(panel.pid(), 0) << panel.output();
    // Waits up to 20000 ms for the status line on the child's standard error.
    EXPECT_TRUE(panel.waitForOutput(
        [](const std::string& out) {
            return out.find("torvik.status: Zentra GT V2.1 connected.") != std::string::npos;
        },
        20000))
        << panel.output();
    // SIGTERM ends the panel; the wait's result is not checked.
    panel.signal(SIGTERM);
    (void)panel.wait(5000);
}

TEST(PanelExecutable, ABadAdapterValueIsAUsageError) {
    // An empty host, a host name instead of an IPv4 address, and a value without tcp: must each
    // exit 2 with the usage text.
    for (const char* value : {"tcp:", "tcp:localhost", "serial"}) {
        ChildProcess panel({TORVIK_PANEL_EXE, "--adapter", value}, {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(panel.wait(20000), 2) << value << panel.output();
        EXPECT_NE(panel.output().find("usage: torvik-panel"), std::string::npos) << value;
    }
}

TEST(PanelExecutable, StandInFirmwareWithTheUsbAdapterIsRefused) {
    // With no --adapter option given, this option must be refused with exit 2 and the stated
    // message.
    ChildProcess panel({TORVIK_PANEL_EXE, "--allow-stand-in-firmware"},
                       {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(panel.wait(20000), 2) << panel.output();
    EXPECT_NE(
        panel.output().find("--allow-stand-in-firmware works only with --adapter tcp:HOST[:PORT]"),
        std::string::npos)
        << panel.output();
}

// --help and --version answer without a display; Qt's platform plugin is never loaded for them.
TEST(PanelExecutable, AnswersHelpAndVersionWithoutADisplay) {
    struct Case {
        const char* option;
        const char* output;
    };
    for (const Case& c :
         {Case{"--version", "torvik-panel "}, Case{"--help", "usage: torvik-panel"}}) {
        // This case passes bare names, not NAME=value entries, for the three display variables.
        ChildProcess panel({TORVIK_PANEL_EXE, c.option},
                           {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
        EXPECT_EQ(panel.wait(20000), 0) << c.option << panel.output();
        // rfind from position 0 matches only at the start, so the output must begin with the
        // expected text.
        EXPECT_EQ(panel.output().rfind(c.output, 0), 0u) << c.option << panel.output();
    }
}

TEST(PanelExecutable, QuitsAfterStartWhenAsked) {
    // Loopback port 1 as the adapter: the panel must still exit 0 after starting.
    ChildProcess panel({TORVIK_PANEL_EXE, "--quit-after-start", "--adapter", "tcp:127.0.0.1:1"},
                       {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(panel.wait(20000), 0) << panel.output();
}

}  // namespace
}  // namespace torvik::test

int main(int argc, char** argv) {
    // Built before the tests, so each one runs with the application object and the identity it
    // sets.
    torvik::CTorvikPanelApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_app.moc"
