// The Runs window's panes: the graph, the figures and the settings of the chosen runs.
#include "runs/ui/runs_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "datalog/model/blackbox_runs.h"
#include "datalog/ui/blackbox_graph.h"
#include "datalog/ui/datalog_dialog.h"
#include "datalog/ui/time_charts.h"
#include "platform/qt/prompter.h"
#include "platform/utf8_text.h"
#include "runs/ui/runs_ui_text.h"

namespace torvik {

using runs_ui::fitColumns;
using runs_ui::outside;
using runs_ui::utf8;

namespace {

// Upper-cases only the first character, so a chart title built from a channel's display name
// starts with a capital; empty text comes back unchanged.
QString capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// "run 2 of 3"
QString placeText(const runs::RunInfo& info) {
    return RunsWindow::tr("run %1 of %2").arg(info.runNumber).arg(info.runCount);
}

// "2026-01-05 14:03:11, Zentra GT (0x5A) V2.1, run 2 of 3"
QString describe(const runs::RunInfo& info) {
    return RunsWindow::tr("%1, %2, %3")
        .arg(utf8(runs::readAtText(info.readAtMs)), utf8(runs::escText(info.esc)), placeText(info));
}

// A figure's label in the panel's language: the fixed figures by their key, a channel's
// minimum, mean and maximum by its type; any other as the run library names it.
QString figureLabel(const runs::FigureRow& row) {
    // A row is translated only when both its key and its label match an entry here, so a row whose
    // label differs from this English source text keeps the library's wording through the fallback
    // at the end.
    static const std::pair<const char*, const char*> kFixed[] = {
        {"duration", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Duration")},
        {"minVoltage", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Min. battery voltage")},
        {"maxSpeed", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. motor RPM")},
        {"voltageAtMaxSpeed", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Voltage at max. RPM")},
        {"maxEscTemp", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. ESC temperature")},
        {"maxMotorTemp", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. motor temperature")},
        {"maxMosfetTemp", QT_TRANSLATE_NOOP("torvik::RunsWindow", "Max. MOSFET temperature")},
    };
    for (const auto& [key, label] : kFixed)
        if (row.key == key && row.label == label)
            return RunsWindow::tr(label);
    // "<type>.<occurrence>:min", ":mean", ":max"
    static const std::pair<const char*, const char*> kStats[] = {
        {":min", QT_TRANSLATE_NOOP("torvik::RunsWindow", "%1 (min.)")},
        {":mean", QT_TRANSLATE_NOOP("torvik::RunsWindow", "%1 (mean)")},
        {":max", QT_TRANSLATE_NOOP("torvik::RunsWindow", "%1 (max.)")},
    };
    // Parses keys of the form "<type>.<occurrence><suffix>": "3.2:max" gives type 3, occurrence 2
    // and ":max", so the row reads "%1 (max.)" with the second channel of type 3 filled in.
    unsigned type = 0;
    int occurrence = 0;
    // %7s stops after seven characters, which leaves room for the terminator; a longer suffix is
    // cut short and then matches no entry of kStats.
    char what[8] = {};
    // The type is checked against 255 before the cast to uint8_t, so a larger number falls through
    // to the library's own label rather than wrapping.
    if (std::sscanf(row.key.c_str(), "%u.%d%7s", &type, &occurrence, what) == 3 && type <= 255)
        for (const auto& [suffix, label] : kStats)
            if (std::strcmp(what, suffix) == 0)
                return RunsWindow::tr(label).arg(
                    channelDisplayName(static_cast<uint8_t>(type), occurrence));
    // Any key that neither table recognises keeps the run library's label as it was stored.
    return utf8(row.label);
}

// A channel of a run: its type and its place among the channels of that type.
struct ChannelKey {
    uint8_t type = 0;
    // Occurrences count from 1, matching the ++seen counting in channelsOf.
    int occurrence = 1;
    bool operator==(const ChannelKey&) const = default;
};

struct RunChannel {
    ChannelKey key;
    datalog::ChannelPresentation presentation;
    QList<QPointF> points;
};

// Every channel of a run over time from the run's start, in head order.
std::vector<RunChannel> channelsOf(const runs::StoredRun& run) {
    std::vector<RunChannel> out;
    // Decodes the stored head and records as a BlackBox log; only latestRun() is drawn, and with
    // no run in it the result is empty.
    const datalog::BlackBoxLog log(run.info.head, run.records, uint16_t(run.records.size()));
    const datalog::BlackBoxRun* records = log.latestRun();
    if (!records)
        return out;
    std::map<uint8_t, int> seen;
    for (const datalog::Channel& c : log.layout().channels) {
        // The occurrence is counted before the width check, so a zero-width channel still takes
        // its number. Types 5, 5 (width 0), 5 give the drawn channels occurrences 1 and 3, which
        // keeps keys aligned with the head.
        const int occurrence = ++seen[c.type];
        if (c.width == 0)
            continue;
        RunChannel channel{{c.type, occurrence}, datalog::PresentChannel(c.type), {}};
        channel.points.reserve(static_cast<qsizetype>(records->records.size()));
        // Each point pairs the record's time from recordTime(i) with the channel's value decoded
        // from that record.
        for (size_t i = 0; i < records->records.size(); ++i)
            channel.points.append(QPointF(
                log.recordTime(i), datalog::ChannelValue(c, log.record(records->records[i]))));
        out.push_back(std::move(channel));
    }
    return out;
}

// Why two runs' settings are not compared, as the run library says it, in the panel's language.
QString notComparedText(const runs::StoredRun& a, const runs::StoredRun& b,
                        const runs::SettingsDifference& d) {
    // Missing settings are reported before a model mismatch. Only when both runs have settings and
    // the same model does the library's own note explain the result.
    if (!a.settings && !b.settings)
        return RunsWindow::tr("Neither run was stored with the ESC's settings.");
    if (!a.settings)
        return RunsWindow::tr("Run A was stored without the ESC's settings.");
    if (!b.settings)
        return RunsWindow::tr("Run B was stored without the ESC's settings.");
    if (a.info.esc.modelCode != b.info.esc.modelCode)
        return RunsWindow::tr(
                   "The runs are of different models (%1, %2); their settings are not "
                   "compared.")
            .arg(utf8(runs::escText(a.info.esc)), utf8(runs::escText(b.info.esc)));
    return utf8(d.note);
}

}  // namespace

// With no run A the graph and legend are emptied; run B is never drawn alone.
void RunsWindow::showGraph() {
    if (!runA_) {
        graph_->clear();
        legend_->clear();
        return;
    }
    struct Shown {
        const runs::StoredRun* run;
        QString name;
        QPen pen;
        std::vector<RunChannel> channels;
    };
    std::vector<Shown> shown;
    const bool two = runB_.has_value();
    // A single run is named "Run"; the A/B names appear only when two runs are overlaid.
    shown.push_back({&*runA_, two ? tr("Run A") : tr("Run"), penA(), channelsOf(*runA_)});
    if (two)
        shown.push_back({&*runB_, tr("Run B"), penB(), channelsOf(*runB_)});

    // One chart per channel of either run, in the head order of A, then B's own.
    std::vector<std::pair<ChannelKey, datalog::ChannelPresentation>> keys;
    // Builds the union of both runs' channels. A with (V,1),(rpm,1) and B with (rpm,1),(°C,1) give
    // three charts. A key's presentation is taken from the first run that has it.
    for (const Shown& s : shown)
        for (const RunChannel& c : s.channels)
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const auto& k) { return k.first == c.key; }))
                keys.emplace_back(c.key, c.presentation);
    // Volts, rpm and temperatures first, as the DataLog graph orders its charts; raw values last.
    const auto rank = [](const datalog::ChannelPresentation& p) {
        // Any unit other than these three ranks 3, including an empty one. stable_sort keeps head
        // order within a rank.
        return p.unit == "V" ? 0 : p.unit == "rpm" ? 1 : p.unit == "\u00B0C" ? 2 : 3;
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto& x, const auto& y) { return rank(x.second) < rank(y.second); });
    // One run whose layout has sample rate 0 switches the shared axis for both runs: it is titled
    // "record", and setCharts is told so.
    bool records = false;
    for (const Shown& s : shown)
        records = records || s.run->info.layout().sampleRate == 0;

    std::vector<TimeChartSpec> specs;
    for (const auto& [key, presentation] : keys) {
        TimeChartSpec chart;
        chart.title = capitalised(channelDisplayName(key.type, key.occurrence));
        chart.valueTitle =
            presentation.unit.empty() ? tr("raw value") : QString::fromStdString(presentation.unit);
        chart.valueDecimals = presentation.decimals;
        chart.legend = false;  // the legend above the charts names the lines
        // A run without this channel adds no line to the chart. Each line uses the pen of its own
        // run, but the unit and decimals come from the chosen presentation.
        for (const Shown& s : shown) {
            for (const RunChannel& c : s.channels) {
                if (!(c.key == key))
                    continue;
                chart.series.push_back({s.name, QString::fromStdString(presentation.unit),
                                        presentation.decimals, c.points, s.pen});
            }
        }
        specs.push_back(std::move(chart));
    }
    graph_->setCharts(std::move(specs),
                      records ? tr("record") : tr("time from the run's start [s]"), records);
    // The legend's colour words name what penA and penB draw. It describes each run by read time,
    // ESC and place in its log.
    QString legend = (two ? tr("Run A, solid blue line: %1") : tr("Solid blue line: %1"))
                         .arg(describe(runA_->info));
    if (two)
        legend +=
            QLatin1Char('\n') + tr("Run B, dashed orange line: %1").arg(describe(runB_->info));
    legend_->setText(legend);
}

// The table has two columns for one run, or four for two runs, where the last column is B minus A
// as the run library formats it.
void RunsWindow::showFigures() {
    figures_->clear();
    if (!runA_) {
        figures_->setHeaderLabels({tr("Figure")});
        return;
    }
    const bool two = runB_.has_value();
    figures_->setColumnCount(two ? 4 : 2);
    figures_->setHeaderLabels(two ? QStringList{tr("Figure"), tr("Run A"), tr("Run B"), tr("B - A")}
                                  : QStringList{tr("Figure"), tr("Run")});
    const auto profileOf = [](const runs::StoredRun& run) {
        const std::string name = runs::activeProfileName(run);
        // An empty active profile name means the run was kept without settings.
        return name.empty() ? tr("(settings not stored)") : outside(name);
    };
    // In single-run mode the B text is dropped, so each item has exactly as many texts as there
    // are columns.
    const auto addTexts = [&](const QString& label, const QString& a, const QString& b) {
        new QTreeWidgetItem(figures_, two ? QStringList{label, a, b} : QStringList{label, a});
    };
    addTexts(tr("Read"), utf8(runs::readAtText(runA_->info.readAtMs)),
             two ? utf8(runs::readAtText(runB_->info.readAtMs)) : QString());
    addTexts(tr("ESC"), utf8(runs::escText(runA_->info.esc)),
             two ? utf8(runs::escText(runB_->info.esc)) : QString());
    addTexts(tr("Place in its log"), placeText(runA_->info),
             two ? placeText(runB_->info) : QString());
    addTexts(tr("Profile run on"), profileOf(*runA_), two ? profileOf(*runB_) : QString());
    // Passing nullptr for B asks the library for one run's figures; the row.b values and
    // differences are read only when two runs are chosen.
    for (const runs::FigureRow& row : runs::figureRows(*runA_, two ? &*runB_ : nullptr)) {
        QStringList texts = {figureLabel(row), utf8(runs::figureText(row, row.a))};
        if (two)
            texts << utf8(runs::figureText(row, row.b)) << utf8(runs::differenceText(row));
        new QTreeWidgetItem(figures_, texts);
    }
    fitColumns(figures_);
}

// The note always explains; the tree is shown only when two runs' settings were compared and it
// received at least one group.
void RunsWindow::showSettings() {
    settingsTree_->clear();
    if (!runA_) {
        settingsNote_->clear();
        settingsTree_->hide();
        return;
    }
    if (!runB_) {
        const std::string name = runs::activeProfileName(*runA_);
        settingsNote_->setText(name.empty()
                                   ? tr("The run was kept without the ESC's settings.")
                                   : tr("The run ran on profile %1. Choose a second run to see "
                                        "which settings differed.")
                                         .arg(outside(name)));
        settingsTree_->hide();
        return;
    }
    const runs::SettingsDifference d = runs::compareSettings(*runA_, *runB_);
    QString text;
    // The profile sentence is written only when either run names a profile; otherwise the note
    // starts with the explanation that follows.
    if (!d.profileA.empty() || !d.profileB.empty())
        text = tr("Run A ran on profile %1, run B on profile %2.")
                   .arg(outside(d.profileA), outside(d.profileB));
    // When the settings were not compared, the note carries the reason and the tree stays hidden.
    if (d.state != runs::SettingsDifference::State::Compared) {
        const QString why = notComparedText(*runA_, *runB_, d);
        settingsNote_->setText(text.isEmpty() ? why : text + QLatin1Char(' ') + why);
        settingsTree_->hide();
        return;
    }
    // A missing attribute table is reported in place of "the same", because unnamed rows cannot be
    // judged alike.
    if (d.withoutRowTexts) {
        text += QLatin1Char(' ') + tr("The runs carry no attribute table: rows cannot be named.");
    } else if (d.byProfile.profiles.empty() && !d.ranOn) {
        text += QLatin1Char(' ') + tr("Their settings were the same.");
    }
    if (d.byProfile.otherBytesDiffer)
        text +=
            QLatin1Char(' ') + tr("Other bytes of the blocks differ as well (profile names, the "
                                  "active profile or reserved bytes).");
    settingsNote_->setText(text);

    QFont bold = settingsTree_->font();
    bold.setBold(true);
    // Each group is a bold header spanning all columns, with one child per changed row (label, A's
    // text, B's text). A group with no rows gets a placeholder line so it is not left blank.
    const auto addGroup = [&](const QString& title, const std::vector<settings::RowChange>& rows) {
        auto* head = new QTreeWidgetItem(settingsTree_, {title});
        head->setFirstColumnSpanned(true);
        head->setFont(0, bold);
        if (rows.empty())
            new QTreeWidgetItem(head, {tr("(no row differs)")});
        for (const settings::RowChange& row : rows)
            new QTreeWidgetItem(head,
                                {outside(row.label), outside(row.oldText), outside(row.newText)});
    };
    // The comparison between the two profiles actually run on comes first, then the changes
    // profile by profile.
    if (d.ranOn)
        addGroup(tr("Between the profiles run on (%1 and %2)")
                     .arg(outside(d.profileA), outside(d.profileB)),
                 d.ranOn->rows);
    for (const settings::ProfileChanges& p : d.byProfile.profiles)
        addGroup(tr("Profile %1").arg(outside(p.name)), p.rows);
    settingsTree_->expandAll();
    fitColumns(settingsTree_);
    // When no group was added, the tree is hidden and only the note shows.
    settingsTree_->setVisible(settingsTree_->topLevelItemCount() > 0);
}

}  // namespace torvik
