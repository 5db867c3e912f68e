/*
 * Draws a column of charts that share one time axis, with a reading cursor, zoom by dragging or by
 * keys, and plot areas lined up across charts. setCharts builds one QChart per spec, each with its
 * own time and value axes, line series and dashed cursor line, inside a TimeChartView that passes
 * mouse and key input back to its TimeChartsView. The owner holds the state all charts share: the
 * zoom range, the cursor time and the current ticks. applyTicks sets the same range and step on
 * every time axis, and updateCursor places every cursor line and rewrites the reading label.
 * Alignment adds extra chart margins one event-loop turn after a plot area moves.
 */
#include "datalog/ui/time_charts.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace torvik {

namespace {

constexpr int kMinChartHeight = 200;  // below this Qt Charts elides the axis labels
constexpr int kChartMargin = 4;
// The time axis gets one interval per 70 pixels of plot width, kept within 4 to 12 intervals.
constexpr int kPixelsPerTick = 70;
constexpr int kValueAxisPixels = 80;
constexpr int kMinIntervals = 4;
constexpr int kMaxIntervals = 12;
// A drag shorter than this counts as a click and zooms nothing.
constexpr int kMinDragPixels = 5;
// Left and Right move the cursor by a fiftieth of the visible span, Home and End by a whole span.
constexpr int kCursorStepsPerSpan = 50;

// In the panel's locale (its decimal separator); no group separators in a reading.
QString formatted(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

// A chart view that turns the mouse into the cursor, drags into zooms and double clicks into a
// reset, for all charts of its owner.
class TimeChartView final : public QChartView {
  public:
    // Mouse tracking on both view and viewport delivers moves without a pressed button, so the
    // cursor follows the pointer; StrongFocus lets the chart take the keys handled below.
    TimeChartView(QChart* chart, TimeChartsView& owner, QWidget* parent)
        : QChartView(chart, parent), owner_(owner) {
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        setRenderHint(QPainter::Antialiasing);
        setMinimumHeight(kMinChartHeight);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleDescription(TimeChartsView::tr(
            "Left and Right move the reading cursor, + and - zoom, 0 shows the whole run."));
    }

  protected:
    // Handled keys act on the owner, so they apply to every chart; other keys go to QChartView.
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Left:
                owner_.stepCursor(-1);
                break;
            case Qt::Key_Right:
                owner_.stepCursor(1);
                break;
            case Qt::Key_Home:
                owner_.stepCursor(-kCursorStepsPerSpan);
                break;
            case Qt::Key_End:
                owner_.stepCursor(kCursorStepsPerSpan);
                break;
            case Qt::Key_Plus:
            case Qt::Key_Equal:
                owner_.zoomAroundCursor(true);
                break;
            case Qt::Key_Minus:
                owner_.zoomAroundCursor(false);
                break;
            case Qt::Key_0:
                owner_.resetZoom();
                break;
            default:
                QChartView::keyPressEvent(e);
                return;
        }
        e->accept();
    }
    // The focus shows as a frame around the chart.
    void paintEvent(QPaintEvent* e) override {
        QChartView::paintEvent(e);
        if (!hasFocus())
            return;
        // Drawn over the finished chart, inset by 1 so the 2-pixel pen stays inside the viewport.
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
    void focusInEvent(QFocusEvent* e) override {
        QChartView::focusInEvent(e);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QChartView::focusOutEvent(e);
        viewport()->update();
    }

    void mousePressEvent(QMouseEvent* e) override {
        // A drag starts only inside the plot area; dragFrom_ holds its start as a view x, and the
        // band is created once, on the viewport.
        if (e->button() == Qt::LeftButton && chart()->plotArea().contains(chartPoint(e))) {
            dragFrom_ = e->position().toPoint().x();
            if (!band_)
                band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
            updateBand(*dragFrom_);
            band_->show();
            e->accept();
            return;
        }
        QChartView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int x = e->position().toPoint().x();
        // Every move places the cursor, during a drag too.
        owner_.setCursorTime(owner_.timeAtViewX(this, x));
        if (dragFrom_)
            updateBand(x);
        QChartView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && dragFrom_) {
            const int from = *dragFrom_;
            const int to = e->position().toPoint().x();
            dragFrom_.reset();
            band_->hide();
            // zoomTo orders the two times, so a drag from right to left zooms as well; a 3-pixel
            // drag only hides the band.
            if (std::abs(to - from) >= kMinDragPixels)
                owner_.zoomTo(owner_.timeAtViewX(this, from), owner_.timeAtViewX(this, to));
            e->accept();
            return;
        }
        QChartView::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            owner_.resetZoom();
            e->accept();
            return;
        }
        QChartView::mouseDoubleClickEvent(e);
    }

  private:
    QPointF chartPoint(QMouseEvent* e) const {
        // Maps view coordinates to scene and then to chart coordinates, the ones plotArea() uses.
        return chart()->mapFromScene(mapToScene(e->position().toPoint()));
    }
    // The span dragged over, the plot area's height.
    void updateBand(int x) {
        // The band covers the plot's full height, and both its ends are clamped to the plot's left
        // and right edges.
        const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
        const QRect area = mapFromScene(plot).boundingRect();
        const int left = std::clamp(std::min(*dragFrom_, x), area.left(), area.right());
        const int right = std::clamp(std::max(*dragFrom_, x), area.left(), area.right());
        band_->setGeometry(QRect(QPoint(left, area.top()), QPoint(right, area.bottom())));
    }

    TimeChartsView& owner_;
    std::optional<int> dragFrom_;
    QRubberBand* band_ = nullptr;
};

}  // namespace

// One chart's parts; specs keeps the points its series were filled from, which cursorText reads.
// Entries match charts_ and views_ index for index.
struct TimeChartsView::ChartParts {
    QChart* chart = nullptr;
    QValueAxis* timeAxis = nullptr;
    QGraphicsLineItem* cursorLine = nullptr;
    std::vector<TimeSeriesSpec> specs;
    QString title;
    // Added to the chart's margins so that its plot area lines up with the others'.
    int extraLeft = 0;
    int extraRight = 0;
};

TimeChartsView::TimeChartsView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    cursorLabel_ = new QLabel(this);
    cursorLabel_->setTextFormat(Qt::PlainText);
    cursorLabel_->setWordWrap(true);
    cursorLabel_->setText(
        tr("Point at a chart to read every channel at that time; drag across it to zoom."));
    bar->addWidget(cursorLabel_, 1);
    resetZoom_ = new QPushButton(tr("Reset &Zoom"), this);
    resetZoom_->setEnabled(false);
    connect(resetZoom_, &QPushButton::clicked, this, [this] { resetZoom(); });
    bar->addWidget(resetZoom_, 0, Qt::AlignTop);
    layout->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The charts take the focus themselves; the area scrolls to the one that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    chartsBox_ = new QWidget(scroll);
    chartsLayout_ = new QVBoxLayout(chartsBox_);
    chartsLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(chartsBox_);
    layout->addWidget(scroll, 1);
}

TimeChartsView::~TimeChartsView() = default;

void TimeChartsView::clear() {
    for (QChartView* view : views_)
        delete view;  // owns its chart, which owns its series, axes and cursor line
    views_.clear();
    charts_.clear();
    series_.clear();
    parts_.clear();
    // Zoom and cursor are reset too, so the next charts start unzoomed with no cursor line.
    zoom_.reset();
    cursor_.reset();
    resetZoom_->setEnabled(false);
}

void TimeChartsView::setCharts(std::vector<TimeChartSpec> charts, const QString& timeTitle,
                               bool wholeTimes) {
    clear();
    wholeTimes_ = wholeTimes;
    lastTime_ = 0;
    // lastTime_ is the largest last x over all series; points are taken to rise in x, which
    // valueAt's binary search also needs.
    for (const TimeChartSpec& spec : charts)
        for (const TimeSeriesSpec& s : spec.series)
            if (!s.points.isEmpty())
                lastTime_ = std::max(lastTime_, s.points.back().x());

    for (TimeChartSpec& spec : charts) {
        auto* chart = new QChart;
        chart->setTitle(spec.title);
        // Axis labels with the panel's decimal separator.
        chart->setLocalizeNumbers(true);
        chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
        chart->legend()->setAlignment(Qt::AlignTop);
        chart->legend()->setVisible(spec.legend);
        auto* timeAxis = new QValueAxis;
        timeAxis->setTitleText(timeTitle);
        timeAxis->setTickType(QValueAxis::TicksDynamic);
        // Dynamic ticks anchored at 0 fall on whole multiples of the step that applyTicks sets.
        timeAxis->setTickAnchor(0);
        auto* valueAxis = new QValueAxis;
        valueAxis->setTitleText(spec.valueTitle);
        chart->addAxis(timeAxis, Qt::AlignBottom);
        chart->addAxis(valueAxis, Qt::AlignLeft);

        double low = 0;
        double high = 0;
        bool first = true;
        for (const TimeSeriesSpec& s : spec.series) {
            for (const QPointF& p : s.points) {
                low = first ? p.y() : std::min(low, p.y());
                high = first ? p.y() : std::max(high, p.y());
                first = false;
            }
            auto* line = new QLineSeries;
            line->setName(s.name);
            line->replace(s.points);
            chart->addSeries(line);
            if (s.pen)
                line->setPen(*s.pen);
            line->attachAxis(timeAxis);
            line->attachAxis(valueAxis);
            series_.push_back(line);
        }
        // A flat line still gets a visible range around it; no channel goes below 0 for the
        // margin's sake.
        const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, high * 0.05);
        // For values from 0 to 100 the margin is 5 and the range 0 to 105 before nice numbers; a
        // flat line at 12 gets margin 1, so 11 to 13; a chart without points gets 0 to 1.
        valueAxis->setRange(low < 0 ? low - margin : std::max(0.0, low - margin), high + margin);
        valueAxis->applyNiceNumbers();
        valueAxis->setLabelFormat(QStringLiteral("%.") + QString::number(spec.valueDecimals) +
                                  QStringLiteral("f"));

        // A child of the chart, so it shares the coordinates of plotArea(); drawn above the series
        // and hidden until the cursor is in range.
        auto* cursorLine = new QGraphicsLineItem(chart);
        cursorLine->setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
        cursorLine->setZValue(10);
        cursorLine->hide();

        auto* view = new TimeChartView(chart, *this, chartsBox_);
        view->setAccessibleName(spec.title);
        chartsLayout_->addWidget(view);
        views_.push_back(view);
        charts_.push_back(chart);
        parts_.push_back({chart, timeAxis, cursorLine, std::move(spec.series), spec.title, 0, 0});
        // A moved plot area needs a new alignment and a cursor line placed afresh.
        connect(chart, &QChart::plotAreaChanged, this, [this] {
            scheduleAlign();
            updateCursor();
        });
    }
    // Called once all charts exist, so every time axis gets the same range and step.
    applyTicks();
    updateCursor();
    scheduleAlign();
}

// Example: 960 pixels give (960 - 80) / 70 = 12 intervals, 500 give 6, and 300 give 3, which is
// raised to the minimum of 4.
int TimeChartsView::maxIntervals() const {
    // The plot areas span the width but for the value axis; the charts' own widths lag behind
    // during a resize.
    return std::clamp((width() - kValueAxisPixels) / kPixelsPerTick, kMinIntervals, kMaxIntervals);
}

// Unzoomed, the axes run from 0 to the first round tick at or after lastTime_; zoomed, they cover
// the zoom range as it is. Every time axis gets the same range, step and label format, whose
// decimals come from the step, so a step of 0.5 prints "%.1f". The cursor is redrawn because the
// range it maps into has changed.
void TimeChartsView::applyTicks() {
    ticks_ = zoom_
                 ? datalog::ZoomTimeTicks(zoom_->first, zoom_->second, maxIntervals(), wholeTimes_)
                 : datalog::FullTimeTicks(lastTime_, maxIntervals(), wholeTimes_);
    const QString format =
        QStringLiteral("%.") + QString::number(ticks_.decimals) + QStringLiteral("f");
    for (const ChartParts& p : parts_) {
        p.timeAxis->setRange(ticks_.from, ticks_.to);
        p.timeAxis->setTickInterval(ticks_.step);
        p.timeAxis->setLabelFormat(format);
    }
    resetZoom_->setEnabled(zoom_.has_value());
    updateCursor();
}

// The range is not clamped to the run here; ZoomTimeTicks only widens a range narrower than 0.001.
void TimeChartsView::zoomTo(double from, double to) {
    if (parts_.empty())
        return;
    if (to < from)
        std::swap(from, to);
    zoom_ = {from, to};
    applyTicks();
}

void TimeChartsView::resetZoom() {
    zoom_.reset();
    applyTicks();
}

// A cursor outside the visible range, or no cursor, starts from the edge the step moves away from.
// Example: a range of 0 to 10 gives a step of 0.2; without a cursor, Right lands on 0 and Left on
// 9.8, and Home from 3 is clamped to 0.
void TimeChartsView::stepCursor(int steps) {
    if (parts_.empty() || ticks_.to <= ticks_.from)
        return;
    const double step = (ticks_.to - ticks_.from) / kCursorStepsPerSpan;
    const double from = cursor_ && *cursor_ >= ticks_.from && *cursor_ <= ticks_.to
                            ? *cursor_
                            : (steps < 0 ? ticks_.to : ticks_.from - step);
    setCursorTime(std::clamp(from + steps * step, ticks_.from, ticks_.to));
}

// Halves or doubles the visible span around the cursor (clamped into view), or around the middle
// without one; zooming out to the run's length or more resets the zoom. Example: a run of 100 s,
// view 0 to 20, cursor at 5: zooming in gives 0 to 10; zooming out wants 40, from = clamp(-15, 0,
// 60) = 0, so 0 to 40.
void TimeChartsView::zoomAroundCursor(bool in) {
    if (parts_.empty() || ticks_.to <= ticks_.from)
        return;
    const double span = ticks_.to - ticks_.from;
    const double centre =
        cursor_ ? std::clamp(*cursor_, ticks_.from, ticks_.to) : (ticks_.from + ticks_.to) / 2;
    const double wanted = in ? span / 2 : span * 2;
    if (!in && wanted >= lastTime_) {
        resetZoom();
        return;
    }
    const double from = std::clamp(centre - wanted / 2, 0.0, std::max(0.0, lastTime_ - wanted));
    zoomTo(from, from + wanted);
}

// The x is mapped into chart coordinates and taken as a fraction of the plot width, clamped to
// 0..1. Example: plot left 50 and width 400, so x 250 gives 0.5, which is 5 on a 0 to 10 axis.
double TimeChartsView::timeAtViewX(const QChartView* view, int x) const {
    const QRectF plot = view->chart()->plotArea();
    const QPointF at = view->chart()->mapFromScene(view->mapToScene(QPoint(x, 0)));
    if (plot.width() <= 0)
        return ticks_.from;
    const double fraction = std::clamp((at.x() - plot.left()) / plot.width(), 0.0, 1.0);
    return ticks_.from + fraction * (ticks_.to - ticks_.from);
}

void TimeChartsView::setCursorTime(double time) {
    cursor_ = time;
    updateCursor();
}

std::optional<double> TimeChartsView::valueAt(const QList<QPointF>& points, double time) {
    if (points.isEmpty() || time < points.front().x())
        return std::nullopt;
    // The last point stands for one sample interval, as every other does.
    const double spacing = points.size() > 1 ? (points.back().x() - points.front().x()) /
                                                   static_cast<double>(points.size() - 1)
                                             : 0;
    if (time > points.back().x() && time >= points.back().x() + spacing)
        return std::nullopt;
    // The last point at or before `time`.
    const auto it = std::upper_bound(points.begin(), points.end(), time,
                                     [](double t, const QPointF& p) { return t < p.x(); });
    return std::prev(it)->y();
}

QString TimeChartsView::cursorText() const {
    if (!cursor_)
        return {};
    // A record axis shows the record under the cursor, its time rounded down; a time axis shows
    // seconds with two decimals.
    QString text = wholeTimes_ ? tr("record %1").arg(formatted(std::floor(*cursor_), 0))
                               : tr("%1 s").arg(formatted(*cursor_, 2));
    for (const ChartParts& p : parts_) {
        QStringList values;
        for (const TimeSeriesSpec& s : p.specs) {
            const auto value = valueAt(s.points, *cursor_);
            QString shown = value ? formatted(*value, s.decimals) : QStringLiteral("-");
            if (value && !s.unit.isEmpty())
                shown += QLatin1Char(' ') + s.unit;
            // A chart of one series named like the chart needs no second name.
            const bool named = p.specs.size() > 1 || s.name.compare(p.title, Qt::CaseInsensitive);
            values.append(named ? s.name + QLatin1Char(' ') + shown : shown);
        }
        // Charts are separated by three spaces, each as "title: reading, reading".
        text += QStringLiteral("   ") + tr("%1: %2").arg(p.title, values.join(tr(", ")));
    }
    return text;
}

void TimeChartsView::updateCursor() {
    for (const ChartParts& p : parts_) {
        QChart* chart = p.chart;
        // The line shows only while the cursor lies in the visible range, placed by mapping that
        // range linearly onto the plot width.
        const bool inside =
            cursor_ && *cursor_ >= ticks_.from && *cursor_ <= ticks_.to && ticks_.to > ticks_.from;
        if (!inside) {
            p.cursorLine->hide();
            continue;
        }
        const QRectF plot = chart->plotArea();
        const double x =
            plot.left() + (*cursor_ - ticks_.from) / (ticks_.to - ticks_.from) * plot.width();
        p.cursorLine->setLine(x, plot.top(), x, plot.bottom());
        p.cursorLine->show();
    }
    // Until the cursor is first set, the label keeps its hint.
    if (cursor_)
        cursorLabel_->setText(cursorText());
}

void TimeChartsView::scheduleAlign() {
    // Many plotAreaChanged signals in one pass coalesce into a single alignment on the next
    // event-loop turn; with this as context, the call is dropped if the view is gone.
    if (alignScheduled_)
        return;
    alignScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        alignScheduled_ = false;
        alignPlotAreas();
    });
}

// Natural edges are the plot edges less the current extra margins, and each chart gets enough
// extra to reach the innermost left and right. Example: natural lefts of 60 and 75 give the first
// chart an extraLeft of 15. A realignment that changes no extras sets no margins, so it triggers
// no further one.
void TimeChartsView::alignPlotAreas() {
    if (charts_.size() < 2)
        return;
    aligning_ = true;
    // Where each plot area would lie without the extra margins; all line up with the one
    // that lies furthest in on either side.
    std::vector<double> lefts;
    std::vector<double> rights;
    for (size_t i = 0; i < charts_.size(); ++i) {
        const QRectF plot = charts_[i]->plotArea();
        lefts.push_back(plot.left() - parts_[i].extraLeft);
        rights.push_back(plot.right() + parts_[i].extraRight);
    }
    const double left = *std::max_element(lefts.begin(), lefts.end());
    const double right = *std::min_element(rights.begin(), rights.end());
    for (size_t i = 0; i < charts_.size(); ++i) {
        ChartParts& p = parts_[i];
        const int extraLeft = int(std::lround(std::max(0.0, left - lefts[i])));
        const int extraRight = int(std::lround(std::max(0.0, rights[i] - right)));
        if (extraLeft == p.extraLeft && extraRight == p.extraRight)
            continue;
        p.extraLeft = extraLeft;
        p.extraRight = extraRight;
        charts_[i]->setMargins(QMargins(kChartMargin + extraLeft, kChartMargin,
                                        kChartMargin + extraRight, kChartMargin));
    }
    aligning_ = false;
}

// The interval count depends on the width, so the ticks are worked out again.
void TimeChartsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!parts_.empty())
        applyTicks();
}

}  // namespace torvik
