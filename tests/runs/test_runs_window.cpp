// The Runs window on the offscreen platform: the kept runs listed by model, two runs overlaid
// with their figures side by side and the settings rows that differed, export and delete,
// damaged files; and the DataLog dialog keeping every log read through the controller.
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datalog/ui/datalog_dialog.h"
#include "datalog/ui/time_charts.h"
#include "demo/demo_tables.h"
#include "platform/qt/prompter.h"
#include "runs/model/run_library.h"
#include "runs/ui/runs_controller.h"
#include "runs/ui/runs_window.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Status, voltage, speed, ESC temperature at 10 records per second; `records` records whose
// voltage falls from `volts` by one tenth every 10 records.
Bytes log(size_t records, uint8_t volts, uint16_t speed) {
    // Every record, this lead one included, is five bytes long, so a log of n samples is 5 + 5n
    // bytes: 100 samples give 505 bytes, which fits the uint16_t length passed on.
    Bytes data = {0x80, 0, 0, 0, 0};
    // For 100 records from volts 80 the voltage byte steps 80 down to 71 and the temperature byte
    // 40 up to 44; the speed is split low byte then high byte, so speed 200 at i = 99 gives 299,
    // stored as 43 and 1.
    for (size_t i = 0; i < records; ++i)
        data.insert(data.end(), {0x10, uint8_t(volts - i / 10), uint8_t((speed + i) & 0xFF),
                                 uint8_t((speed + i) >> 8), uint8_t(40 + i / 20)});
    return data;
}
// The same head bytes go with every log built in this file, for the stored runs and the dialog's
// summaries alike.
const Bytes kHead = {10, 4, 1, 3, 4, 5};

// The demo Zentra GT parameter block and attribute table under the code 0x83; run A keeps them as
// they are and run B changes one byte, so exactly one settings row differs.
runs::RunSettings gt() {
    return {0x83, demo::demoParamBlock(demo::DemoModel::ZentraGT),
            demo::demoAttribTable(demo::DemoModel::ZentraGT)};
}

// Each log built here has a single lead record, so the split yields one run and .at(0) takes it;
// an empty result would throw std::out_of_range and fail the test.
runs::StoredRun makeRun(uint8_t model, const char* name, int64_t readAt, size_t records,
                        uint8_t volts, std::optional<runs::RunSettings> settings) {
    const Bytes data = log(records, volts, 200);
    // The identity's 'V' and 21 are what the window shows as "V2.1" after the model name and code.
    return runs::runsOfBlackBox({model, 'V', 21, 20, 0xFF, 0xFF, name}, readAt, kHead, data,
                                uint16_t(data.size()), settings)
        .at(0);
}

// Reads only top-level rows, in the order the tree shows them, so the expected vectors follow the
// list's sort.
std::vector<QString> column(const QTreeWidget* tree, int c) {
    std::vector<QString> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out.push_back(tree->topLevelItem(i)->text(c));
    return out;
}

// Matches column 0 only and returns the first hit; a missing label is a non-fatal failure plus
// nullptr, so callers ASSERT_NE before using the row.
const QTreeWidgetItem* rowNamed(const QTreeWidget* tree, const QString& label) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == label)
            return tree->topLevelItem(i);
    ADD_FAILURE() << "no row " << label.toStdString();
    return nullptr;
}

struct RunsWindowTest : ::testing::Test {
    // The folder is built from dir.path(), which works only because dir is declared above folder
    // and is therefore constructed first.
    RunsWindowTest() : folder(fs::path(dir.path().toStdString()) / "runs") {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        runs::RunSettings faster = gt();
        faster.paramBlock[12 + 16] = 80;  // profile 1, Throttle Punch 100% -> 80%
        // Read times are in milliseconds: b is 300000 ms (five minutes) after a, and xl 100000 ms
        // after a, so with all models listed newest first xl falls between b and a.
        a = makeRun(0x5A, "Zentra GT", 1767225600000, 100, 80, gt());
        b = makeRun(0x5A, "Zentra GT", 1767225900000, 150, 84, faster);
        // Model 'j' is shown as 0x6A; the markup in its name checks that file text is displayed as
        // plain text, and nullopt stores it without settings.
        xl = makeRun('j', "<b>Zentra XL</b>", 1767225700000, 30, 70, std::nullopt);
        // The library lives only for this constructor, so every window reads the runs back from
        // the files on disk.
        runs::RunLibrary library(folder);
        const runs::StoreResult stored = library.store({a, b, xl});
        EXPECT_EQ(stored.error, "");
        // These ids name the files as "<id>.tvrun" and are what chooseRuns selects by.
        idA = runs::runId(a);
        idB = runs::runId(b);
        idXl = runs::runId(xl);
    }

    std::unique_ptr<RunsWindow> open(std::optional<uint8_t> model) {
        // Status lines from the window are collected in statusLog, so tests can count how often a
        // message was written.
        auto window = std::make_unique<RunsWindow>(
            folder, prompter, [this](const QString& line) { statusLog.push_back(line); });
        window->setPreferredModel(model, QStringLiteral("Zentra GT"));
        window->show();
        return window;
    }

    QTemporaryDir dir;
    fs::path folder;
    runs::StoredRun a, b, xl;
    std::string idA, idB, idXl;
    // Answers are queued before the click that asks, and the questions asked are kept for
    // checking.
    ScriptedPrompter prompter;
    std::vector<QString> statusLog;
};

TEST_F(RunsWindowTest, ListsTheModelsRunsNewestFirstOrAll) {
    auto w = open(0x5A);
    EXPECT_EQ(w->windowTitle(), "Runs");
    EXPECT_EQ(w->modelChoice()->currentText(), "Zentra GT (0x5A)");
    EXPECT_EQ(column(w->runList(), RunsWindow::kReadColumn),
              (std::vector<QString>{"2026-01-01 00:05:00", "2026-01-01 00:00:00"}));
    // 150 records at 10 per second make 15 s, shown as "0:15"; a's 100 records make "0:10".
    EXPECT_EQ(column(w->runList(), RunsWindow::kDurationColumn),
              (std::vector<QString>{"0:15", "0:10"}));
    // The minimum voltage of b is 84 − 149/10 = 70, shown as 7.0V; a's is 80 − 9 = 71, shown as
    // 7.1V.
    EXPECT_EQ(column(w->runList(), RunsWindow::kVoltageColumn),
              (std::vector<QString>{"7.0V", "7.1V"}));
    EXPECT_EQ(column(w->runList(), RunsWindow::kEscTempColumn).front(),
              QString::fromUtf8("79\u00B0F / 26.1\u00B0C"));
    EXPECT_EQ(w->hintLabel()->text().toStdString(),
              "Choose a run to draw it, or two runs (Ctrl+click) to compare them.");
    // Nothing is chosen yet, so there is nothing to export or delete.
    EXPECT_FALSE(w->exportButton()->isEnabled());
    EXPECT_FALSE(w->deleteButton()->isEnabled());

    // All models: the XL run between the two, its name from the file shown as plain text.
    w->modelChoice()->setCurrentIndex(w->modelChoice()->findData(-1));
    EXPECT_EQ(w->runList()->topLevelItemCount(), 3);
    // Row 1 is the XL run because its read time lies between b's and a's.
    EXPECT_EQ(w->runList()->topLevelItem(1)->text(RunsWindow::kEscColumn),
              "<b>Zentra XL</b> (0x6A) V2.1");
    EXPECT_NE(w->modelChoice()->findText("<b>Zentra XL</b> (0x6A)"), -1);
    // A refresh keeps the choice of all models.
    w->refresh();
    // The choice of -1 for all models survives a refresh; falling back to the preferred model
    // would list two rows.
    EXPECT_EQ(w->runList()->topLevelItemCount(), 3);
}

TEST_F(RunsWindowTest, TwoRunsOverlaidWithFiguresAndSettingsThatDiffered) {
    auto w = open(0x5A);
    w->chooseRuns({idA, idB});
    ASSERT_TRUE(w->runA() && w->runB());
    EXPECT_EQ(*w->runA(), a);  // the older run is A
    EXPECT_EQ(*w->runB(), b);
    EXPECT_FALSE(w->hintLabel()->isVisible());

    // One chart per channel, each with run A's and run B's points from their starts.
    TimeChartsView* graph = w->graph();
    ASSERT_EQ(graph->charts().size(), 4u);
    // Two series per chart, with index 2c for run A and 2c + 1 for run B in chart c.
    ASSERT_EQ(graph->series().size(), 8u);
    for (size_t c = 0; c < 4; ++c) {
        const QLineSeries* sa = graph->series()[2 * c];
        const QLineSeries* sb = graph->series()[2 * c + 1];
        EXPECT_EQ(sa->name(), "Run A");
        EXPECT_EQ(sb->name(), "Run B");
        ASSERT_EQ(sa->count(), 100);
        ASSERT_EQ(sb->count(), 150);
        // The x value is seconds from the run's start at 10 records per second: record 99 is at
        // 9.9 s, record 149 at 14.9 s.
        EXPECT_DOUBLE_EQ(sa->at(99).x(), 9.9);
        EXPECT_DOUBLE_EQ(sb->at(149).x(), 14.9);
        EXPECT_EQ(sa->pen().style(), Qt::SolidLine);
        EXPECT_EQ(sb->pen().style(), Qt::DashLine);
        EXPECT_NE(sa->pen().color(), sb->pen().color());
    }
    // Volts, rpm, temperatures, then the status bits.
    std::vector<QString> titles;
    for (const QChart* chart : graph->charts())
        titles.push_back(chart->title());
    EXPECT_EQ(titles, (std::vector<QString>{"Battery voltage", "Motor speed", "ESC temperature",
                                            "Status"}));
    // The first voltage byte of a is 80, drawn as 8.0 V; b's last, 84 − 14 = 70, is drawn as 7.0
    // V.
    EXPECT_NEAR(graph->series()[0]->at(0).y(), 8.0, 1e-6);
    EXPECT_NEAR(graph->series()[1]->at(149).y(), 7.0, 1e-6);
    // Record 5 of a holds speed 200 + 5 = 205, which the chart is expected to show as 20500.
    EXPECT_EQ(graph->series()[2]->at(5).y(), 20500);  // speed 205 of run A
    // The time axis must reach past b's last point at 14.9 s, and the test expects it to end at
    // 16.
    EXPECT_EQ(graph->timeTicks().to, 16);
    graph->setCursorTime(9.95);
    // At 9.95 s the expected values are those of record 99 in both runs: a gives 80 − 9 = 71 (7.1
    // V) and b gives 84 − 9 = 75 (7.5 V), not record 100's 7.4 V.
    EXPECT_NE(graph->cursorText().indexOf("Battery voltage: Run A 7.1 V, Run B 7.5 V"), -1)
        << graph->cursorText().toStdString();
    // Plain text keeps model names taken from run files from being read as markup.
    EXPECT_EQ(w->legendLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(w->legendLabel()->text(),
              "Run A, solid blue line: 2026-01-01 00:00:00, Zentra GT (0x5A) V2.1, run 1 of 1\n"
              "Run B, dashed orange line: 2026-01-01 00:05:00, Zentra GT (0x5A) V2.1, run 1 of 1");

    // Side by side with the differences.
    const QTreeWidget* figures = w->figuresTable();
    // One label column, one column per run, then the difference column.
    ASSERT_EQ(figures->columnCount(), 4);
    const QTreeWidgetItem* duration = rowNamed(figures, "Duration");
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(duration->text(1), "0:10");
    EXPECT_EQ(duration->text(2), "0:15");
    // The difference is B minus A: 0:15 − 0:10 = +0:05.
    EXPECT_EQ(duration->text(3), "+0:05");
    const QTreeWidgetItem* voltage = rowNamed(figures, "Min. battery voltage");
    ASSERT_NE(voltage, nullptr);
    // 7.0V − 7.1V gives -0.1V, again B minus A.
    EXPECT_EQ(voltage->text(3), "-0.1V");
    EXPECT_EQ(rowNamed(figures, "Profile run on")->text(1), "#01_Off Road 2WD Blinky");

    // The settings rows that differed, by profile, with the pages' texts.
    EXPECT_EQ(w->settingsNote()->text(),
              "Run A ran on profile #01_Off Road 2WD Blinky, run B on profile #01_Off Road 2WD "
              "Blinky.");
    const QTreeWidget* settings = w->settingsTree();
    // Both runs ran on the same profile, so one group holds the changed rows.
    ASSERT_EQ(settings->topLevelItemCount(), 1);
    const QTreeWidgetItem* profile = settings->topLevelItem(0);
    EXPECT_EQ(profile->text(0), "Profile #01_Off Road 2WD Blinky");
    // Only the byte changed in the fixture differs between the two settings, so a single row is
    // listed.
    ASSERT_EQ(profile->childCount(), 1);
    EXPECT_EQ(profile->child(0)->text(0), "Throttle Punch");
    EXPECT_EQ(profile->child(0)->text(1), "100%");
    EXPECT_EQ(profile->child(0)->text(2), "80%");

    // Against a run without settings: said, not compared.
    w->modelChoice()->setCurrentIndex(w->modelChoice()->findData(-1));
    w->chooseRuns({idA, idXl});
    EXPECT_EQ(w->settingsNote()->text(), "Run B was stored without the ESC's settings.");
    EXPECT_FALSE(w->settingsTree()->isVisible());

    // One run alone: its lines and figures; three chosen: a hint.
    w->chooseRuns({idB});
    // With one run chosen there is no run B, and each of the four charts draws a single line.
    EXPECT_FALSE(w->runB());
    EXPECT_EQ(w->graph()->series().size(), 4u);
    EXPECT_EQ(w->figuresTable()->columnCount(), 2);
    // Three runs are not drawn at all: both runs are cleared and the hint asks for one or two.
    w->chooseRuns({idA, idB, idXl});
    EXPECT_FALSE(w->runA());
    EXPECT_TRUE(w->graph()->series().empty());
    EXPECT_EQ(w->hintLabel()->text(), "Choose one run, or two to compare.");
}

TEST_F(RunsWindowTest, ExportsAndDeletesTheChosenRun) {
    auto w = open(0x5A);
    w->chooseRuns({idB});
    ASSERT_TRUE(w->exportButton()->isEnabled());
    const QString csv = dir.filePath("b.csv");
    // The save prompt is answered with the CSV path inside the temporary folder.
    prompter.answerNextSave(csv, 0);
    w->exportButton()->click();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The exported file must hold exactly the text that runCsv makes for run b.
    EXPECT_EQ(file.readAll().toStdString(), runs::runCsv(b));
    // Two chosen: nothing to export.
    w->chooseRuns({idA, idB});
    EXPECT_FALSE(w->exportButton()->isEnabled());

    // Delete asks first; No keeps the runs, Yes removes both files.
    prompter.answerNext(Prompter::Answer::No);
    // The first delete is refused, so both files are expected to remain.
    w->deleteButton()->click();
    EXPECT_TRUE(fs::exists(folder / (idA + ".tvrun")));
    prompter.answerNext(Prompter::Answer::Yes);
    w->deleteButton()->click();
    // Both clicks asked, and the second question names the two chosen runs.
    ASSERT_EQ(prompter.questions().size(), 2u);
    EXPECT_EQ(prompter.questions()[1].text,
              "Delete the two chosen runs from the run library? The files are removed.");
    EXPECT_FALSE(fs::exists(folder / (idA + ".tvrun")));
    EXPECT_FALSE(fs::exists(folder / (idB + ".tvrun")));
    // Both runs of the chosen model are gone, so the list is empty while xl's file stays.
    EXPECT_EQ(w->runList()->topLevelItemCount(), 0);
    EXPECT_TRUE(fs::exists(folder / (idXl + ".tvrun")));
}

TEST_F(RunsWindowTest, DamagedFilesAreNamedOnceInTheStatusLogAndLeftAlone) {
    // A file named like a run id but holding text, so the library finds it yet cannot read it.
    std::ofstream(folder / "0123456789ab.tvrun") << "not a run";
    auto w = open(0x5A);
    // The refresh reads the folder a second time, yet the log keeps a single line for the damaged
    // file.
    w->refresh();
    ASSERT_EQ(statusLog.size(), 1u);
    EXPECT_EQ(statusLog[0].toStdString(), "Run library: skipped " +
                                              (folder / "0123456789ab.tvrun").string() +
                                              ": not a Torvik run file");
    EXPECT_TRUE(fs::exists(folder / "0123456789ab.tvrun"));
    // The two readable runs of model 0x5A are still listed beside the skipped file.
    EXPECT_EQ(w->runList()->topLevelItemCount(), 2);
}

// A folder others may write to is not read: the window says why, the status log once; a model
// name from a run file stays on its line.
TEST_F(RunsWindowTest, AFolderOpenToOthersIsNotReadAndNamesStayOnTheirLine) {
    // Adding write permission for others is what makes the library refuse the folder.
    fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
    auto w = open(0x5A);
    w->refresh();
    EXPECT_EQ(w->runList()->topLevelItemCount(), 0);
    const std::string why = folder.string() + ": other users may write to it (mode 0702)";
    EXPECT_EQ(w->hintLabel()->text().toStdString(), "The run library's folder is not used: " + why);
    ASSERT_EQ(statusLog.size(), 1u);
    EXPECT_EQ(statusLog[0].toStdString(), "Run library: not used: " + why);

    // With the permission removed again, the same window reads the folder on its next refresh.
    fs::permissions(folder, fs::perms::others_write, fs::perm_options::remove);
    runs::RunLibrary(folder).store(
        {makeRun(0x5A, "Zentra\nGT\t2", 1767226000000, 120, 81, std::nullopt)});
    w->refresh();
    ASSERT_EQ(w->runList()->topLevelItemCount(), 3);
    // The new run is newest, so it is row 0; its newline and tab are shown as the escapes \n and
    // \t.
    EXPECT_EQ(w->runList()->topLevelItem(0)->text(1).toStdString(), "Zentra\\nGT\\t2 (0x5A) V2.1");
}

TEST_F(RunsWindowTest, WorksWithoutRunsAndWithoutAFolder) {
    // With the folder removed, the window must still open and show a hint instead of a list.
    fs::remove_all(folder);
    auto w = open(0x5A);
    EXPECT_EQ(w->runList()->topLevelItemCount(), 0);
    EXPECT_TRUE(w->hintLabel()->text().startsWith("No runs kept yet"));
    // No folder and no status callback: the hint says there is no data folder.
    RunsWindow none(std::nullopt, prompter, {});
    EXPECT_TRUE(none.hintLabel()->text().startsWith("There is no data folder"));
}

TEST_F(RunsWindowTest, TheDataLogDialogKeepsEveryLogReadAndOpensTheRuns) {
    // The controller must create the folder on its own when it first keeps a run.
    fs::remove_all(folder);
    CDataLogDialog dialog(prompter);
    RunsConnection connection;
    connection.identity = DeviceIdentity{};
    connection.identity->modelCode = 0x5A;
    connection.identity->versionLetter = 'V';
    connection.identity->versionNumber = 21;
    connection.modelName = "Zentra GT";
    connection.settings = gt();
    // The lambda takes connection by reference, so the changes made to it later in this test are
    // seen on each call.
    RunsController controller(
        dialog, prompter, [&] { return connection; },
        [this](const QString& line) { statusLog.push_back(line); }, nullptr, folder);

    // Two runs in the log; read twice, kept once.
    Bytes data = log(20, 80, 100);
    const Bytes second = log(30, 82, 300);
    // Two logs one after the other, each with its own lead record, so each summary is split into
    // two runs.
    data.insert(data.end(), second.begin(), second.end());
    // Ten 0xFF bytes after the runs; the split is expected to yield no run from them.
    data.insert(data.end(), 10, 0xFF);
    dialog.ShowBlackBoxSummary(kHead, data, uint16_t(data.size()));
    // The same data again: both runs are recognised as kept, so the second status line counts 0
    // new and 2 kept before.
    dialog.ShowBlackBoxSummary(kHead, data, uint16_t(data.size()));
    EXPECT_EQ(statusLog, (std::vector<QString>{"Run library: 2 new runs kept, 0 kept before.",
                                               "Run library: 0 new runs kept, 2 kept before."}));
    const runs::RunListing listing = runs::RunLibrary(folder).list();
    ASSERT_EQ(listing.runs.size(), 2u);
    // The runs are kept with the settings and model name that the connection gave.
    EXPECT_TRUE(listing.runs[0].info.hasSettings);
    EXPECT_EQ(listing.runs[0].info.esc.modelName, "Zentra GT");

    // Runs... opens the window on the connected model.
    static_cast<QPushButton*>(dialog.control(datalog_id::kRuns))->click();
    RunsWindow* w = controller.runsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->modelChoice()->currentData().toInt(), 0x5A);
    EXPECT_EQ(w->runList()->topLevelItemCount(), 2);

    // A new read while it is open shows at once; without an identified ESC nothing is kept.
    const Bytes third = log(40, 90, 50);
    // The 0xFF tail is dropped so the third log follows the second directly.
    data.resize(data.size() - 10);
    data.insert(data.end(), third.begin(), third.end());
    dialog.ShowBlackBoxSummary(kHead, data, uint16_t(data.size()));
    // The open window lists the third run as soon as the read is kept, without a refresh.
    EXPECT_EQ(w->runList()->topLevelItemCount(), 3);
    connection.identity.reset();
    connection.demoModel = 'X';
    connection.modelName = "Zentra Mini";
    const size_t lines = statusLog.size();
    // The length is 5 + 5 × 12 = 65 bytes; with no identity no run is kept and no status line is
    // added.
    dialog.ShowBlackBoxSummary(kHead, log(12, 70, 0), 65);
    EXPECT_EQ(statusLog.size(), lines);
    // In demo mode the window opens on the demo model (which has no runs here).
    controller.openRunsWindow();
    // The demo model 'X' is shown as 0x58 under the connection's model name.
    EXPECT_EQ(w->modelChoice()->currentText(), "Zentra Mini (0x58)");
    EXPECT_EQ(w->runList()->topLevelItemCount(), 0);
    // The hint counts the three runs kept for model 0x5A, all of which belong to models other than
    // the demo model.
    EXPECT_EQ(w->hintLabel()->text().toStdString(),
              "No runs of this model are kept; \"All models\" lists the 3 kept runs of other "
              "models.");
}

}  // namespace
}  // namespace torvik
