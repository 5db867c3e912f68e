#pragma once

// Round tick values for a time axis: steps of 1, 2 or 5 times a power of ten, so that charts
// read 0, 2, 4 ... s rather than 0, 4.0, 8.0, 11.9.

namespace torvik::datalog {

struct TimeTicks {
    double from = 0;  // the axis range
    double to = 1;
    double step = 1;   // between ticks, which lie on whole multiples of it
    int decimals = 0;  // enough to print every tick exactly
    bool operator==(const TimeTicks&) const = default;
};

// The smallest round step that divides `span` into at most `maxIntervals` parts; no smaller
// than `minStep` (1 for an axis that counts records).
[[nodiscard]] double RoundStep(double span, int maxIntervals, double minStep = 0);

// Ticks for the whole of a run: from 0 to the first tick at or after `lastTime`.
[[nodiscard]] TimeTicks FullTimeTicks(double lastTime, int maxIntervals, bool wholeNumbers);

// Ticks for a part of a run chosen by zooming: the range is kept as it is, the ticks fall on
// round values inside it.
[[nodiscard]] TimeTicks ZoomTimeTicks(double from, double to, int maxIntervals, bool wholeNumbers);

}  // namespace torvik::datalog
