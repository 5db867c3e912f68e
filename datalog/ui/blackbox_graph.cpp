/*
 * Shows the latest run of a BlackBox log as charts over time. setLog sorts the layout's channels
 * that have data into at most four unit groups, in a fixed order. It turns each channel into a
 * line of (time, value) points, one per record of the run, and hands the charts to TimeChartsView,
 * which draws them and handles cursor and zoom. Without a latest run the view is cleared and
 * hidden and a note shows instead. channelDisplayName gives the translated line names and numbers
 * repeated types.
 */
#include "datalog/ui/blackbox_graph.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "datalog/ui/time_charts.h"

namespace torvik {

namespace {

// Pixel sizes: the starting width, the height allowed per chart when setLog resizes the window,
// and the cap on that height.
constexpr int kWidth = 960;
constexpr int kChartHeight = 240;
constexpr int kMaxHeight = 960;

// The channels drawn in one chart: those of one unit, or those without a unit.
struct ChartGroup {
    std::string unit;
    std::vector<const datalog::Channel*> channels;
};

QString chartTitle(const std::string& unit) {
    if (unit == "V")
        return BlackBoxGraph::tr("Battery voltage");
    if (unit == "rpm")
        return BlackBoxGraph::tr("Motor speed");
    if (unit == "\u00B0C")
        return BlackBoxGraph::tr("Temperatures");
    return BlackBoxGraph::tr("Other channels");
}

QString axisTitle(const std::string& unit) {
    return unit.empty() ? BlackBoxGraph::tr("raw value") : QString::fromStdString(unit);
}

}  // namespace

// A name from PresentChannel that matches an entry is shown translated; any other name shows as
// "type N". An occurrence of 2 or more is appended, so the second motor temperature channel reads
// "motor temperature 2".
QString channelDisplayName(uint8_t type, int occurrence) {
    // The names of datalog::PresentChannel, for translation.
    static const char* const kNames[] = {
        QT_TRANSLATE_NOOP("torvik::BlackBoxGraph", "status"),
        QT_TRANSLATE_NOOP("torvik::BlackBoxGraph", "battery voltage"),
        QT_TRANSLATE_NOOP("torvik::BlackBoxGraph", "motor speed"),
        QT_TRANSLATE_NOOP("torvik::BlackBoxGraph", "ESC temperature"),
        QT_TRANSLATE_NOOP("torvik::BlackBoxGraph", "motor temperature"),
        QT_TRANSLATE_NOOP("torvik::BlackBoxGraph", "MOSFET temperature"),
    };
    const std::string name = datalog::PresentChannel(type).name;
    QString shown = BlackBoxGraph::tr("type %1").arg(type);
    for (const char* known : kNames)
        if (name == known)
            shown = BlackBoxGraph::tr(known);
    if (occurrence > 1)
        shown += QStringLiteral(" %1").arg(occurrence);
    return shown;
}

// Qt::Window makes the graph its own top-level window although it has a parent; it starts with
// room for two charts.
BlackBoxGraph::BlackBoxGraph(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(tr("DataLog Graph"));
    layout_ = new QVBoxLayout(this);
    view_ = new TimeChartsView(this);
    layout_->addWidget(view_, 1);
    emptyNote_ = new QLabel(tr("The log holds no run after its last start."), this);
    emptyNote_->hide();
    layout_->addWidget(emptyNote_);
    resize(kWidth, kChartHeight * 2);
}

const std::vector<QLineSeries*>& BlackBoxGraph::series() const {
    return view_->series();
}

const std::vector<QChart*>& BlackBoxGraph::charts() const {
    return view_->charts();
}

void BlackBoxGraph::setLog(const datalog::BlackBoxLog& log) {
    const datalog::BlackBoxRun* run = log.latestRun();
    if (!run) {
        view_->clear();
        view_->hide();
        emptyNote_->show();
        return;
    }
    emptyNote_->hide();
    view_->show();

    // Fixed chart order, whatever the head's order: volts, rpm, temperatures, raw values.
    std::vector<ChartGroup> groups = {{"V", {}}, {"rpm", {}}, {"\u00B0C", {}}, {"", {}}};
    for (const datalog::Channel& c : log.layout().channels) {
        if (c.width == 0)
            continue;
        const std::string unit = datalog::PresentChannel(c.type).unit;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const ChartGroup& g) { return g.unit == unit; });
        if (it == groups.end())
            it = groups.end() - 1;  // a unit without a chart of its own
        it->channels.push_back(&c);
    }
    // Units with no channels drop out, so no empty chart is drawn; the raw-value group also takes
    // any unit other than the first three.
    std::erase_if(groups, [](const ChartGroup& g) { return g.channels.empty(); });

    const size_t count = run->records.size();
    const bool records = log.layout().sampleRate == 0;
    // A type listed more than once gets a number from its second line on, as in the CSV.
    std::map<uint8_t, int> seen;
    std::vector<TimeChartSpec> specs;
    for (const ChartGroup& group : groups) {
        TimeChartSpec chart;
        chart.title = chartTitle(group.unit);
        chart.valueTitle = axisTitle(group.unit);
        for (const datalog::Channel* c : group.channels) {
            const datalog::ChannelPresentation p = datalog::PresentChannel(c->type);
            TimeSeriesSpec line;
            // The counter is shared by all charts and incremented before use, so the first channel
            // of a type gets 1 and stays unnumbered.
            line.name = channelDisplayName(c->type, ++seen[c->type]);
            line.unit = QString::fromStdString(p.unit);
            line.decimals = p.decimals;
            line.points.reserve(static_cast<qsizetype>(count));
            for (size_t i = 0; i < count; ++i)
                line.points.append(QPointF(log.recordTime(i),
                                           datalog::ChannelValue(*c, log.record(run->records[i]))));
            // The value axis shows as many decimals as the most precise line of the chart needs.
            chart.valueDecimals = std::max(chart.valueDecimals, p.decimals);
            chart.series.push_back(std::move(line));
        }
        specs.push_back(std::move(chart));
    }
    const int charts = static_cast<int>(specs.size());
    view_->setCharts(std::move(specs), records ? tr("record") : tr("time [s]"), records);
    // Only the height follows the chart count: 240 per chart plus the cursor label, capped at 960,
    // so four charts (960 plus the label) get exactly 960.
    resize(width(),
           std::min(kMaxHeight, kChartHeight * charts + view_->cursorLabel()->sizeHint().height()));
}

}  // namespace torvik
