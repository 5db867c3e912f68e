// The panel for assistive technologies and the keyboard: every interactive element of the main
// window, a settings page and the windows and dialogs has a name and a role; demo mode, a changed
// value and Save are reached with keys alone.
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datalog/ui/datalog_dialog.h"
#include "runs/ui/runs_controller.h"
#include "runs/ui/runs_window.h"
#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"
#include "sim/demo_device.h"
#include "tests/support/panel_fixture.h"
#include "tests/support/panel_rig.h"
#include "tests/support/settings_dialogs.h"
#include "window/ui/about_dlg.h"
#include "window/ui/status_log_window.h"

namespace torvik::test {
namespace {

using namespace panel_id;

// Counts a role as an interactive element. StaticText is in the set so that a focusable label
// passes the role check of the widget pass, although the name check below leaves it out.
bool interactive(QAccessible::Role role) {
    static const std::set<QAccessible::Role> roles = {
        QAccessible::PushButton,   QAccessible::CheckBox,   QAccessible::RadioButton,
        QAccessible::ComboBox,     QAccessible::Slider,     QAccessible::SpinBox,
        QAccessible::EditableText, QAccessible::List,       QAccessible::Table,
        QAccessible::Tree,         QAccessible::PageTab,    QAccessible::PageTabList,
        QAccessible::MenuItem,     QAccessible::ButtonMenu, QAccessible::ButtonDropDown,
        QAccessible::Link,         QAccessible::Chart,      QAccessible::StaticText};
    return roles.count(role) != 0;
}

// Builds a failure label from the class name, or "item" for an interface with no QObject behind
// it, then the numeric role and the quoted accessible name.
std::string describe(QAccessibleInterface* iface) {
    const QObject* object = iface->object();
    return (QString::fromLatin1(object ? object->metaObject()->className() : "item") +
            QStringLiteral(" role ") + QString::number(iface->role()) + QStringLiteral(" \"") +
            iface->text(QAccessible::Name) + QLatin1Char('"'))
        .toStdString();
}

// Interactive elements without a name, and focusable widgets that are not such elements.
std::vector<std::string> namelessElements(QWidget& window) {
    // Walks the accessibility tree depth-first, using `open` as a stack that starts at the
    // window's own interface.
    std::vector<std::string> faults;
    std::vector<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(&window)};
    while (!open.empty()) {
        QAccessibleInterface* iface = open.back();
        open.pop_back();
        // A null, invalid or invisible interface is dropped together with its whole subtree,
        // because its children are never pushed.
        if (!iface || !iface->isValid() || iface->state().invisible)
            continue;
        const QAccessible::Role role = iface->role();
        // Items of lists and tables are named by their content.
        const bool item = role == QAccessible::ListItem || role == QAccessible::Cell ||
                          role == QAccessible::Row || role == QAccessible::ColumnHeader ||
                          role == QAccessible::RowHeader || role == QAccessible::TreeItem;
        // A tab list is named by its current tab; without tabs it offers nothing.
        const auto* tabBar = qobject_cast<const QTabBar*>(iface->object());
        // A QTabBar with no tabs has no current tab to take its name from, so it is not reported
        // as nameless.
        const bool emptyTabs = tabBar && tabBar->count() == 0;
        // StaticText counts as interactive, but it is never required to carry a name.
        if (interactive(role) && role != QAccessible::StaticText && !emptyTabs &&
            iface->text(QAccessible::Name).trimmed().isEmpty())
            faults.push_back("no name: " + describe(iface));
        // The walk stops descending at list, table and tree items, so their cells and subitems are
        // never checked for names.
        if (!item)
            for (int i = 0; i < iface->childCount(); ++i)
                open.push_back(iface->child(i));
    }
    // Second pass: every visible widget that takes Tab focus in this top-level window must have an
    // interactive role. Widgets belonging to child windows, and widgets with a focus proxy, are
    // skipped.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // A widget whose focus goes to another (a tab widget's to its tab bar) is checked there.
        if (!w->isVisibleTo(&window) || !(w->focusPolicy() & Qt::TabFocus) ||
            w->window() != &window || w->focusProxy())
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        // A missing interface counts as a fault in the same way as a role outside the set.
        if (!iface || !interactive(iface->role()))
            faults.push_back("focusable without a role: " +
                             std::string(w->metaObject()->className()));
    }
    return faults;
}

void expectNamed(QWidget& window, const char* name) {
    PanelFixture::pump();
    // Each fault becomes its own non-fatal failure prefixed with the window's label, so one run
    // lists every offender.
    for (const std::string& fault : namelessElements(window))
        ADD_FAILURE() << name << ": " << fault;
}

TEST(PanelAccess, MainWindowAndSettingsPageNameEveryElement) {
    PanelFixture f;
    // The offline window is checked before demo mode fills in the settings page.
    expectNamed(*f.dlg, "offline");
    // The lights say what they show.
    auto* connection = QAccessible::queryAccessibleInterface(f.dlg->connectionLight());
    EXPECT_EQ(connection->text(QAccessible::Name), QStringLiteral("Offline"));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(f.dlg->activityLight())->text(QAccessible::Name),
        QStringLiteral("Busy"));
    (void)f.dlg->OnUiCommand(static_cast<uintptr_t>(UiCommand::ConnectLightGreen), 0);
    EXPECT_EQ(connection->text(QAccessible::Name), QStringLiteral("Connected"));
    (void)f.dlg->OnUiCommand(static_cast<uintptr_t>(UiCommand::ConnectLightRed), 0);
    EXPECT_EQ(connection->text(QAccessible::Name), QStringLiteral("Offline"));

    // Demo mode on this model builds the settings rows, so the second check covers the page's
    // sliders and labels.
    f.demo(kMenuZentraGt);
    expectNamed(*f.dlg, "demo page");
    // A row's slider is named by its row and reads its value text.
    const ParamControl& row = f.row("Forward Power");
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(row.slider.get());
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), row.label->text());
    EXPECT_EQ(slider->text(QAccessible::Value), row.valueText->text());
}

TEST(PanelAccess, WindowsAndDialogsNameEveryElement) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    // Each window or dialog is shown before it is checked, because invisible interfaces are
    // skipped by the walk.
    f.dlg->firmwareUi().OnFirmwareUpdate();
    expectNamed(f.dlg->firmwareUi().dialog(), "firmware update");
    f.dlg->dataLogDialog()->show();
    expectNamed(*f.dlg->dataLogDialog(), "datalog");
    f.dlg->runsController()->openRunsWindow();
    expectNamed(*f.dlg->runsController()->runsWindow(), "runs");
    f.dlg->statusLog().show();
    expectNamed(*f.dlg->statusLog().window(), "status log");
    CAboutDlg about(f.dlg.get());
    about.show();
    expectNamed(about, "about");
    SettingsDialogs dialogs(f.dlg.get());
    // The three settings dialogs are checked in turn, each labelled by its class name.
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{&dialogs.backups, &dialogs.copy, &dialogs.compare}) {
        dialog->show();
        expectNamed(*dialog, dialog->metaObject()->className());
    }
    QtPrompter prompter;
    // The box appears only as a child of the main window, so the test waits until it is found and
    // visible. An ASSERT ends the test if it never shows.
    const auto box = prompter.open(
        f.dlg.get(), QStringLiteral("PENDING CHANGES"), QStringLiteral("Save?"),
        Prompter::Buttons::YesNoCancel, Prompter::Icon::Question, [](Prompter::Answer) {}, false);
    QMessageBox* shown = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        shown = f.dlg->findChild<QMessageBox*>();
        return shown && shown->isVisible();
    }));
    expectNamed(*shown, "message box");
}

// Counts the mouse's button events anywhere in the application.
class MouseWatch : public QObject {
  public:
    // The filter watches the whole application for exactly the lifetime of this object.
    MouseWatch() { qApp->installEventFilter(this); }
    ~MouseWatch() override { qApp->removeEventFilter(this); }
    // One click counts twice, as a press and a release. Returning false lets every event reach its
    // target unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
    int presses = 0;
};

// Presses Tab in `window` until `reached` holds for the focus widget; false after a full round.
template <typename Pred>
bool tabTo(QWidget& window, Pred reached) {
    // Stops after 200 Tab presses, which is taken as a full round of the focus chain.
    for (int i = 0; i < 200; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && reached(focus))
            return true;
        // With no focus widget yet, the key goes to the window itself.
        QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
        PanelFixture::pump();
    }
    return false;
}

// The focused row slider moves by one step; whether its value changed.
bool stepFocusedSlider() {
    auto* slider = qobject_cast<QSlider*>(QApplication::focusWidget());
    if (!slider)
        return false;
    const int before = slider->value();
    // Steps down when the slider is at its maximum, so the value always moves. For example, value
    // 100 with maximum 100 is sent Left.
    QTest::keyClick(slider, slider->value() < slider->maximum() ? Qt::Key_Right : Qt::Key_Left);
    PanelFixture::pump();
    return slider->value() != before;
}

bool isRowSlider(QWidget* w) {
    return qobject_cast<RowSlider*>(w) != nullptr;
}

TEST(PanelKeyboard, DemoModeAndAChangedValueWithoutTheMouse) {
    MouseWatch mouse;
    PanelFixture f;
    f.dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.dlg.get()));
    // Alt+D opens a menu as a popup, and the test waits until that popup is the active one.
    QTest::keyClick(f.dlg.get(), Qt::Key_D, Qt::AltModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    // If no action is highlighted yet, Down highlights the first, which must be the demo model's
    // item.
    if (!menu->activeAction())
        QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), f.dlg->menuItem(kMenuZentraGt));
    // Return triggers the highlighted item, and the test then waits for the session to report demo
    // mode.
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return f.dlg->session().demoMode(); }));
    // The window manager gives the window back its activation when the menu closes; the
    // offscreen platform has none.
    f.dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.dlg.get()));

    // Reaches the first row slider by Tab alone, then checks that one key step leaves a pending
    // change.
    ASSERT_TRUE(tabTo(*f.dlg, isRowSlider));
    EXPECT_TRUE(stepFocusedSlider());
    EXPECT_TRUE(f.dlg->model().HasPendingChanges());
    // Any mouse button event during the test, including a synthetic one, fails this check.
    EXPECT_EQ(mouse.presses, 0);
}

TEST(PanelKeyboard, EscSetupAChangedValueAndSaveWithoutTheMouse) {
    MouseWatch mouse;
    PanelRig rig(
        [](sim::EscSimulator& esc) { sim::setUpDemoDevice(esc, demo::DemoModel::ZentraXL); });
    ASSERT_TRUE(pumpUntil([&] { return rig.dlg->session().deviceReady(); })) << rig.text();
    rig.dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.dlg.get()));
    QWidget* setup = rig.control(kEscSetup);
    // ESC Setup is enabled only after identification, so the test waits for that before tabbing to
    // it.
    ASSERT_TRUE(pumpUntil([&] { return setup->isEnabled(); }));
    ASSERT_TRUE(tabTo(*rig.dlg, [&](QWidget* w) { return w == setup; }));
    // Space presses the focused push button, standing in for a click.
    QTest::keyClick(setup, Qt::Key_Space);
    // The log line marks the end of the read that builds the settings pages; the extra pump lets
    // the pages appear before tabbing into them.
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Getting AttribTable... Done.") >= 1; }))
        << rig.text();
    PanelFixture::pump();

    ASSERT_TRUE(tabTo(*rig.dlg, isRowSlider));
    ASSERT_TRUE(stepFocusedSlider());
    QWidget* save = rig.control(kSave);
    // Save becomes usable only after the value change, so the test waits until it is both visible
    // and enabled.
    ASSERT_TRUE(pumpUntil([&] { return save->isVisible() && save->isEnabled(); }));
    ASSERT_TRUE(tabTo(*rig.dlg, [&](QWidget* w) { return w == save; }));
    QTest::keyClick(save, Qt::Key_Space);
    // A non-empty written block shows that the keyboard Save reached the simulated ESC as an
    // extended parameter write.
    EXPECT_FALSE(rig.awaitWrite(CmdWriteParamsExt).empty());
    EXPECT_EQ(mouse.presses, 0);
}

}  // namespace
}  // namespace torvik::test
