#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "datalog/model/time_axis.h"

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;
class QVBoxLayout;

namespace torvik {

struct TimeSeriesSpec {
    QString name;  // in the legend and the cursor's reading
    QString unit;  // after a value in the reading; empty for raw values
    int decimals = 0;
    QList<QPointF> points;  // x in seconds (or records), ascending
    std::optional<QPen> pen;
};

struct TimeChartSpec {
    QString title;
    QString valueTitle;
    int valueDecimals = 0;
    std::vector<TimeSeriesSpec> series;
    bool legend = true;  // off where the window explains the lines itself
};

// Charts stacked over one time axis. Their plot areas line up and their time ticks fall on round
// values; dragging across a chart zooms every chart to that span (Reset Zoom, or a double click,
// shows the whole again); the mouse sets a cursor that reads every series at one time. From the
// keyboard, a chart with the focus moves the cursor with Left and Right (Home, End), zooms with +
// and -, and shows the whole run again with 0.
class TimeChartsView final : public QWidget {
    Q_OBJECT
  public:
    explicit TimeChartsView(QWidget* parent = nullptr);
    ~TimeChartsView() override;

    // Replaces the charts. `wholeTimes`: the axis counts records, so ticks fall on whole numbers.
    void setCharts(std::vector<TimeChartSpec> charts, const QString& timeTitle, bool wholeTimes);
    void clear();

    void zoomTo(double from, double to);
    void resetZoom();
    [[nodiscard]] bool zoomed() const { return zoom_.has_value(); }
    // The time axes' range and tick step, the same on every chart.
    [[nodiscard]] datalog::TimeTicks timeTicks() const { return ticks_; }

    void setCursorTime(double time);
    // The keyboard's way through the charts: the cursor moves by a fiftieth of the span shown
    // (within it), and the span halves or doubles around the cursor.
    void stepCursor(int steps);
    void zoomAroundCursor(bool in);
    [[nodiscard]] std::optional<double> cursorTime() const { return cursor_; }
    // What the cursor reads: its time, then per chart each series' value there.
    [[nodiscard]] QString cursorText() const;
    // A series' value at `time`: that of its last point at or before it; none before its first
    // point or more than one sample interval after its last.
    [[nodiscard]] static std::optional<double> valueAt(const QList<QPointF>& points, double time);

    [[nodiscard]] const std::vector<QChart*>& charts() const { return charts_; }
    [[nodiscard]] const std::vector<QLineSeries*>& series() const { return series_; }
    [[nodiscard]] const std::vector<QChartView*>& views() const { return views_; }
    [[nodiscard]] QPushButton* resetZoomButton() const { return resetZoom_; }
    [[nodiscard]] QLabel* cursorLabel() const { return cursorLabel_; }
    // Time at a point of a chart view's viewport (clamped to the plot area).
    [[nodiscard]] double timeAtViewX(const QChartView* view, int x) const;

    // Lines the plot areas up now (it also runs by itself after every layout change).
    void alignPlotAreas();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct ChartParts;
    void applyTicks();
    void updateCursor();
    void scheduleAlign();
    [[nodiscard]] int maxIntervals() const;

    QLabel* cursorLabel_ = nullptr;
    QPushButton* resetZoom_ = nullptr;
    QWidget* chartsBox_ = nullptr;
    QVBoxLayout* chartsLayout_ = nullptr;
    std::vector<QChartView*> views_;
    std::vector<QChart*> charts_;
    std::vector<QLineSeries*> series_;
    std::vector<ChartParts> parts_;
    bool wholeTimes_ = false;
    double lastTime_ = 0;
    std::optional<std::pair<double, double>> zoom_;
    datalog::TimeTicks ticks_;
    std::optional<double> cursor_;
    bool alignScheduled_ = false;
    bool aligning_ = false;
};

}  // namespace torvik
