// Round tick values for the graph's time axes.
#include <gtest/gtest.h>

#include "datalog/model/time_axis.h"

namespace torvik::datalog {
namespace {

TEST(TimeAxis, WholeRunsEndOnARoundTick) {
    struct Case {
        double last;
        int maxIntervals;
        bool whole;
        TimeTicks expected;
    };
    for (const Case& c : {
             // 15.9 s of records: 0, 2, 4 ... 16 rather than 0, 4.0, 8.0, 11.9, 15.9.
             Case{15.9, 10, false, {0, 16, 2, 0}},
             Case{12.4, 10, false, {0, 14, 2, 0}},
             Case{10.0, 10, false, {0, 10, 1, 0}},
             Case{10.0, 5, false, {0, 10, 2, 0}},
             Case{0.7, 10, false, {0, 0.7, 0.1, 1}},
             Case{0.0, 10, false, {0, 0.001, 0.0001, 4}},
             Case{125.3, 8, false, {0, 140, 20, 0}},
             Case{3600, 10, false, {0, 4000, 500, 0}},
             // An axis of records never ticks between two records.
             Case{4, 10, true, {0, 4, 1, 0}},
             Case{0, 10, true, {0, 1, 1, 0}},
             Case{1234, 10, true, {0, 1400, 200, 0}},
         }) {
        const TimeTicks t = FullTimeTicks(c.last, c.maxIntervals, c.whole);
        EXPECT_DOUBLE_EQ(t.from, c.expected.from) << c.last;
        EXPECT_NEAR(t.to, c.expected.to, 1e-9) << c.last;
        EXPECT_NEAR(t.step, c.expected.step, 1e-12) << c.last;
        EXPECT_EQ(t.decimals, c.expected.decimals) << c.last;
    }
}

TEST(TimeAxis, ZoomKeepsTheChosenRangeWithRoundSteps) {
    const TimeTicks t = ZoomTimeTicks(8.91, 3.27, 10, false);
    EXPECT_DOUBLE_EQ(t.from, 3.27);
    EXPECT_DOUBLE_EQ(t.to, 8.91);
    EXPECT_DOUBLE_EQ(t.step, 1);
    const TimeTicks fine = ZoomTimeTicks(1.0, 1.3, 10, false);
    EXPECT_NEAR(fine.step, 0.05, 1e-12);
    EXPECT_EQ(fine.decimals, 2);
    EXPECT_DOUBLE_EQ(ZoomTimeTicks(5, 6, 10, true).step, 1);
    // A zero-wide drag still gives a range the charts can show.
    const TimeTicks point = ZoomTimeTicks(2, 2, 10, false);
    EXPECT_GT(point.to, point.from);
}

}  // namespace
}  // namespace torvik::datalog
