#include "datalog/model/time_axis.h"

#include <algorithm>
#include <cmath>

namespace torvik::datalog {

namespace {

// Below this a zoomed range is widened: the charts cannot show less.
constexpr double kMinSpan = 1e-3;

int decimalsOf(double step) {
    if (step >= 1)
        return 0;
    // 0.5 -> 1, 0.2 -> 1, 0.05 -> 2; the small offset absorbs the binary error of log10.
    return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

}  // namespace

double RoundStep(double span, int maxIntervals, double minStep) {
    if (!(span > 0) || !std::isfinite(span))
        return std::max(1.0, minStep);
    const double raw = span / std::max(1, maxIntervals);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    for (const double m : {1.0, 2.0, 5.0}) {
        // A hair of tolerance, so that a span of exactly n steps keeps that step.
        if (m * power >= raw * (1 - 1e-9)) {
            step = m * power;
            break;
        }
    }
    return std::max(step, minStep);
}

TimeTicks FullTimeTicks(double lastTime, int maxIntervals, bool wholeNumbers) {
    const double last = std::max(lastTime, wholeNumbers ? 1.0 : kMinSpan);
    TimeTicks t;
    t.step = RoundStep(last, maxIntervals, wholeNumbers ? 1 : 0);
    t.from = 0;
    t.to = std::ceil(last / t.step - 1e-9) * t.step;
    t.decimals = decimalsOf(t.step);
    return t;
}

TimeTicks ZoomTimeTicks(double from, double to, int maxIntervals, bool wholeNumbers) {
    if (to < from)
        std::swap(from, to);
    if (to - from < kMinSpan)
        to = from + kMinSpan;
    TimeTicks t;
    t.from = from;
    t.to = to;
    t.step = RoundStep(to - from, maxIntervals, wholeNumbers ? 1 : 0);
    t.decimals = decimalsOf(t.step);
    return t;
}

}  // namespace torvik::datalog
