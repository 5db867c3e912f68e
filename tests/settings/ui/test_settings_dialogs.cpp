// The comparison shown before a settings block is written, the plan of a restore by row, and the
// choice dialogs beside them, on the offscreen platform: what they list, their buttons, and that
// no text is cut.
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "settings/ui/row_restore_dialog.h"
#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"

namespace torvik::test {
namespace {

using settings::Comparison;
using settings::ProfileChanges;
using settings::RowChange;

// The source of a GT file; version letter V with number 21 is shown by the dialogs as V2.1.
settings::SettingsSource gtSource() {
    return {.modelCode = 'Z',
            .modelName = "Zentra GT",
            .versionLetter = 'V',
            .versionNumber = 21,
            .featureLevel = 17,
            .readCode = 0x83};
}

// Two changed profiles: slot 0 with a name and two rows, one of them with a long new text to test
// column widths, and slot 2 with an empty name; otherBytesDiffer is set as the caller asks.
Comparison twoProfiles(bool otherBytesDiffer) {
    Comparison c;
    c.profiles.push_back(ProfileChanges{
        .index = 0,
        .name = "#01_Race",
        .rows = {RowChange{.paramIndex = 3,
                           .label = "Timing Advance",
                           .oldText = "10\u00b0",
                           .newText = "15\u00b0"},
                 RowChange{.paramIndex = 7,
                           .label = "Throttle Curve",
                           .oldText = "Linear",
                           .newText = "Exponential, softest start (race tracks with low grip)"}}});
    // With an empty name, the dialog shows Profile and the one-based slot number, #03 for index 2.
    c.profiles.push_back(ProfileChanges{
        .index = 2,
        .name = "",
        .rows = {
            RowChange{.paramIndex = 1, .label = "Drag Brake", .oldText = "0%", .newText = "20%"}}});
    c.otherBytesDiffer = otherBytesDiffer;
    return c;
}

// Flattens the tree into one line per profile item (its first cell), followed by one line per row
// item (its three cells), in display order.
std::vector<std::vector<std::string>> treeLines(const QTreeWidget& tree) {
    std::vector<std::vector<std::string>> lines;
    for (int p = 0; p < tree.topLevelItemCount(); ++p) {
        const QTreeWidgetItem* profile = tree.topLevelItem(p);
        lines.push_back({profile->text(0).toStdString()});
        for (int r = 0; r < profile->childCount(); ++r) {
            const QTreeWidgetItem* row = profile->child(r);
            lines.push_back({row->text(0).toStdString(), row->text(1).toStdString(),
                             row->text(2).toStdString()});
        }
    }
    return lines;
}

// For both values of otherBytesDiffer, checks the title, the question, the source line built from
// model, version and save time, the lines of the tree, and that the other-bytes note shows only
// when the flag is set.
TEST(SettingsCompareDialog, ListsTheChangedRowsPerProfileWithTheSource) {
    for (const bool other : {false, true}) {
        SCOPED_TRACE(other);
        SettingsCompareDialog dialog(gtSource(), "2026-12-16T17:59:25Z", twoProfiles(other),
                                     QStringLiteral("Load Settings from File"),
                                     QStringLiteral("Write these settings to the ESC?"));
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Load Settings from File");
        EXPECT_EQ(dialog.questionLabel()->text().toStdString(), "Write these settings to the ESC?");
        // The saved time loses its T and Z and is shown with a space and UTC.
        EXPECT_EQ(dialog.sourceLabel()->text().toStdString(),
                  "From: Zentra GT V2.1, saved 2026-12-16 17:59:25 UTC");
        using Lines = std::vector<std::vector<std::string>>;
        EXPECT_EQ(treeLines(*dialog.changesTree()),
                  (Lines{{"#01_Race"},
                         {"Timing Advance", "10\u00b0", "15\u00b0"},
                         {"Throttle Curve", "Linear",
                          "Exponential, softest start (race tracks with low grip)"},
                         {"Profile #03"},
                         {"Drag Brake", "0%", "20%"}}));
        // isVisibleTo the dialog answers correctly even though the dialog is never shown here.
        EXPECT_EQ(dialog.otherBytesNote()->isVisibleTo(&dialog), other);
        EXPECT_EQ(dialog.writeButton()->text().toStdString(), "Write to ESC");
        // Write is the default button, so pressing Enter writes.
        EXPECT_TRUE(dialog.writeButton()->isDefault());
    }
}

// Clicking Write must accept the dialog and Cancel must reject it, and either click hides it.
TEST(SettingsCompareDialog, WriteAcceptsAndCancelRejects) {
    struct Case {
        bool write;
        int result;
    };
    for (const Case c : {Case{true, QDialog::Accepted}, Case{false, QDialog::Rejected}}) {
        SettingsCompareDialog dialog(gtSource(), "2026-12-16T17:59:25Z", twoProfiles(false),
                                     QStringLiteral("t"), QStringLiteral("q"));
        // The dialog is shown so that the click closes a visible dialog and isVisible can turn
        // false.
        dialog.show();
        (c.write ? dialog.writeButton() : dialog.cancelButton())->click();
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Once shown, each row's cells must be at least as wide as their text needs and end inside the
// viewport, so no text is elided or scrolled out of view.
TEST(SettingsCompareDialog, EveryTextFitsItsColumnWhenShown) {
    SettingsCompareDialog dialog(gtSource(), "2026-12-16T17:59:25Z", twoProfiles(true),
                                 QStringLiteral("Restore Settings"),
                                 QStringLiteral("Restore the settings saved before the firmware "
                                                "update?"));
    dialog.show();
    const QTreeWidget& tree = *dialog.changesTree();
    // Widths are measured with the tree's font, but the new-value column is measured in bold.
    const QFontMetrics metrics(tree.font());
    QFont bold = tree.font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    for (int p = 0; p < tree.topLevelItemCount(); ++p) {
        const QTreeWidgetItem* profile = tree.topLevelItem(p);
        for (int r = 0; r < profile->childCount(); ++r) {
            const QTreeWidgetItem* row = profile->child(r);
            // The index of profile p is the parent, so index(r, c, parent) is row r's cell in
            // column c.
            for (int c = 0; c < 3; ++c) {
                // The shown width of a cell against the width its text needs.
                const QRect cell =
                    tree.visualRect(tree.model()->index(r, c, tree.model()->index(p, 0)));
                const int needed = (c == 2 ? boldMetrics : metrics).horizontalAdvance(row->text(c));
                EXPECT_GE(cell.width(), needed) << row->text(c).toStdString();
                EXPECT_LE(cell.right(), tree.viewport()->width()) << row->text(c).toStdString();
            }
        }
    }
    // The question and the note wrap inside the dialog instead of being cut.
    for (const QLabel* label : {dialog.questionLabel(), dialog.otherBytesNote()}) {
        EXPECT_LE(label->geometry().right(), dialog.width());
        // A height of at least heightForWidth at the current width means the wrapped text is shown
        // in full.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

// A shared file's model name, profile and row names are shown as they are, never as markup.
TEST(SettingsCompareDialog, MarkupFromAFileShowsLiterally) {
    // Markup in the model name and in a row label, including an image tag with a local file URL,
    // must appear as the characters themselves.
    settings::SettingsSource source = gtSource();
    source.modelName = "<b><font color=red size=7>Zentra</font></b><img src=\"file:///x\">";
    Comparison changes = twoProfiles(true);
    changes.profiles[0].rows[0].label = "<i>No changes - safe to write</i>";
    SettingsCompareDialog dialog(source, "2026-12-16T17:59:25Z", changes,
                                 QStringLiteral("Load Settings from File"),
                                 QStringLiteral("Write <settings> to the ESC?"));
    // Every QLabel found in the dialog must use plain text, not only the labels reached through
    // accessors.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(dialog.sourceLabel()->text().toStdString(),
              "From: " + source.modelName + " V2.1, saved 2026-12-16 17:59:25 UTC");
    EXPECT_EQ(dialog.changesTree()->topLevelItem(0)->child(0)->text(0).toStdString(),
              "<i>No changes - safe to write</i>");

    std::vector<settings::BackupEntry> backups = {
        {"/b/<b>big</b>.tvsettings", source, "2026-12-16T18:00:00Z"}};
    // The expected pattern is the escaped form of the tags in the path.
    BackupChoiceDialog list(backups);
    // A tool tip is markup: the file name arrives escaped.
    EXPECT_NE(list.list()->item(0)->toolTip().indexOf(QStringLiteral("&lt;b&gt;big&lt;/b&gt;")), -1)
        << list.list()->item(0)->toolTip().toStdString();
}

// A restore by row of two file profiles into an ESC with three: one row carried and moved, one
// carried that already holds the value, one whose value is gone, one the ESC lacks, one the file
// lacks; the ESC's third profile stays.
settings::RowRestorePlan restorePlan() {
    using settings::RowFate;
    using settings::RowRestore;
    // Builds one RowRestore: old values are set unless the row exists only on the ESC, and current
    // and new values unless the row is missing on the ESC; newRaw equals currentRaw exactly when
    // the new text equals the current text, so Punch gets 2 and 2.
    const auto row = [](RowFate fate, std::string label, std::string old, std::string current,
                        std::string now) {
        RowRestore r;
        r.fate = fate;
        r.label = std::move(label);
        // Both pages start out equal, and a row reads as moved only when they differ, as Drag
        // Brake does.
        r.filePage = r.escPage = "Throttle Settings";
        if (fate != RowFate::EscOnly) {
            r.oldRaw = 1;
            r.oldText = std::move(old);
        }
        if (fate != RowFate::NotOnEsc) {
            r.currentRaw = 2;
            r.currentText = std::move(current);
            r.newRaw = r.currentText == now ? 2 : 3;
            r.newText = std::move(now);
        }
        return r;
    };
    settings::RowRestorePlan plan;
    RowRestore moved = row(RowFate::Carried, "Drag Brake", "25%", "0%", "25%");
    // Drag Brake sat on another page in the file, so its fate text names both pages.
    moved.filePage = "Brake Settings";
    plan.profiles.push_back(
        {0,
         settings::ProfileFate::Restored,
         "#01_Race",
         "#01_Race",
         {moved, row(RowFate::Carried, "Punch", "Level 3", "Level 3", "Level 3"),
          row(RowFate::ValueGone, "Turbo Delay", "0.05 Sec", "0.10 Sec", "0.10 Sec"),
          row(RowFate::NotOnEsc, "Quick Boot", "On", "", ""),
          row(RowFate::EscOnly, "Start Power", "", "Medium", "Medium")}});
    // The file's second profile has no slot on the ESC, and the ESC's third profile has none in
    // the file; neither lists any rows.
    plan.profiles.push_back({1, settings::ProfileFate::NotOnEsc, "#02_Rain", "", {}});
    plan.profiles.push_back({2, settings::ProfileFate::NotInFile, "", "#03", {}});
    return plan;
}

// Checks the reason text, the four column headers, one line per profile and per row, the counts
// summary, and that Cancel rather than Restore is the default button.
TEST(RowRestoreDialog, ListsWhatHappensToEachRowAndCancelIsTheDefault) {
    const settings::RowRestorePlan plan = restorePlan();
    RowRestoreDialog dialog(gtSource(), "2026-12-16T17:59:25Z", plan,
                            "the file is for Zentra GT (model code 0x5A); the connected ESC is "
                            "Zentra GT (model code 0x5B)",
                            QStringLiteral("Restore Settings"),
                            QStringLiteral("Restore the settings saved before the firmware "
                                           "update?"));
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Restore Settings");
    EXPECT_NE(dialog.reasonLabel()->text().indexOf(QStringLiteral("(model code 0x5B)")), -1);
    const QTreeWidget& tree = *dialog.planTree();
    const QTreeWidgetItem* header = tree.headerItem();
    std::vector<std::string> columns;
    for (int c = 0; c < tree.columnCount(); ++c)
        columns.push_back(header->text(c).toStdString());
    EXPECT_EQ(columns, (std::vector<std::string>{"Row", "Old value", "New value", "What happens"}));
    using Lines = std::vector<std::vector<std::string>>;
    Lines lines;
    for (int p = 0; p < tree.topLevelItemCount(); ++p) {
        const QTreeWidgetItem* profile = tree.topLevelItem(p);
        lines.push_back({profile->text(0).toStdString()});
        for (int r = 0; r < profile->childCount(); ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < tree.columnCount(); ++c)
                cells.push_back(profile->child(r)->text(c).toStdString());
            lines.push_back(std::move(cells));
        }
    }
    // "Punch" already holds the file's value: counted, not listed.
    EXPECT_EQ(
        lines,
        (Lines{{"#01_Race"},
               {"Drag Brake", "25%", "25%",
                "carried over; moved from Brake Settings to Throttle Settings"},
               {"Turbo Delay", "0.05 Sec", "0.10 Sec",
                "not carried over: this value no longer exists; the ESC's stays"},
               {"Quick Boot", "On", "\u2014", "not carried over: no row of this name on the ESC"},
               {"Start Power", "\u2014", "Medium", "not in the file; left as it is"},
               {"#02_Rain: not on this ESC; its 0 rows are not carried over"},
               {"#03: not in the file; left as it is"}}));
    // Worked count: Drag Brake and Punch are carried (2), Turbo Delay and Quick Boot are not (2),
    // Start Power is left as it is (1), and Punch alone already holds the old value (1).
    EXPECT_EQ(dialog.countsLabel()->text().toStdString(),
              "2 rows carried over, 2 not carried over, 1 rows of the ESC left as they are. 1 "
              "rows already hold the old value (not listed).");

    EXPECT_EQ(dialog.restoreButton()->text().toStdString(), "Restore");
    // With Cancel as the default button, pressing Enter does not restore.
    EXPECT_TRUE(dialog.cancelButton()->isDefault());
    EXPECT_FALSE(dialog.restoreButton()->isDefault());
    // The same dialog is shown again before each click, since the previous click hid it.
    for (const bool restore : {true, false}) {
        dialog.show();
        (restore ? dialog.restoreButton() : dialog.cancelButton())->click();
        EXPECT_EQ(dialog.result(), restore ? QDialog::Accepted : QDialog::Rejected);
    }
}

// The entries arrive newest first and are listed in that order, each with its time in UTC and its
// model and version; the first entry stays chosen until the current row changes.
TEST(SettingsChoiceDialogs, BackupsNewestFirstAndProfileSlots) {
    std::vector<settings::BackupEntry> backups = {
        {"/b/2.tvsettings", gtSource(), "2026-12-16T18:00:00Z"},
        {"/b/1.tvsettings", gtSource(), "2026-12-15T09:30:00Z"},
    };
    // Version 20 is shown as V2.0, so each entry displays its own version.
    backups[1].source.versionNumber = 20;
    BackupChoiceDialog list(backups);
    ASSERT_EQ(list.list()->count(), 2);
    EXPECT_EQ(list.list()->item(0)->text().toStdString(),
              "2026-12-16 18:00:00 UTC   Zentra GT V2.1");
    EXPECT_EQ(list.list()->item(1)->text().toStdString(),
              "2026-12-15 09:30:00 UTC   Zentra GT V2.0");
    EXPECT_EQ(list.chosen(), 0);
    list.list()->setCurrentRow(1);
    EXPECT_EQ(list.chosen(), 1);

    // The third argument preselects target slot 2, while the source starts at slot 0.
    ProfileCopyDialog copy(
        {QStringLiteral("#01_Race"), QStringLiteral("#02_Wet")},
        {QStringLiteral("#01_A"), QStringLiteral("#02_B"), QStringLiteral("#03_C")}, 2);
    EXPECT_EQ(copy.sourceBox()->count(), 2);
    EXPECT_EQ(copy.targetBox()->count(), 3);
    EXPECT_EQ(copy.source(), 0);
    EXPECT_EQ(copy.target(), 2);
}

}  // namespace
}  // namespace torvik::test
