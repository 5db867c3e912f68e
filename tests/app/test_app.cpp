// The application object's identity and the About box reached through the Help item.
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/torvik_panel_app.h"
#include "sim/fake_hid_adapter.h"
#include "torvik/build_config.h"
#include "window/ui/about_dlg.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik::test {
namespace {

// Receives the URLs the desktop would open.
class UrlSink : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> opened;
  public Q_SLOTS:
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST(PanelApp, CarriesTheProgramsIdentity) {
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "Torvik Panel");
    EXPECT_EQ(QCoreApplication::organizationName().toStdString(), "Torvik Racing");
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), "1130.20");
    EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "com.torvikracing.TorvikPanel");
}

// Clicks the link inside a link control: it lies right after the lead text.
void clickLink(QLabel* label, const QString& lead) {
    const int x = QFontMetrics(label->font()).horizontalAdvance(lead) + 6;
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label->height() / 2));
}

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
        EXPECT_TRUE(link->text().startsWith(QString::fromLatin1(c.lead).toHtmlEscaped()));
        sink.opened.clear();
        clickLink(link, QString::fromLatin1(c.lead));
        ASSERT_EQ(sink.opened.size(), 1u) << c.id;
        EXPECT_EQ(sink.opened[0], c.target);
        EXPECT_TRUE(about.isVisible());
    }
    for (const char* scheme : {"mailto", "https", "http"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(AboutBox, HelpShowsItModallyWhileTheLinkRuns) {
    ManualClock clock;
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter(esc, clock);
    adapter.unplug();
    ScriptedPrompter prompter;
    CTorvikPanelDlg dlg(adapter, prompter, clock);
    dlg.show();

    QString shownTitle;
    bool workerRan = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        shownTitle = box->windowTitle();
        workerRan = dlg.link().workerRunning();
        // OK closes it.
        box->findChild<QPushButton*>()->click();
    });
    dlg.menuItem(panel_id::kMenuHelp)->trigger();
    EXPECT_EQ(shownTitle.toStdString(), "About Torvik Panel");
    EXPECT_TRUE(workerRan);
    EXPECT_TRUE(dlg.isVisible());
}

}  // namespace
}  // namespace torvik::test

int main(int argc, char** argv) {
    torvik::CTorvikPanelApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "test_app.moc"
