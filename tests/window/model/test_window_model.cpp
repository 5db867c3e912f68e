#include <gtest/gtest.h>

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
    pair += u"\U0001F600";
    EXPECT_EQ(StatusOutputs::Fit(pair), std::u16string(126, u'a'));

    out.appendLog(u"one");
    out.appendLog(longText);
    ASSERT_EQ(out.log().size(), 2u);
    EXPECT_EQ(out.log()[1].size(), 127u);
    out.clearLog();
    EXPECT_TRUE(out.log().empty());
}

}  // namespace
}  // namespace torvik
