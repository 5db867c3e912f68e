// The window's help for a connection that does not come up: the notice for an adapter that is
// plugged in but may not be opened (through the fake adapter and the real worker), and the Status
// Log window.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "diagnose/udev_rule.h"
#include "firmware/model/embedded_catalogue.h"
#include "sim/demo_device.h"
#include "tests/support/environment_guard.h"
#include "tests/support/panel_rig.h"
#include "torvik/build_config.h"
#include "window/ui/about_dlg.h"
#include "window/ui/status_log_window.h"

namespace torvik::test {
namespace {

namespace fs = std::filesystem;

// The shared rig with a Zentra GT behind the fake USB adapter; no udev rule is installed in the
// folder the window looks in.
class Rig : public PanelRig {
  public:
    Rig(HidOpenFailure failure, bool plugged)
        : PanelRig(
              [](sim::EscSimulator& esc) {
                  sim::loadDemoBlocks(esc, demo::DemoModel::ZentraGT);
                  // Up to date, so no firmware update joins the lines these tests read.
                  sim::SimIdentity id = esc.identity();
                  id.featureLevel = 17;
                  esc.setIdentity(id);
              },
              {.plugged = plugged, .openFailure = failure, .udevRuleFolders = {folder().string()}}),
          rules(folder()) {
        fs::create_directories(rules);
    }
    ~Rig() {
        dlg.reset();
        fs::remove_all(rules);
    }

    [[nodiscard]] size_t historyCount(const std::string& part) const {
        const auto lines = history();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    // Lets the worker make `n` more attempts, with the window checking as its timer does.
    void awaitAttempts(int n) {
        const int target = transport.attempts.load() + n;
        EXPECT_TRUE(pumpUntil([&] {
            dlg->accessWatch().checkAccess();
            return transport.attempts.load() >= target;
        }));
        dlg->accessWatch().checkAccess();
        PanelFixture::pump();
    }
    bool awaitLine(const std::string& part, size_t count = 1) {
        return pumpUntil([&] {
            dlg->accessWatch().checkAccess();
            return historyCount(part) >= count;
        });
    }
    [[nodiscard]] int noticeWindows() const {
        return static_cast<int>(dlg->findChildren<QMessageBox*>().size());
    }

    const fs::path rules;

  private:
    static fs::path folder() {
        return fs::temp_directory_path() / ("torvik-notice-" + std::to_string(getpid()));
    }
};

constexpr const char* kDenied = "found but access denied";

TEST(AccessNotice, OnePerPlugInAndTheRetryConnectsOnceAllowed) {
    Rig rig(HidOpenFailure::AccessDenied, /*plugged=*/false);
    rig.adapter.plug();
    ASSERT_TRUE(rig.awaitLine(kDenied));
    // The worker keeps retrying; the notice and its line stay single.
    rig.awaitAttempts(4);
    EXPECT_EQ(rig.historyCount(kDenied), 1u);
    EXPECT_EQ(rig.statusLine(), "Device Offline");
    ASSERT_TRUE(rig.dlg->accessWatch().notice());
    EXPECT_EQ(rig.noticeWindows(), 1);
    QMessageBox* notice = rig.dlg->accessWatch().notice();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->windowTitle().toStdString(), "USB adapter not accessible");
    const std::string text = notice->text().toStdString();
    for (const char* part : {"(/dev/hidraw0)", "is not installed", kReloadRulesCommand,
                             kTriggerRulesCommand, "log out"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    const std::string line = rig.history().back();
    EXPECT_NE(
        line.find("USB adapter /dev/hidraw0 found but access denied (udev rule not installed)"),
        std::string::npos)
        << line;

    // Access granted: the next retry connects and identifies, the notice goes, no line follows.
    rig.adapter.setFailOpen(HidOpenFailure::None);
    ASSERT_TRUE(rig.awaitLine("Zentra GT V2.1 connected."));
    rig.dlg->accessWatch().checkAccess();
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra GT V2.1");
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(rig.historyCount(kDenied), 1u);

    // Plugged in again, denied again: one more notice (the same window) and one more line.
    rig.adapter.setFailOpen(HidOpenFailure::AccessDenied);
    rig.adapter.unplug();
    ASSERT_TRUE(rig.awaitLine("Device disconnected."));
    rig.adapter.plug();
    ASSERT_TRUE(rig.awaitLine(kDenied, 2));
    rig.awaitAttempts(3);
    EXPECT_EQ(rig.historyCount(kDenied), 2u);
    EXPECT_EQ(rig.noticeWindows(), 1);
    EXPECT_TRUE(notice->isVisible());
}

TEST(AccessNotice, DeniedAtStartUpIsRetriedUntilAllowed) {
    Rig rig(HidOpenFailure::AccessDenied, /*plugged=*/true);
    ASSERT_TRUE(rig.awaitLine(kDenied));
    rig.awaitAttempts(3);
    EXPECT_EQ(rig.historyCount(kDenied), 1u);
    rig.adapter.setFailOpen(HidOpenFailure::None);
    ASSERT_TRUE(rig.awaitLine("Zentra GT V2.1 connected."));
    EXPECT_EQ(rig.historyCount(kDenied), 1u);
}

TEST(AccessNotice, OtherOpenFailuresGiveNone) {
    for (const HidOpenFailure kind : {HidOpenFailure::NotFound, HidOpenFailure::Busy,
                                      HidOpenFailure::Gone, HidOpenFailure::Other}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Rig rig(kind, /*plugged=*/false);
        rig.adapter.plug();
        rig.awaitAttempts(3);
        EXPECT_EQ(rig.historyCount(kDenied), 0u);
        EXPECT_EQ(rig.dlg->accessWatch().notice(), nullptr);
    }
}

// "hh:mm:ss.mmm  text"
const QRegularExpression kStamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  (.*)$"));

std::vector<std::string> shownLines(const StatusLogWindow& window) {
    std::vector<std::string> texts;
    for (const QString& line : window.view()->toPlainText().split(QLatin1Char('\n'))) {
        const auto match = kStamped.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        texts.push_back(match.captured(1).toStdString());
    }
    return texts;
}

TEST(StatusLogWindow, ShowsEveryLineKeptAcrossRemovalCopiesAndSaves) {
    Rig rig(HidOpenFailure::None, /*plugged=*/false);
    EXPECT_EQ(rig.dlg->statusLog().window(), nullptr);
    rig.adapter.plug();
    ASSERT_TRUE(rig.awaitLine("Zentra GT V2.1 connected."));

    // Ctrl+L opens it.
    QTest::keyClick(rig.dlg.get(), Qt::Key_L, Qt::ControlModifier);
    PanelFixture::pump();
    StatusLogWindow* window = rig.dlg->statusLog().window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Status Log");
    EXPECT_EQ(shownLines(*window),
              (std::vector<std::string>{"USB Interface detected.", "Waiting ESC...",
                                        "Zentra GT V2.1 connected."}));

    // The removal clears the status log; the window keeps what came before.
    rig.adapter.unplug();
    ASSERT_TRUE(rig.awaitLine("Device disconnected."));
    EXPECT_EQ(rig.dlg->statusOutputs().log().size(), 2u);
    EXPECT_EQ(shownLines(*window),
              (std::vector<std::string>{"USB Interface detected.", "Waiting ESC...",
                                        "Zentra GT V2.1 connected.", "USB Interface removed.",
                                        "Device disconnected."}));

    // Copy All: the lines as shown, one a line.
    window->copyButton()->click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, window->view()->toPlainText() + QLatin1Char('\n'));

    // Save As: written where the user chose; cancelled: nothing; unwritable: said so.
    const fs::path saved = rig.rules / "log.txt";
    rig.prompter.answerNextSaveFile(QString::fromStdString(saved.string()));
    window->saveButton()->click();
    std::ifstream file(saved);
    const std::string content{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(content, copied.toStdString());
    EXPECT_FALSE(window->saveAs());
    rig.prompter.answerNextSaveFile(QString::fromStdString((rig.rules / "no/such/dir").string()));
    EXPECT_FALSE(window->saveAs());
    ASSERT_EQ(rig.prompter.questions().size(), 1u);
    EXPECT_TRUE(rig.prompter.questions()[0].text.startsWith(
        QStringLiteral("The status log could not be written to")));
}

TEST(StatusLogWindow, FollowsTheNewestLineUnlessScrolledAway) {
    Rig rig(HidOpenFailure::None, /*plugged=*/false);
    rig.dlg->statusLog().menuItem()->trigger();
    StatusLogWindow* window = rig.dlg->statusLog().window();
    ASSERT_TRUE(window);
    QScrollBar* bar = window->view()->verticalScrollBar();
    for (int i = 0; i < 200; ++i)
        rig.dlg->appendStatusLog(u"line");
    PanelFixture::pump();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(0);
    rig.dlg->appendStatusLog(u"one more");
    PanelFixture::pump();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(window->view()->document()->blockCount(), 201);
}

TEST(AboutBox, NamesTheFirmwareImagesAndWhereTheStatusLogIs) {
    CAboutDlg about;
    const auto* build = about.findChild<QLabel*>(QStringLiteral("buildInfo"));
    ASSERT_TRUE(build);
    const QString text = build->text();
    EXPECT_TRUE(text.contains(embeddedFirmwareIsStandIn() ? QStringLiteral("stand-ins")
                                                          : QStringLiteral("images: real")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Status Log window (Ctrl+L)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Settings backups: "))) << text.toStdString();
    EXPECT_TRUE(build->toolTip().endsWith(QStringLiteral("torvik-panel/backups")))
        << build->toolTip().toStdString();
    // Nothing is cut off, and the box keeps its size.
    EXPECT_LE(build->sizeHint().width(), build->width());
    EXPECT_LE(build->sizeHint().height(), build->height());
    EXPECT_TRUE(about.rect().contains(build->geometry()));
}

// An extra trusted certificate file is named while it is in use, and only then.
TEST(AboutBox, NamesTheExtraTrustedCertificateFile) {
    if (build::kExtraCaFile[0] != '\0')
        GTEST_SKIP() << "this build names a certificate file of its own";
    EnvironmentGuard env("TORVIK_CA_FILE");
    ::unsetenv("TORVIK_CA_FILE");
    EXPECT_FALSE(CAboutDlg().findChild<QLabel*>(QStringLiteral("extraCaFiles")));

    const QString path = QStringLiteral("/home/racer/certificates/test-server-ca.pem");
    ::setenv("TORVIK_CA_FILE", path.toUtf8().constData(), 1);
    CAboutDlg about;
    const auto* ca = about.findChild<QLabel*>(QStringLiteral("extraCaFiles"));
    ASSERT_TRUE(ca);
    EXPECT_EQ(ca->text(), QStringLiteral("Extra trusted certificate: ") + path);
    EXPECT_TRUE(ca->toolTip().contains(QStringLiteral("environment variable TORVIK_CA_FILE")))
        << ca->toolTip().toStdString();
    EXPECT_LE(ca->sizeHint().width(), ca->width());
    // Between the version lines and the links, over neither.
    for (const int id : {CAboutDlg::kBugLink, CAboutDlg::kInquiryLink, CAboutDlg::kServiceLink})
        EXPECT_FALSE(ca->geometry().intersects(about.linkControl(id)->geometry())) << id;
    EXPECT_TRUE(about.rect().contains(ca->geometry()));
}

}  // namespace
}  // namespace torvik::test
