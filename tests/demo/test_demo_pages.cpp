// The demo models as the settings pages show them: values, hidden rows and the replacements the
// refresh makes.

#include <gtest/gtest.h>

#include "demo/demo_tables.h"
#include "pages/model/settings_model.h"

namespace torvik::demo {
namespace {

// Byte of the parameter block that holds the stored active profile; each DemoPages overwrites it
// so a test chooses which profile the pages show.
constexpr size_t kActiveProfileByte = 11;
// Profiles start right after the twelve header bytes; the XL test below uses this to locate one
// byte inside a chosen profile.
constexpr size_t kFirstProfileByte = 12;

// The pages of a demo model with `profile` as the stored active profile, refreshed once.
struct DemoPages {
    // `params` is a local copy of the demo block, so setting the profile byte leaves the demo data
    // alone. RefreshPages runs only after both the parameter block and the attribute table have
    // arrived, and every later check reads the refreshed state.
    DemoPages(DemoModel model, uint8_t profile) {
        auto params = demoParamBlock(model);
        params[kActiveProfileByte] = profile;
        pages.ParamBlockArrived(params);
        pages.AttribTableArrived(demoAttribTable(model));
        pages.RefreshPages();
    }

    // Linear search that returns the first row with this name. On a miss it records a non-fatal
    // failure and returns 0, so the test goes on but checks row 0.
    size_t row(const std::string& name) const {
        for (size_t r = 0; r < pages.items().size(); ++r)
            if (pages.items()[r].name == name)
                return r;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    // Lays out the first page with this title at scale 1.0 and returns the names of the placed
    // rows in placement order; rows hidden by the current values are not placed. An unknown title
    // records a failure and returns an empty list, which an `empty()` check would also accept, so
    // the failure message is what reports a misspelled title.
    std::vector<std::string> shownOn(const std::u16string& title) const {
        std::vector<std::string> names;
        for (size_t p = 0; p < pages.pages().size(); ++p) {
            if (pages.pages()[p].title != title)
                continue;
            for (const auto& placed : pages.LayoutPage(p, 1.0f).shown)
                names.push_back(pages.items()[placed.row].name);
            return names;
        }
        ADD_FAILURE() << "no such page";
        return names;
    }

    // Public so the tests can call ApplyValue, rows(), LayoutPage and the profile accessors on it
    // directly.
    SettingsModel pages;
};

// Profile 0 of the GT stores Run Mode as Race Blinky, so its hide lists apply from the first
// refresh.
TEST(DemoPages, GtBlinkyProfileHidesAdvancedTimingAndReversePower) {
    DemoPages gt(DemoModel::ZentraGT, 0);
    EXPECT_EQ(gt.pages.rows()[gt.row("Run Mode")].valueText, u"Race Blinky");
    EXPECT_TRUE(gt.shownOn(u"Advanced Timing Settings").empty());
    EXPECT_EQ(gt.shownOn(u"General Settings"),
              (std::vector<std::string>{"Run Mode", "SBEC Voltage", "Forward Power", "Sensor Mode",
                                        "Motor Rotation", "Quick Boot"}));
    // "Thrt. Softening" is on the throttle page but in the advanced hide list.
    EXPECT_EQ(gt.shownOn(u"Throttle Settings"),
              (std::vector<std::string>{"Throttle PWM", "Throttle Punch", "Throttle Curve",
                                        "Dead Band"}));
}

TEST(DemoPages, RunModeChoiceDrivesTheHideLists) {
    DemoPages gt(DemoModel::ZentraGT, 9);  // "Custom 1": Practice
    EXPECT_EQ(gt.shownOn(u"Advanced Timing Settings").size(), 9u);
    const size_t runMode = gt.row("Run Mode");
    const size_t reverse = gt.row("Reverse Power");

    // Choosing Race Blinky changes what is hidden, so ApplyValue asks for a new layout. The
    // advanced timing page then places no rows, and Reverse Power is hidden as well.
    EXPECT_TRUE(gt.pages.ApplyValue(runMode, 1).layoutNeeded);  // Race Blinky
    EXPECT_TRUE(gt.shownOn(u"Advanced Timing Settings").empty());
    EXPECT_FALSE(gt.pages.rows()[reverse].visible());

    // Race Open brings back all nine advanced timing rows but keeps Reverse Power hidden, so each
    // choice has its own hide list.
    gt.pages.ApplyValue(runMode, 2);  // Race Open: only reverse power stays hidden
    EXPECT_EQ(gt.shownOn(u"Advanced Timing Settings").size(), 9u);
    EXPECT_FALSE(gt.pages.rows()[reverse].visible());

    // Going back to choice 0 shows Reverse Power again: the hide lists follow the current value
    // and do not add up across changes.
    gt.pages.ApplyValue(runMode, 0);
    EXPECT_TRUE(gt.pages.rows()[reverse].visible());
}

TEST(DemoPages, XlBrakePwmAboveItsRangeBecomesTheTopChoice) {
    DemoPages xl(DemoModel::ZentraXL, 2);  // "Truggy High Traction", Brake PWM stored as 0xFF
    const size_t brake = xl.row("Brake PWM");
    // The stored 0xFF is above the row's range, so the refresh puts the top choice, position 3, in
    // its place and marks the block as changed.
    EXPECT_EQ(xl.pages.rows()[brake].position, 3);
    EXPECT_EQ(xl.pages.rows()[brake].valueText, u"6.4kHz");
    EXPECT_TRUE(xl.pages.HasPendingChanges());
    // Exactly that byte changed.
    const auto& before = xl.pages.paramBlock().bytes();
    const auto& after = xl.pages.workingCopy();
    // Profile 2 starts at 12 + 2 * 28 = 68, and its twelfth byte is at 68 + 11 = 79.
    const size_t at = kFirstProfileByte + 2 * 28 + 11;
    // Only byte 79 may differ between the received block and the working copy; every other byte
    // must be unchanged.
    for (size_t i = 0; i < after.size(); ++i) {
        if (i == at) {
            EXPECT_EQ(before[i], 0xFF);
            EXPECT_EQ(after[i], 3);
        } else {
            EXPECT_EQ(before[i], after[i]) << "byte " << i;
        }
    }
}

// Every stored value fits its row, except the XL's Brake PWM 0xFF in three profiles.
TEST(DemoPages, OnlyTheXlBrakeBytesNeedReplacing) {
    for (DemoModel model : kDemoModels) {
        // Header byte 1 holds the profile count minus one, so adding 1 gives the number of
        // profiles to try.
        const unsigned count = demoParamBlock(model)[1] + 1u;
        for (unsigned p = 0; p < count; ++p) {
            DemoPages demo(model, static_cast<uint8_t>(p));
            // Only profiles 2, 4 and 5 of the XL hold the out-of-range Brake PWM, so only they
            // should leave changes pending after the refresh.
            const bool replaced = model == DemoModel::ZentraXL && (p == 2 || p == 4 || p == 5);
            EXPECT_EQ(demo.pages.HasPendingChanges(), replaced)
                << demoModelInfo(model).name << " profile " << p;
        }
    }
}

// One expected reading of a stored byte: the slider position and the text shown for it.
struct Shown {
    DemoModel model;
    uint8_t profile;
    std::string row;
    int position;
    std::u16string text;
};

TEST(DemoPages, ValuesShownForStoredBytes) {
    const Shown cases[] = {
        {DemoModel::ZentraGT, 0, "SBEC Voltage", 60, u"6.0V"},
        {DemoModel::ZentraGT, 0, "Battery Cut Off", 35, u"6.4V"},
        {DemoModel::ZentraGT, 0, "Motor Temp-Cut", 7, u"220\u00B0F/104\u00B0C"},
        {DemoModel::ZentraGT, 0, "Brake PWM", 2, u"1.6kHz"},
        {DemoModel::ZentraGT, 0, "Throttle PWM", 3, u"2.5kHz"},
        {DemoModel::ZentraGT, 0, "Brake Curve", 10, u"0%"},
        {DemoModel::ZentraGT, 2, "Boost Start RPM", 5, u"3000 RPM"},
        {DemoModel::ZentraGT, 5, "Turbo Delay", 1, u"0.05 Sec"},
        {DemoModel::ZentraGT, 5, "Accel. Boost", 35, u"35\u00B0"},
        {DemoModel::ZentraGT, 9, "Thrt. Softening", 3, u"Level 3"},
        {DemoModel::ZentraMini, 1, "Brake PWM", 4, u"2.5kHz"},
        {DemoModel::ZentraMini, 0, "Dead Band", 1, u"Middle"},
        {DemoModel::ZentraXL, 0, "SBEC Voltage", 67, u"7.4V"},
        {DemoModel::ZentraXL, 0, "Battery Cut Off", 6, u"4S 12.8V"},
        {DemoModel::ZentraXL, 0, "Motor Type", 3, u"4 Pole"},
        {DemoModel::ZentraXL, 0, "Throttle PWM", 1, u"6.4kHz"},
        {DemoModel::ZentraXL, 0, "Dead Band", 5, u"5%"},
    };
    // Each case builds its own pages so that the chosen profile is the stored active one.
    for (const auto& c : cases) {
        DemoPages demo(c.model, c.profile);
        const auto& row = demo.pages.rows()[demo.row(c.row)];
        EXPECT_EQ(row.position, c.position) << c.row;
        EXPECT_EQ(row.valueText, c.text) << c.row;
    }
    // The XL's SBEC Voltage slider covers 60 to 72; the stored 67 in profile 0 lies inside that
    // range.
    DemoPages xl(DemoModel::ZentraXL, 0);
    EXPECT_EQ(xl.pages.rows()[xl.row("SBEC Voltage")].range, (SliderRange{60, 72}));
}

TEST(DemoPages, ProfileListsNameEveryProfile) {
    const struct {
        DemoModel model;
        size_t count;
        std::u16string first, last;
    } cases[] = {
        {DemoModel::ZentraGT, 12, u"#01_Off Road 2WD Blinky", u"#12_Custom 3"},
        {DemoModel::ZentraMini, 6, u"#01_Off Road 2WD Blinky", u"#06_Custom 2"},
        {DemoModel::ZentraXL, 9, u"#01_Buggy High Traction", u"#09_6S High Speed"},
    };
    for (const auto& c : cases) {
        DemoPages demo(c.model, 0);
        // There is one list entry per profile, each numbered from #01 and followed by the
        // profile's stored name.
        const auto texts = demo.pages.profileListTexts();
        ASSERT_EQ(texts.size(), c.count);
        EXPECT_EQ(texts.front(), c.first);
        EXPECT_EQ(texts.back(), c.last);
        // The selection is 0 because DemoPages stored profile 0 as the active one.
        EXPECT_EQ(demo.pages.profileSelection(), std::optional<unsigned>(0));
    }
}

}  // namespace
}  // namespace torvik::demo
