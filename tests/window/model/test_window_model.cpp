/*
 * Checks the window model's two text holders. StatusOutputs cuts the status line and each log text
 * to 127 UTF-16 units without splitting a surrogate pair. StatusHistory stamps whole lines with
 * their time and keeps at most kMaxLines entries while counting every append.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "window/model/status_history.h"
#include "window/model/status_outputs.h"

namespace torvik {
namespace {

TEST(StatusOutputs, TextsAreCutToTheBuffer) {
    StatusOutputs out;
    const std::u16string longText(300, u'x');
    out.setStatusLine(longText);
    EXPECT_EQ(out.statusLine(), std::u16string(127, u'x'));
    out.setStatusLine(u"Device Offline");
    EXPECT_EQ(out.statusLine(), u"Device Offline");

    // A surrogate pair straddling the cut is dropped whole.
    std::u16string pair(126, u'a');
    // 126 units plus the two-unit pair make 128, so both halves go and 126 remain.
    pair += u"\U0001F600";
    EXPECT_EQ(StatusOutputs::Fit(pair), std::u16string(126, u'a'));

    out.appendLog(u"one");
    out.appendLog(longText);
    ASSERT_EQ(out.log().size(), 2u);
    EXPECT_EQ(out.log()[1].size(), 127u);
    out.clearLog();
    EXPECT_TRUE(out.log().empty());
}

TEST(StatusHistory, KeepsWholeLinesWithTheirTimeUpToTheLimit) {
    // 2021-03-04 12:34:56.789 UTC
    setenv("TZ", "UTC", 1);
    // tzset applies the UTC zone, so the stamps below are fixed.
    tzset();
    const StatusHistory::Time t{std::chrono::milliseconds(1614861296789)};
    StatusHistory history;
    const std::u16string longLine(300, u'y');
    history.append(t, u"USB Interface detected.");
    // 789 ms plus 250 ms carries into the next second, giving 12:34:57.039; the 300-unit line is
    // kept whole.
    history.append(t + std::chrono::milliseconds(250), longLine);
    EXPECT_EQ(history.text(),
              u"12:34:56.789  USB Interface detected.\n12:34:57.039  " + longLine + u"\n");
    // Before 1970 the milliseconds still count up from the whole second.
    EXPECT_EQ(StatusHistory::format({StatusHistory::Time{std::chrono::milliseconds(-1)}, u"x"}),
              u"23:59:59.999  x");

    for (size_t i = 0; i < StatusHistory::kMaxLines; ++i)
        history.append(t, u"poll");
    EXPECT_EQ(history.entries().size(), StatusHistory::kMaxLines);
    // Two earlier lines plus kMaxLines polls overflow the limit, so the first two entries were
    // dropped while the count still includes them.
    EXPECT_EQ(history.appended(), StatusHistory::kMaxLines + 2);
    EXPECT_EQ(history.entries().front().text, u"poll");
}

}  // namespace
}  // namespace torvik
