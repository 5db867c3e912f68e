// The panel in English and in each of its translations (German has the longest texts, Japanese
// the tallest): no text of the main window, its settings
// pages, its windows and its message boxes is cut. With TORVIK_SCREENSHOT_DIR set, each window
// checked is saved there as <locale>_<name>.png.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "datalog/ui/datalog_dialog.h"
#include "runs/ui/runs_controller.h"
#include "runs/ui/runs_window.h"
#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"
#include "tests/support/panel_fixture.h"
#include "tests/support/settings_dialogs.h"
#include "translations/panel_translations.h"
#include "window/ui/about_dlg.h"
#include "window/ui/session_texts.h"
#include "window/ui/status_log_window.h"

namespace torvik::test {
namespace {

using namespace panel_id;

// Builds the one-line failure text from the widget's class name, its quoted text, its window's
// title, the size the text needs and the widget's current size, e.g. QLabel "Speichern" in
// Settings: needs 120x18, has 100x18.
std::string describe(const QWidget& w, const QString& text, QSize need) {
    return (QString::fromLatin1(w.metaObject()->className()) + QStringLiteral(" \"") + text +
            QStringLiteral("\" in ") + w.window()->windowTitle() +
            QStringLiteral(": needs %1x%2, has %3x%4")
                .arg(need.width())
                .arg(need.height())
                .arg(w.width())
                .arg(w.height()))
        .toStdString();
}

// The texts of `root`'s visible labels, buttons and group boxes that do not fit their widgets.
std::vector<std::string> cutTexts(const QWidget& root) {
    std::vector<std::string> cut;
    // findChildren searches every descendant of root, not only direct children, so widgets inside
    // nested layouts, group boxes and tab pages are all checked.
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        // Skips widgets that would stay hidden if root were shown, such as the pages of tabs that
        // are not selected, so only what the window shows can fail.
        if (!w->isVisibleTo(&root))
            continue;
        // The widget's own font metrics, so a font set on a single label or button is the one
        // measured.
        const QFontMetrics fm = w->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            const QSize hint = label->sizeHint();
            // A word-wrapped label may be narrower than its one-line size hint; it fits when the
            // height it needs at its current width is no more than its height. Other labels need
            // both dimensions of the hint.
            const bool fits =
                label->wordWrap()
                    ? label->heightForWidth(label->width()) <= label->height()
                    : hint.width() <= label->width() && hint.height() <= label->height();
            if (!fits)
                cut.push_back(describe(*label, label->text(), hint));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            QSize need;
            if (qobject_cast<const QPushButton*>(button)) {
                // The text and the button's frame and margins; not the style's minimum width.
                const QStyle* style = button->style();
                // The button margin plus the frame width on each side, e.g. margin 6 and frame 1
                // give 8, so a text 60 px wide needs 68 px.
                const int frame =
                    style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                    2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
                // TextShowMnemonic measures "&Yes" as "Yes", so the mnemonic marker takes no
                // width.
                need = fm.size(Qt::TextShowMnemonic, button->text()) + QSize(frame, 0);
                // An icon adds its width and 4 px of spacing beside the text.
                if (!button->icon().isNull())
                    need.rwidth() += button->iconSize().width() + 4;
            } else {
                // Check boxes, radio buttons and other buttons use their size hint, which includes
                // their indicator.
                need = button->sizeHint();
            }
            // Either dimension being too small counts as cut.
            if (need.width() > button->width() || need.height() > button->height())
                cut.push_back(describe(*button, button->text(), need));
        } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
            // A menu that does not fit goes behind the bar's extension button.
            for (QAction* action : bar->actions()) {
                const QRect place = bar->actionGeometry(action);
                // An empty geometry means the bar did not place the menu; right() is inclusive, so
                // a menu whose right() equals the bar's width minus one still fits.
                if (action->isVisible() && (place.isEmpty() || place.right() >= bar->width()))
                    cut.push_back(describe(*bar, action->text(), place.size()));
            }
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            // Only the title's width is checked, with one line height added for the space around
            // the title.
            const QSize need = fm.size(Qt::TextShowMnemonic, box->title()) + QSize(fm.height(), 0);
            if (need.width() > box->width())
                cut.push_back(describe(*box, box->title(), need));
        }
    }
    return cut;
}

// The parameter is a locale name such as "de" or "zh_CN".
class PanelInLanguage : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // Translations are installed before each test builds any window, so the windows are
        // created in the parameter's language.
        translations_.install(QLocale(QString::fromLatin1(GetParam())));
        // English has no catalogue to check.
        if (GetParam() == std::string("en"))
            return;
        // A fatal failure in SetUp stops the test, so no window is measured in the wrong language.
        ASSERT_EQ(translations_.panelLanguage().toStdString(), GetParam());
        // Qt's own catalogue is needed for the texts of standard dialog buttons.
        EXPECT_TRUE(translations_.qtInstalled());
    }
    void TearDown() override {
        // Removing the translations and resetting the default locale lets the next parameter start
        // from English.
        translations_.remove();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Fails for each text of `window` that is cut; saves the screenshot when asked to.
    void check(QWidget& window, const QString& name) {
        // Events are processed first so layouts have settled before any size is measured.
        PanelFixture::pump();
        for (const std::string& text : cutTexts(window))
            ADD_FAILURE() << GetParam() << " " << name.toStdString() << ": cut " << text;
        const QString folder = qEnvironmentVariable("TORVIK_SCREENSHOT_DIR");
        // Screenshots are saved only when the variable is set and not empty.
        if (!folder.isEmpty())
            window.grab().save(QDir(folder).filePath(QString::fromLatin1(GetParam()) +
                                                     QLatin1Char('_') + name +
                                                     QStringLiteral(".png")));
    }

  private:
    PanelTranslations translations_;
};

TEST_P(PanelInLanguage, MainWindowAndEverySettingsPageOfTheDemoModels) {
    PanelFixture f;
    check(*f.dlg, QStringLiteral("offline"));
    for (const int model : {kMenuZentraGt, kMenuZentraMini, kMenuZentraXl}) {
        f.demo(model);
        // The number of tabs depends on the model; asserting at least one keeps the loop from
        // checking nothing.
        const int tabs = f.dlg->pages().tabs().tabBar().count();
        ASSERT_GT(tabs, 0);
        for (int tab = 0; tab < tabs; ++tab) {
            f.selectTab(tab);
            // Each page is saved as demo<model>_page<tab>.
            check(*f.dlg, QStringLiteral("demo%1_page%2").arg(model).arg(tab));
        }
    }
}

TEST_P(PanelInLanguage, WindowsAndDialogs) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    // This opens the firmware update dialog that is checked next.
    f.dlg->firmwareUi().OnFirmwareUpdate();
    check(f.dlg->firmwareUi().dialog(), QStringLiteral("firmware_update"));
    f.dlg->dataLogDialog()->show();
    check(*f.dlg->dataLogDialog(), QStringLiteral("datalog"));
    f.dlg->runsController()->openRunsWindow();
    // Asserted before it is dereferenced on the next line.
    ASSERT_NE(f.dlg->runsController()->runsWindow(), nullptr);
    check(*f.dlg->runsController()->runsWindow(), QStringLiteral("runs"));
    f.dlg->statusLog().show();
    check(*f.dlg->statusLog().window(), QStringLiteral("status_log"));
    CAboutDlg about(f.dlg.get());
    about.show();
    check(about, QStringLiteral("about"));
    SettingsDialogs dialogs(f.dlg.get());
    // The three settings dialogs are each shown and named after their class.
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{&dialogs.backups, &dialogs.copy, &dialogs.compare}) {
        dialog->show();
        // Keeps the part of the class name after the last "::" in lower case, so a::CompareDialog
        // gives "comparedialog".
        check(*dialog, QString::fromLatin1(dialog->metaObject()->className())
                           .section(QStringLiteral("::"), -1)
                           .toLower());
    }
}

TEST_P(PanelInLanguage, MenuItemsOfTheWindowsPartsInItsTranslationContext) {
    // The Settings menu and the Status Log item are made by the window's collaborators; their
    // texts keep the window's context, where the translations are.
    if (GetParam() == std::string("en"))
        GTEST_SKIP() << "nothing to translate";
    PanelFixture f;
    // Each item is paired with its English source text, which is also its key in the catalogue.
    const std::pair<QAction*, const char*> items[] = {
        {f.dlg->menuItem(kMenuSaveSettings), "&Save Settings to File..."},
        {f.dlg->menuItem(kMenuLoadSettings), "&Load Settings from File..."},
        {f.dlg->menuItem(kMenuRestoreBackup), "&Restore Backup..."},
        {f.dlg->menuItem(kMenuCopyProfile), "&Copy Profile from File..."},
        {f.dlg->statusLog().menuItem(), "S&tatus Log"},
    };
    for (const auto& [item, english] : items) {
        ASSERT_NE(item, nullptr) << english;
        // A text still in English means the translation was not applied.
        EXPECT_NE(item->text(), QLatin1String(english)) << GetParam();
        // The item's text must be the translation from the main window's context, not from one of
        // its collaborators.
        EXPECT_EQ(item->text(), QCoreApplication::translate("torvik::CTorvikPanelDlg", english))
            << GetParam();
    }
}

TEST_P(PanelInLanguage, MessageBoxes) {
    // The window's boxes as the real prompter shows them, with Qt's own buttons translated.
    struct Box {
        const char* title;
        const char* text;
        Prompter::Buttons buttons;
    };
    // Titles and texts must match the catalogue's source strings exactly, or translate returns
    // them unchanged.
    const Box boxes[] = {
        {"UPDATE NOTICE",
         "Your ESC needs an update to enable all features within the Torvik Panel software.\n\n"
         "Click OK to install the update or click Cancel to exit without installing the "
         "update.\n\n\nWARNING:\nFlashing the firmware in your Torvik ESC will reset all settings "
         "to default and require recalibration.",
         Prompter::Buttons::OkCancel},
        {"PENDING CHANGES",
         "Do you want to save your changes? Press Cancel to return to the settings page.",
         Prompter::Buttons::YesNoCancel},
        {"FIRMWARE UPDATE RUNNING",
         "A firmware update is being written; closing now leaves the ESC unusable until it is "
         "finished. Close anyway?",
         Prompter::Buttons::YesNo},
        {"Restore Settings", "Restore the settings saved before the firmware update?",
         Prompter::Buttons::YesNo},
    };
    QtPrompter prompter;
    // A shown parent makes each box a child that can be found and shown.
    QWidget parent;
    parent.show();
    for (const Box& box : boxes) {
        const auto tr = [](const char* source) {
            return QCoreApplication::translate("torvik::CTorvikPanelDlg", source);
        };
        if (GetParam() != std::string("en")) {
            // Each box text must have a translation, or the check below would only measure
            // English.
            ASSERT_NE(tr(box.text), QString::fromLatin1(box.text)) << box.title;
        }
        const auto open = prompter.open(
            &parent, tr(box.title), tr(box.text), box.buttons, Prompter::Icon::Warning,
            [](Prompter::Answer) {}, false);
        QMessageBox* shown = nullptr;
        // Polls while processing events until a visible box is a child of the parent; shown is the
        // last visible one found.
        ASSERT_TRUE(pumpUntil([&] {
            for (QMessageBox* b : parent.findChildren<QMessageBox*>())
                if (b->isVisible())
                    shown = b;
            return shown != nullptr;
        }));
        if (GetParam() != std::string("en")) {
            // Standard buttons take their texts from Qt's catalogue, so a "&Yes" or "Cancel" left
            // in English means that catalogue is not in effect.
            for (QAbstractButton* button : shown->buttons())
                for (const char* english : {"&Yes", "Cancel"})
                    EXPECT_NE(button->text(), QLatin1String(english))
                        << "Qt's own texts translated";
        }
        // The screenshot name is the title in lower case with underscores, e.g. "PENDING CHANGES"
        // becomes "pending_changes".
        check(*shown, QString::fromLatin1(box.title).toLower().replace(QLatin1Char(' '), '_'));
    }
}

// Not parameterised: German is installed here and removed at the end.
TEST(SessionTexts, ShownInThePanelsLanguageWhileTheLogKeepsEnglish) {
    PanelTranslations translations;
    translations.install(QLocale(QStringLiteral("de")));
    struct Case {
        std::u16string english;
        const char* shown;
    };
    // Each case pairs an English session text with what the panel shows in German.
    const Case cases[] = {
        {u"Device Offline", "Gerät offline"},
        // The part the session fills in stays as it is, spaces included.
        {u"Demo Mode - Zentra GT", "Demo-Modus - Zentra GT"},
        {u"ESC Online Zentra XL ", "ESC online Zentra XL "},
        {u"ESC Recovery Mode (V1.2)", "ESC im Wiederherstellungsmodus (V1.2)"},
        {u"Settings backed up to /a/b %1.tvsettings.",
         "Einstellungen gesichert in /a/b %1.tvsettings."},
        // Unknown, or only the start of a known text: as it is.
        {u"A line no table knows.", "A line no table knows."},
        {u"ESC Recovery Mode (V1.2", "ESC Recovery Mode (V1.2"},
    };
    // A failure names the English input.
    for (const Case& c : cases)
        EXPECT_EQ(sessionText(c.english).toStdString(), c.shown)
            << QString::fromStdU16String(c.english).toStdString();

    PanelFixture f;
    f.demo(kMenuZentraGt);
    // The status label shows the German text.
    EXPECT_EQ(static_cast<QLabel*>(f.control(kStatusText))->text().toStdString(),
              "Demo-Modus - Zentra GT");
    // The log keeps the English line.
    EXPECT_EQ(f.log().front(), "Getting Parameters... Done.");
    auto* list = qobject_cast<QListWidget*>(f.control(kStatusLog));
    ASSERT_NE(list, nullptr);
    // The status log list shows the same line in German.
    EXPECT_EQ(list->item(0)->text().toStdString(), "Parameter lesen... Fertig.");
    translations.remove();
    // Restores what TearDown restores for the parameterised tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The prefix is empty and each test is named after its locale, e.g. MessageBoxes/zh_CN.
INSTANTIATE_TEST_SUITE_P(, PanelInLanguage,
                         ::testing::Values("en", "de", "fr", "es", "ja", "zh_CN"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace torvik::test
