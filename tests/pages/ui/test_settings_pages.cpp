// The settings page widgets over the settings model: default pages, placement, hiding, sliders.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "demo/table_encoder.h"
#include "pages/model/settings_model.h"
#include "pages/ui/settings_pages.h"

namespace torvik::test {
namespace {

using demo::RowDesc;
using demo::RowKind;

// Ten rows and no page table: "Mode" (Off/On) and nine percentages P1..P9. Mode = On hides P3.
struct TenRows {
    // The fixture builds both tables with the demo encoders and feeds them to the model before
    // building pages and controls. Each encoding is checked with EXPECT rather than ASSERT, so a
    // bad table reports its error text and construction still finishes.
    TenRows() {
        demo::AttribTableDesc attrib;
        attrib.firstByte = 3;
        attrib.texts = {"Disable", "",  " Sec",     "Hz",    "00 RPM", "%",
                        "0%",      "V", "\xC2\xB0", " Pole", "Off",    "On"};
        attrib.rows.push_back(
            RowDesc{0, "Mode", RowKind::Choice, 0, 0, demo::UnitNone, 10, 1, {"Off", "On"}});
        for (uint8_t k = 1; k < 10; ++k)
            attrib.rows.push_back(RowDesc{
                k, "P" + std::to_string(k), RowKind::Direct, 0, 1, demo::UnitPercent, 0, 100, {}});
        // Row 0 at value 1 hides row 3. Later, ApplyValue(0, 1) turns Mode on and so hides P3.
        attrib.conditions.push_back({0, 1, {3}});
        const auto table = demo::encodeAttribTable(attrib, 512);
        EXPECT_TRUE(table.ok()) << table.error;

        demo::ParamBlockDesc params;
        params.header = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Row k starts at 10 * k, so P2 shows 20, and its slider sits at 20 in the slider test.
        params.profiles.push_back({"", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}});
        const auto block = demo::encodeParamBlock(params, 256);
        EXPECT_TRUE(block.ok()) << block.error;

        tabs.resize(546, 280);
        model.ParamBlockArrived(std::span<const uint8_t>(block.bytes));
        model.AttribTableArrived(std::span<const uint8_t>(table.bytes));
        pages.BuildPages(model);
        pages.CreateControls(model);
        (void)model.RefreshPages();
        refreshAll();
    }
    // Passes every row index to UpdateRows at scale 1.0, then lays out the current page and keeps
    // its size for the tests to compare.
    void refreshAll() {
        std::vector<size_t> all(model.rows().size());
        for (size_t r = 0; r < all.size(); ++r)
            all[r] = r;
        pages.UpdateRows(model, all, 1.0f);
        size = pages.LayoutPage(model, 1.0f);
    }
    // Names and y of the shown rows, top to bottom.
    std::vector<std::pair<std::string, int>> shown() const {
        std::vector<std::pair<std::string, int>> rows;
        for (size_t r = 0; r < pages.rowCount(); ++r) {
            const ParamControl& row = pages.row(r);
            if (!row.label->isHidden())
                rows.emplace_back(row.label->text().toStdString(), row.label->y());
        }
        // Sorting by y gives the on-screen order whatever order the rows are stored in.
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        return rows;
    }

    SettingsModel model;
    TabControl tabs;
    // Members are initialised in declaration order, so tabs and dialog exist before pages takes
    // references to them.
    CTabDialog* dialog = new CTabDialog(&tabs);
    SettingsPages pages{tabs, *dialog};
    QSize size;
};

// Ten rows with no page table give nine rows on Page 1 and the last row on Page 2. Rows are 28
// apart from y 15, so P8 (index 8) sits at 15 + 8 * 28 = 239.
TEST(SettingsPages, WithoutAPageTableNineRowsMakeAPage) {
    TenRows f;
    const QTabBar& bar = f.tabs.tabBar();
    ASSERT_EQ(bar.count(), 2);
    EXPECT_EQ(bar.tabText(0).toStdString(), "Page 1");
    EXPECT_EQ(bar.tabText(1).toStdString(), "Page 2");
    EXPECT_EQ(f.size, QSize(590, 500));

    const auto first = f.shown();
    ASSERT_EQ(first.size(), 9u);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].second, 15 + 28 * int(i));
    EXPECT_EQ(first[0].first, "Mode");
    EXPECT_EQ(first[8].first, "P8");

    // Another tab hides every row of the previous page.
    f.tabs.tabBar().setCurrentIndex(1);
    // The layout follows the current tab, so after the switch P9 is alone and moves up to the top
    // slot at y 15.
    f.size = f.pages.LayoutPage(f.model, 1.0f);
    EXPECT_EQ(f.shown(), (std::vector<std::pair<std::string, int>>{{"P9", 15}}));
}

// Row names and value texts come from the ESC: never read as markup.
TEST(SettingsPages, RowTextsArePlainText) {
    TenRows f;
    ASSERT_GT(f.pages.rowCount(), 0u);
    for (size_t r = 0; r < f.pages.rowCount(); ++r) {
        EXPECT_EQ(f.pages.row(r).label->textFormat(), Qt::PlainText);
        EXPECT_EQ(f.pages.row(r).valueText->textFormat(), Qt::PlainText);
    }
}

TEST(SettingsPages, AHiddenRowLetsTheRowsBelowMoveUp) {
    TenRows f;
    const auto yOf = [&f](const std::string& name) {
        for (const auto& [n, y] : f.shown())
            if (n == name)
                return y;
        return -1;
    };
    // P4 is the fifth row, so it starts at 15 + 4 * 28 = 127. Hiding P3 should move it up one slot
    // to 99.
    ASSERT_EQ(yOf("P4"), 15 + 4 * 28);
    const RowChanges hide = f.model.ApplyValue(0, 1);
    ASSERT_TRUE(hide.layoutNeeded);
    f.refreshAll();
    EXPECT_EQ(yOf("P3"), -1);
    EXPECT_EQ(yOf("P4"), 15 + 3 * 28);
    // Row index 3 is P3 (Mode is index 0). Its slider and value text are hidden along with the
    // label.
    EXPECT_TRUE(f.pages.row(3).slider->isHidden());
    EXPECT_TRUE(f.pages.row(3).valueText->isHidden());

    (void)f.model.ApplyValue(0, 0);
    f.refreshAll();
    EXPECT_EQ(yOf("P3"), 15 + 3 * 28);
    EXPECT_EQ(yOf("P4"), 15 + 4 * 28);
}

TEST(SettingsPages, SlidersReportEveryPositionButNotTheirRefresh) {
    TenRows f;
    QSignalSpy scrolls(f.dialog, &CTabDialog::horizontalScroll);
    const ParamControl& p2 = f.pages.row(2);
    EXPECT_EQ(p2.slider->value(), 20);
    EXPECT_EQ(p2.valueText->text().toStdString(), "20%");
    EXPECT_EQ(p2.slider->tickPosition(), QSlider::TicksBelow);
    // Slider ids here are 1524 plus the row index. Row 2 is 1526, and rowOfSlider rejects 1523 and
    // 1534, the ids just outside rows 0 to 9.
    EXPECT_EQ(p2.slider->objectName().toStdString(), "slider1526");
    EXPECT_TRUE(scrolls.isEmpty());  // the refresh set the positions silently

    // Each single step emits horizontalScroll with the slider id and the new position, so the
    // three steps report 21, 22 and 23.
    for (int i = 0; i < 3; ++i)
        p2.slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(scrolls.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scrolls[i][0].toInt(), 1526);
        EXPECT_EQ(scrolls[i][1].toInt(), 21 + i);
    }
    EXPECT_EQ(f.pages.rowOfSlider(1526), std::optional<size_t>(2));
    EXPECT_EQ(f.pages.rowOfSlider(1524 + 10), std::nullopt);
    EXPECT_EQ(f.pages.rowOfSlider(1523), std::nullopt);
}

TEST(SettingsPages, DestroyedRowsGiveTheCompactWindow) {
    TenRows f;
    f.model.DestroyControls();
    f.pages.DestroyControls();
    EXPECT_FALSE(f.pages.hasRows());
    EXPECT_TRUE(f.dialog->findChildren<QSlider*>().isEmpty());
    // With the rows gone the layout falls back to the compact window, and the scale multiplies
    // both sides: 590 * 1.5 = 885 and 170 * 1.5 = 255.
    EXPECT_EQ(f.pages.LayoutPage(f.model, 1.0f), QSize(590, 170));
    EXPECT_EQ(f.pages.LayoutPage(f.model, 1.5f), QSize(885, 255));
}

}  // namespace
}  // namespace torvik::test
