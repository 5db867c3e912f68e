#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "datalog/model/blackbox_runs.h"

class QChart;
class QLineSeries;
class QVBoxLayout;

namespace torvik {

class TimeChartsView;

// A channel's name as the panel shows it ("battery voltage", "motor temperature 2"), in the
// panel's language; `occurrence` counts the channels of its type, the first unnumbered.
[[nodiscard]] QString channelDisplayName(uint8_t type, int occurrence = 1);

// A window with the latest run of a BlackBox log over time: one chart per unit (volts, rpm,
// degrees Celsius, raw values), one line per channel of the head, on a time axis in seconds
// (in records when the head gives no sample rate), with zoom and a reading cursor.
class BlackBoxGraph final : public QWidget {
    Q_OBJECT
  public:
    explicit BlackBoxGraph(QWidget* parent = nullptr);

    // Draws the latest run of `log`; without one the window holds no chart.
    void setLog(const datalog::BlackBoxLog& log);

    // One line per drawn channel, chart by chart, in head order within a chart.
    [[nodiscard]] const std::vector<QLineSeries*>& series() const;
    [[nodiscard]] const std::vector<QChart*>& charts() const;
    [[nodiscard]] TimeChartsView* chartsView() const { return view_; }

  private:
    QVBoxLayout* layout_ = nullptr;
    TimeChartsView* view_ = nullptr;
    QWidget* emptyNote_ = nullptr;
};

}  // namespace torvik
