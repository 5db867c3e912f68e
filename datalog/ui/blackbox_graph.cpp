#include "datalog/ui/blackbox_graph.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace torvik {

namespace {

constexpr int kWidth = 960;
constexpr int kChartHeight = 240;
constexpr int kMinChartHeight = 200;  // below this Qt Charts elides the axis labels
constexpr int kMaxHeight = 960;

// The channels drawn in one chart: those of one unit, or those without a unit.
struct ChartGroup {
    std::string unit;
    std::vector<const datalog::Channel*> channels;
};

QString chartTitle(const std::string& unit) {
    if (unit == "V")
        return QStringLiteral("Battery voltage");
    if (unit == "rpm")
        return QStringLiteral("Motor speed");
    if (unit == "\u00B0C")
        return QStringLiteral("Temperatures");
    return QStringLiteral("Other channels");
}

QString axisTitle(const std::string& unit) {
    return unit.empty() ? QStringLiteral("raw value") : QString::fromStdString(unit);
}

}  // namespace

BlackBoxGraph::BlackBoxGraph(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("DataLog Graph"));
    layout_ = new QVBoxLayout(this);
    resize(kWidth, kChartHeight * 2);
}

void BlackBoxGraph::clear() {
    for (QChartView* view : views_)
        delete view;  // owns its chart, which owns its series and axes
    views_.clear();
    charts_.clear();
    series_.clear();
    delete emptyNote_;
    emptyNote_ = nullptr;
}

void BlackBoxGraph::setLog(const datalog::BlackBoxLog& log) {
    clear();
    const datalog::BlackBoxRun* run = log.latestRun();
    if (!run) {
        emptyNote_ = new QLabel(QStringLiteral("The log holds no run after its last start."), this);
        layout_->addWidget(emptyNote_);
        return;
    }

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
    std::erase_if(groups, [](const ChartGroup& g) { return g.channels.empty(); });

    const size_t count = run->records.size();
    const double lastTime = log.recordTime(count - 1);
    const QString timeTitle =
        log.layout().sampleRate == 0 ? QStringLiteral("record") : QStringLiteral("time [s]");
    // A type listed more than once gets a number from its second line on, as in the CSV.
    std::map<uint8_t, int> seen;
    for (const ChartGroup& group : groups) {
        auto* chart = new QChart;
        chart->setTitle(chartTitle(group.unit));
        chart->setMargins(QMargins(4, 4, 4, 4));
        chart->legend()->setAlignment(Qt::AlignRight);
        auto* timeAxis = new QValueAxis;
        timeAxis->setTitleText(timeTitle);
        timeAxis->setLabelFormat(log.layout().sampleRate == 0 ? QStringLiteral("%.0f")
                                                              : QStringLiteral("%.1f"));
        timeAxis->setRange(0, std::max(lastTime, 1.0));
        auto* valueAxis = new QValueAxis;
        valueAxis->setTitleText(axisTitle(group.unit));
        int decimals = 0;
        chart->addAxis(timeAxis, Qt::AlignBottom);
        chart->addAxis(valueAxis, Qt::AlignLeft);

        double low = 0;
        double high = 0;
        bool first = true;
        for (const datalog::Channel* c : group.channels) {
            QList<QPointF> points;
            points.reserve(static_cast<qsizetype>(count));
            for (size_t i = 0; i < count; ++i) {
                const double value = datalog::ChannelValue(*c, log.record(run->records[i]));
                points.append(QPointF(log.recordTime(i), value));
                low = first ? value : std::min(low, value);
                high = first ? value : std::max(high, value);
                first = false;
            }
            decimals = std::max(decimals, datalog::PresentChannel(c->type).decimals);
            auto* line = new QLineSeries;
            QString name = QString::fromStdString(datalog::PresentChannel(c->type).name);
            if (const int n = ++seen[c->type]; n > 1)
                name += QStringLiteral(" %1").arg(n);
            line->setName(name);
            line->replace(points);
            chart->addSeries(line);
            line->attachAxis(timeAxis);
            line->attachAxis(valueAxis);
            series_.push_back(line);
        }
        // A flat line still gets a visible range around it.
        const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, high * 0.05);
        // No channel has negative values: the axis does not go below 0 for the margin's sake.
        valueAxis->setRange(low < 0 ? low - margin : std::max(0.0, low - margin), high + margin);
        valueAxis->applyNiceNumbers();
        valueAxis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) +
                                  QStringLiteral("f"));

        auto* view = new QChartView(chart, this);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(kMinChartHeight);
        layout_->addWidget(view);
        views_.push_back(view);
        charts_.push_back(chart);
    }
    resize(width(), std::min(kMaxHeight, kChartHeight * static_cast<int>(groups.size())));
}

}  // namespace torvik
