// The DataLog dialog on its own: its template, keys, the summary it shows, the graph of the
// latest run (round time ticks, plot areas lined up, zoom, the reading cursor), the CSV export
// and the hand-over of every log read and of Runs....
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalog/ui/blackbox_graph.h"
#include "datalog/ui/datalog_dialog.h"
#include "datalog/ui/time_charts.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/prompter.h"

namespace torvik {
namespace {

using namespace datalog_id;

// Rate 10, channels status, voltage, speed, ESC temperature (5-byte records): a run of 10
// records, then the latest run of 125 records and three empty records.
struct Fixture {
    // Every call to ShowBlackBoxSummary in these tests passes this same head. Only the data bytes
    // differ between the full log and the erased one.
    std::vector<uint8_t> head = {10, 4, 1, 3, 4, 5};
    // The constructor fills this with 5 marker bytes, 50 bytes of the first run, 5 marker bytes,
    // 625 bytes of the latest run and 15 bytes of 0xFF, 700 bytes in all.
    std::vector<uint8_t> data;

    Fixture() {
        // Each run opens with this 5-byte record whose first byte is 0x80. The export row counts
        // (10 + 125) show that these records produce no CSV row of their own.
        const auto marker = [&] { data.insert(data.end(), {0x80, 0, 0, 0, 0}); };
        marker();
        // The all-runs export reads the last of these records as 0.900 s, status 16, 9.0 V, 1000
        // rpm and 27.8 °C. So voltage is the byte divided by 10 and speed is the byte times 100.
        // The temperature byte plus 32 gives °F: 50 + 32 = 82 °F = 27.8 °C.
        for (int i = 0; i < 10; ++i)
            data.insert(data.end(), {0x10, 90, 10, 0, 50});
        marker();
        // Voltage falls 0.1 V every 10 records, speed rises 200 rpm per record, and temperature
        // rises one step every 5 records. Record 124 gives 68 (6.8 V), 248 (24800 rpm) and 54 (86
        // °F / 30.0 °C), which are the extremes the summary reports.
        for (int i = 0; i < 125; ++i) {
            // The largest value, 124 * 2 = 248, still fits in a byte, so the cast to uint8_t never
            // wraps.
            const int speed = i * 2;
            data.insert(data.end(),
                        {0x10, static_cast<uint8_t>(80 - i / 10), static_cast<uint8_t>(speed), 0,
                         static_cast<uint8_t>(30 + i / 5)});
        }
        // Three 5-byte records of 0xFF, which read as empty, like the erased buffer that other
        // tests build.
        data.insert(data.end(), 15, 0xFF);
    }
    // This is the length argument for ShowBlackBoxSummary, 700 for this fixture, well inside
    // uint16_t.
    [[nodiscard]] uint16_t length() const { return static_cast<uint16_t>(data.size()); }
};

// The 125 records at 10 per second run from 0.0 s to 12.4 s, shown as 12 seconds. The lowest
// voltage and the top speed both fall on the last record, so the RPM line quotes 6.8 V.
const QString kLatestSummary = QString::fromUtf8(
    "Latest Session: 0 minute 12 seconds\n\n"
    "Min. Battery Voltage: 6.8V\n"
    "Max. Motor RPM: 24800 @ 6.8V\n"
    "Max. ESC Temperature: 86\u00B0F / 30.0\u00B0C\n");

struct Dialog {
    Dialog() {
        // Counts Reset Data activations, so tests can tell which keys trigger a reset and which do
        // not.
        dlg.setResetDataHandler([this] { ++resets; });
        // The dialog is shown so that key clicks and visibility checks act on a mapped window.
        dlg.show();
    }
    // The cast is unchecked: pass only ids of push buttons.
    QPushButton* button(int id) const { return static_cast<QPushButton*>(dlg.control(id)); }

    // Declared before dlg so it is constructed first and destroyed last, because dlg is built with
    // a reference to it.
    ScriptedPrompter prompter;
    CDataLogDialog dlg{prompter};
    int resets = 0;
};

TEST(DataLogDialog, TemplateControlsAndTheAddedRowFitTheirTexts) {
    Dialog d;
    EXPECT_EQ(d.dlg.windowTitle(), "DataLog Summary");
    EXPECT_FALSE(d.dlg.isModal());
    // Converts the template's dialog units to pixels for the dialog's own font, so the expected
    // rectangles follow the font in use.
    const DialogUnits units(d.dlg.font());
    struct Expected {
        int id;
        const char* text;
        QRect rect;
    };
    const std::vector<Expected> expected = {
        {kResetData, "Reset Data", units.rect(62, 72, 50, 14)},
        {kClose, "Close", units.rect(119, 72, 40, 14)},
        {kSummaryText, "", units.rect(7, 0, 152, 69)},
        {kGraph, "Graph...", units.rect(7, 91, 45, 14)},
        {kExportCsv, "Export CSV...", units.rect(56, 91, 59, 14)},
        {kRuns, "Runs...", units.rect(119, 91, 40, 14)},
    };
    for (const Expected& e : expected) {
        QWidget* w = d.dlg.control(e.id);
        ASSERT_NE(w, nullptr) << e.id;
        EXPECT_EQ(w->geometry(), e.rect) << e.id;
        EXPECT_TRUE(d.dlg.rect().contains(w->geometry())) << e.id;
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            EXPECT_EQ(b->text(), e.text);
            // At least 8 pixels must remain beyond the caption's text width, so no button label is
            // clipped.
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width()) << e.text;
        }
    }
    // Reset Data is the default button, which is why Enter resets the log in the next test.
    EXPECT_TRUE(d.button(kResetData)->isDefault());
    EXPECT_EQ(d.dlg.summaryText(), "");
    // The added buttons lie below the template's 166 x 91 rectangle.
    EXPECT_GE(d.dlg.control(kGraph)->y(), units.y(91));
    EXPECT_EQ(d.dlg.width(), units.x(166));

    // The widest lines a summary can have fit the text's width, and its seven lines its height.
    const auto* summary = static_cast<QLabel*>(d.dlg.control(kSummaryText));
    const QFontMetrics m(summary->font());
    // These are the largest values each field can show. 1092 min 15 s is 65535 s. 25.5 V is byte
    // 255 divided by 10. 6553500 is 65535 times 100. 287 °F is 255 + 32, which is 141.7 °C.
    for (const char* line :
         {"Latest Session: 1092 minute 15 seconds", "Min. Battery Voltage: 25.5V",
          "Max. Motor RPM: 6553500 @ 25.5V", "Max. MOSFET Temperature: 287\u00B0F / 141.7\u00B0C",
          "Max. Motor Temperature: 287\u00B0F / 141.7\u00B0C"})
        EXPECT_LE(m.horizontalAdvance(QString::fromUtf8(line)), summary->width()) << line;
    // Seven lines: session, blank line, voltage, RPM and three temperature lines.
    EXPECT_LE(7 * m.lineSpacing(), summary->height());
}

TEST(DataLogDialog, EnterResetsTheLogWhateverHasTheFocusAndCloseOrEscapeHide) {
    Dialog d;
    // Enter on the dialog activates the default button, Reset Data.
    QTest::keyClick(&d.dlg, Qt::Key_Return);
    EXPECT_EQ(d.resets, 1);
    d.button(kClose)->setFocus();
    // Even with Close focused, Enter goes to Reset Data rather than to Close.
    QTest::keyClick(d.button(kClose), Qt::Key_Return);
    EXPECT_EQ(d.resets, 2);
    // Resetting the log leaves the dialog open.
    EXPECT_TRUE(d.dlg.isVisible());

    d.button(kClose)->click();
    EXPECT_FALSE(d.dlg.isVisible());
    d.dlg.show();
    // Escape hides the dialog like Close does and never calls the reset handler.
    QTest::keyClick(&d.dlg, Qt::Key_Escape);
    EXPECT_FALSE(d.dlg.isVisible());
    EXPECT_EQ(d.resets, 2);
}

TEST(DataLogDialog, SummaryOfTheLatestRunEnablesGraphAndExport) {
    Dialog d;
    // Before any summary there is nothing to draw or export, so both buttons start disabled.
    EXPECT_FALSE(d.button(kGraph)->isEnabled());
    EXPECT_FALSE(d.button(kExportCsv)->isEnabled());
    Fixture f;
    d.dlg.ShowBlackBoxSummary(f.head, f.data, f.length());
    EXPECT_EQ(d.dlg.summaryText(), kLatestSummary);
    EXPECT_TRUE(d.button(kGraph)->isEnabled());
    EXPECT_TRUE(d.button(kExportCsv)->isEnabled());

    // The cleared log: nothing to draw or export.
    const std::vector<uint8_t> erased(f.data.size(), 0xFF);
    d.dlg.ShowBlackBoxSummary(f.head, erased, f.length());
    EXPECT_EQ(d.dlg.summaryText(), "DataLog Buffer is EMPTY.");
    EXPECT_FALSE(d.button(kGraph)->isEnabled());
    EXPECT_FALSE(d.button(kExportCsv)->isEnabled());
}

TEST(DataLogDialog, GraphDrawsEveryChannelOfTheLatestRunOverTime) {
    Dialog d;
    Fixture f;
    d.dlg.ShowBlackBoxSummary(f.head, f.data, f.length());
    d.button(kGraph)->click();
    // graph() exposes the window created by the click. The ASSERT stops the test if no window was
    // made.
    BlackBoxGraph* graph = d.dlg.graph();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_TRUE(graph->isWindow());

    std::vector<QString> titles;
    for (const QChart* chart : graph->charts())
        titles.push_back(chart->title());
    // Four charts for the four channels, with status placed under "Other channels".
    EXPECT_EQ(titles, (std::vector<QString>{"Battery voltage", "Motor speed", "Temperatures",
                                            "Other channels"}));
    ASSERT_EQ(graph->series().size(), 4u);
    std::vector<QString> names;
    for (const QLineSeries* s : graph->series())
        names.push_back(s->name());
    // Series follow chart order, not the head's channel order: status comes first in the head but
    // last here.
    EXPECT_EQ(names, (std::vector<QString>{"battery voltage", "motor speed", "ESC temperature",
                                           "status"}));
    for (const QLineSeries* s : graph->series()) {
        ASSERT_EQ(s->count(), 125) << s->name().toStdString();
        // Each x is the record index divided by the rate of 10, so record 124 sits at 12.4 s.
        for (int i = 0; i < s->count(); ++i)
            EXPECT_DOUBLE_EQ(s->at(i).x(), i / 10.0);
    }
    const auto at = [&](size_t series, int i) { return graph->series()[series]->at(i).y(); };
    // Record 0 gives 80 / 10 = 8.0 V, and record 124 gives 68 / 10 = 6.8 V.
    EXPECT_NEAR(at(0, 0), 8.0, 1e-6);
    EXPECT_NEAR(at(0, 124), 6.8, 1e-6);
    EXPECT_EQ(at(1, 124), 24800);
    EXPECT_NEAR(at(2, 124), 30.0, 1e-5);  // 54 = 86 F
    // The status series keeps the raw byte 0x10, which is 16.
    EXPECT_EQ(at(3, 7), 0x10);

    // A new summary while the graph is open redraws it; the cleared log leaves no chart.
    d.dlg.ShowBlackBoxSummary(f.head, std::vector<uint8_t>(f.data.size(), 0xFF), f.length());
    // The same graph object is kept and emptied, so the pointer taken earlier is still valid here.
    EXPECT_TRUE(graph->series().empty());
    EXPECT_TRUE(graph->charts().empty());
}

// Takes the first horizontal axis as a QValueAxis. at(0) requires each chart to have one.
QValueAxis* timeAxis(const QChart* chart) {
    return static_cast<QValueAxis*>(chart->axes(Qt::Horizontal).at(0));
}

TEST(DataLogDialog, GraphTimeAxesAreRoundAlignedAndZoomTogether) {
    Dialog d;
    Fixture f;
    d.dlg.ShowBlackBoxSummary(f.head, f.data, f.length());
    d.button(kGraph)->click();
    BlackBoxGraph* graph = d.dlg.graph();
    TimeChartsView* view = graph->chartsView();
    // A fixed size gives every chart room to lay out before the plot areas are compared.
    graph->resize(960, 960);
    // The charts lay out, then their plot areas line up.
    const auto aligned = [&] {
        const QRectF a = graph->charts().front()->plotArea();
        return std::all_of(graph->charts().begin(), graph->charts().end(), [&](const QChart* c) {
            return std::abs(c->plotArea().left() - a.left()) <= 1 &&
                   std::abs(c->plotArea().right() - a.right()) <= 1;
        });
    };
    // Waits at most 100 × 20 ms = 2 s for the layout. If alignment never comes, the EXPECT_NEAR
    // checks below report it.
    for (int i = 0; i < 100 && !aligned(); ++i)
        QTest::qWait(20);

    // 12.4 s of records: the axes end on a round tick and step by a round value.
    const datalog::TimeTicks ticks = view->timeTicks();
    EXPECT_EQ(ticks.from, 0);
    // 12.4 s is rounded up to the next multiple of the step 2, which gives 14.
    EXPECT_EQ(ticks.to, 14);
    EXPECT_EQ(ticks.step, 2);
    const QRectF first = graph->charts().front()->plotArea();
    for (const QChart* chart : graph->charts()) {
        const QValueAxis* axis = timeAxis(chart);
        EXPECT_EQ(axis->min(), 0);
        EXPECT_EQ(axis->max(), 14);
        // Dynamic ticks anchored at 0 with an interval of 2 put the labels on 0, 2, 4 up to 14.
        EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
        EXPECT_EQ(axis->tickAnchor(), 0);
        EXPECT_EQ(axis->tickInterval(), 2);
        // Every chart's plot area spans the same pixels, whatever its value labels' width.
        EXPECT_NEAR(chart->plotArea().left(), first.left(), 1.0) << chart->title().toStdString();
        EXPECT_NEAR(chart->plotArea().right(), first.right(), 1.0) << chart->title().toStdString();
    }

    // Dragging across one chart zooms all of them; the reset shows the whole run again.
    QChartView* speed = view->views().at(1);
    const QRectF plot = speed->chart()->plotArea();
    // Maps a time to a viewport x by its share of the plot width. The result is a true time only
    // while the axis spans 0 to 14. After zoomTo it is just a point inside the plot.
    const auto xAt = [&](double t) {
        return int(speed
                       ->mapFromScene(speed->chart()->mapToScene(
                           QPointF(plot.left() + t / 14 * plot.width(), plot.center().y())))
                       .x());
    };
    const int y = int(speed->mapFromScene(speed->chart()->mapToScene(plot.center())).y());
    EXPECT_FALSE(view->resetZoomButton()->isEnabled());
    // Press at 3 s, pass through 5 s and release at 7 s. The zoom range runs from the press to the
    // release.
    QTest::mousePress(speed->viewport(), Qt::LeftButton, {}, QPoint(xAt(3), y));
    QTest::mouseMove(speed->viewport(), QPoint(xAt(5), y));
    QTest::mouseRelease(speed->viewport(), Qt::LeftButton, {}, QPoint(xAt(7), y));
    for (const QChart* chart : graph->charts()) {
        // The 0.05 s tolerance covers the rounding of pixel positions to whole ints.
        EXPECT_NEAR(timeAxis(chart)->min(), 3, 0.05);
        EXPECT_NEAR(timeAxis(chart)->max(), 7, 0.05);
        EXPECT_EQ(timeAxis(chart)->tickInterval(), view->timeTicks().step);
    }
    // A 4 s range is stepped by 0.5 s, finer than the 2 s step of the full run.
    EXPECT_EQ(view->timeTicks().step, 0.5);
    EXPECT_TRUE(view->resetZoomButton()->isEnabled());
    view->resetZoomButton()->click();
    for (const QChart* chart : graph->charts())
        EXPECT_EQ(timeAxis(chart)->max(), 14);
    EXPECT_FALSE(view->resetZoomButton()->isEnabled());
    // A click without a drag zooms nothing; a double click also resets.
    view->zoomTo(2, 4);
    QTest::mouseClick(speed->viewport(), Qt::LeftButton, {}, QPoint(xAt(3), y));
    EXPECT_TRUE(view->zoomed());
    QTest::mouseDClick(speed->viewport(), Qt::LeftButton, {}, QPoint(xAt(3), y));
    EXPECT_FALSE(view->zoomed());
}

TEST(DataLogDialog, GraphCursorReadsEveryChannelAtOneTime) {
    Dialog d;
    Fixture f;
    d.dlg.ShowBlackBoxSummary(f.head, f.data, f.length());
    d.button(kGraph)->click();
    TimeChartsView* view = d.dlg.graph()->chartsView();

    // Record 50 of the latest run: 7.5 V, 10000 rpm, 40 (22.2 C), status 0x10.
    view->setCursorTime(5.04);
    EXPECT_EQ(view->cursorLabel()->text(), view->cursorText());
    EXPECT_EQ(view->cursorText().toStdString(),
              "5.04 s   Battery voltage: 7.5 V   Motor speed: 10000 rpm   Temperatures: ESC "
              "temperature 22.2 \u00B0C   Other channels: status 16");
    for (const QChart* chart : d.dlg.graph()->charts()) {
        const auto items = chart->childItems();
        // Each chart must show a visible line item for the cursor.
        const bool lineShown = std::any_of(items.begin(), items.end(), [](QGraphicsItem* i) {
            return dynamic_cast<QGraphicsLineItem*>(i) && i->isVisible();
        });
        EXPECT_TRUE(lineShown) << chart->title().toStdString();
    }
    // The mouse moves the cursor.
    QChartView* first = view->views().front();
    const QRectF plot = first->chart()->plotArea();
    // Hovering at half the plot width of the 0 to 14 s axis puts the cursor near 7 s.
    QTest::mouseMove(first->viewport(), first->mapFromScene(first->chart()->mapToScene(QPointF(
                                            plot.left() + plot.width() / 2, plot.center().y()))));
    ASSERT_TRUE(view->cursorTime());
    EXPECT_NEAR(*view->cursorTime(), 7, 0.1);

    // Before the first point and after the last one's interval a series has no value.
    const QList<QPointF> points = {{0, 1}, {1, 2}, {2, 3}};
    // valueAt holds each point's value until the next point. The last point's value holds for one
    // more spacing of the previous pair, here until 3.
    EXPECT_FALSE(TimeChartsView::valueAt(points, -0.1));
    EXPECT_EQ(TimeChartsView::valueAt(points, 0), 1);
    EXPECT_EQ(TimeChartsView::valueAt(points, 1.99), 2);
    EXPECT_EQ(TimeChartsView::valueAt(points, 2), 3);
    EXPECT_EQ(TimeChartsView::valueAt(points, 2.99), 3);
    EXPECT_FALSE(TimeChartsView::valueAt(points, 3));
    // A lone point has no spacing, so 5.01 past it reads no value.
    EXPECT_FALSE(TimeChartsView::valueAt({{5, 1}}, 5.01));
}

TEST(DataLogDialog, EveryLogReadIsHandedOnAndRunsOpensThroughItsHandler) {
    Dialog d;
    // Runs... stays disabled until a runs handler is set, whether or not a log was read.
    EXPECT_FALSE(d.button(kRuns)->isEnabled());
    int opened = 0;
    d.dlg.setRunsHandler([&] { ++opened; });
    EXPECT_TRUE(d.button(kRuns)->isEnabled());
    d.button(kRuns)->click();
    EXPECT_EQ(opened, 1);

    std::vector<std::vector<uint8_t>> handed;
    d.dlg.setBlackBoxReadHandler(
        [&](std::span<const uint8_t> head, std::span<const uint8_t> data, uint16_t length) {
            handed.emplace_back(head.begin(), head.end());
            handed.emplace_back(data.begin(), data.begin() + length);
        });
    Fixture f;
    d.dlg.ShowBlackBoxSummary(f.head, f.data, f.length());
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], f.head);
    // All of the data comes through because f.length() equals its size.
    EXPECT_EQ(handed[1], f.data);
    // Runs... works before any log was read and after the log was cleared.
    d.dlg.ShowBlackBoxSummary(f.head, std::vector<uint8_t>(f.data.size(), 0xFF), f.length());
    EXPECT_TRUE(d.button(kRuns)->isEnabled());
}

// Splits the file on '\n' and drops the empty element after a final newline, so the count equals
// the number of rows. If the open fails, it records a failure and returns an empty list, and the
// caller's size assertion stops the test.
std::vector<std::string> lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<std::string> out;
    for (const QByteArray& line : file.readAll().split('\n'))
        out.push_back(line.toStdString());
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

TEST(DataLogDialog, ExportWritesTheRunsTheSaveDialogChose) {
    Dialog d;
    Fixture f;
    d.dlg.ShowBlackBoxSummary(f.head, f.data, f.length());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString latest = dir.filePath(QStringLiteral("latest.csv"));
    // Queues the answer to the next save dialog: this path with the latest-run filter.
    d.prompter.answerNextSave(latest, CDataLogDialog::kCsvLatestRun);
    d.button(kExportCsv)->click();
    // One save dialog was shown, offering both filters with the latest run first.
    ASSERT_EQ(d.prompter.saveFilters().size(), 1u);
    EXPECT_EQ(d.prompter.saveFilters()[0],
              (QStringList{"CSV, latest run (*.csv)", "CSV, all runs (*.csv)"}));
    auto rows = lines(latest);
    // A header plus one row per record of the latest run.
    ASSERT_EQ(rows.size(), 126u);
    EXPECT_EQ(rows[0],
              "time [s],status,battery voltage [V],motor speed [rpm],"
              "ESC temperature [\u00B0C]");
    // Record 0 is 0.000 s, status 16, 8.0 V, 0 rpm and 30 + 32 = 62 °F = 16.7 °C.
    EXPECT_EQ(rows[1], "0.000,16,8.0,0,16.7");
    EXPECT_EQ(rows[125], "12.400,16,6.8,24800,30.0");

    const QString all = dir.filePath(QStringLiteral("all.csv"));
    d.prompter.answerNextSave(all, CDataLogDialog::kCsvAllRuns);
    d.button(kExportCsv)->click();
    rows = lines(all);
    // A header, 10 rows of the first run and 125 rows of the latest run.
    ASSERT_EQ(rows.size(), 1u + 10 + 125);
    EXPECT_EQ(rows[0].rfind("time [s],run,status,", 0), 0u);
    // This is the last record of run 1 at 0.900 s. The next row starts run 2 with time back at
    // 0.000.
    EXPECT_EQ(rows[10], "0.900,1,16,9.0,1000,27.8");
    EXPECT_EQ(rows[11], "0.000,2,16,8.0,0,16.7");
    // Successful exports raise no message.
    EXPECT_TRUE(d.prompter.questions().empty());

    // Cancelled: nothing written, nothing asked.
    d.button(kExportCsv)->click();
    EXPECT_TRUE(d.prompter.questions().empty());

    // A file that cannot be written is reported and leaves nothing behind.
    const QString bad = dir.filePath(QStringLiteral("missing/run.csv"));
    d.prompter.answerNextSave(bad, CDataLogDialog::kCsvLatestRun);
    d.button(kExportCsv)->click();
    ASSERT_EQ(d.prompter.questions().size(), 1u);
    EXPECT_EQ(d.prompter.questions()[0].icon, Prompter::Icon::Error);
    // The message names only the file, not its directory.
    EXPECT_TRUE(d.prompter.questions()[0].text.startsWith("Cannot write run.csv"))
        << d.prompter.questions()[0].text.toStdString();
    // No partial file is left behind after the failed write.
    EXPECT_FALSE(QFile::exists(bad));
}

}  // namespace
}  // namespace torvik
