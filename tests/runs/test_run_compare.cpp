// Two stored runs side by side: the figures with their differences, the settings rows that
// differed, the CLI's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "demo/demo_tables.h"
#include "runs/model/run_compare.h"

namespace torvik::runs {
namespace {

using Bytes = std::vector<uint8_t>;

// Status, voltage, speed (u16), ESC temperature at 10 records per second; every record alike
// but one, which holds the lowest voltage, the highest speed and the highest temperature.
StoredRun run(size_t records, uint8_t volts, uint8_t temp, size_t special, uint8_t lowVolts,
              uint16_t topSpeed, uint8_t topTemp, std::optional<RunSettings> settings) {
    // The function's own comment lists the channels but not the bytes of this head, so leave them
    // as they are: the rows in the test expectations depend on them.
    const Bytes head = {10, 4, 1, 3, 4, 5};
    // The data starts with a 5-byte record whose first byte is 0x80. A record starting 0x80 marks
    // the start of a run, so every record appended after it forms the single run that run()
    // returns.
    Bytes data = {0x80, 0, 0, 0, 0};
    for (size_t i = 0; i < records; ++i) {
        const bool s = i == special;
        const uint16_t speed = s ? topSpeed : 200;
        // Each record is 5 bytes: status 0x10, voltage, speed as two bytes (low byte first), then
        // temperature. So topSpeed 345 becomes 0x59 and 0x01, and shows as 34500 rpm.
        data.insert(data.end(), {0x10, s ? lowVolts : volts, uint8_t(speed & 0xFF),
                                 uint8_t(speed >> 8), s ? topTemp : temp});
    }
    const RunEsc esc{0x5A, 'V', 21, 20, 0xFF, 0xFF, "Zentra GT"};
    // The read time is 1000 ms after the epoch. With TZ set to UTC, the CLI text shows it as
    // 1970-01-01 00:00:01. The length passed covers the whole data vector, marker included.
    auto runs = runsOfBlackBox(esc, 1000, head, data, uint16_t(data.size()), settings);
    return runs.at(0);
}

// gt() returns the demo ZentraGT parameter block and attribute table. The settings tests change
// single bytes of a copy, so their rows differ from this baseline by exactly those bytes.
RunSettings gt() {
    return {0x83, demo::demoParamBlock(demo::DemoModel::ZentraGT),
            demo::demoAttribTable(demo::DemoModel::ZentraGT)};
}

// Shown flattens a FigureRow into the four texts the user sees. The defaulted == lets whole
// vectors be compared, and operator<< makes gtest print a mismatching row readably.
struct Shown {
    std::string label, a, b, difference;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << s.label << " | " << s.a << " | " << s.b << " | " << s.difference;
}

// Each text comes from the same formatters the CLI uses, so these checks cover the formatting as
// well as the numbers.
std::vector<Shown> shown(const std::vector<FigureRow>& rows) {
    std::vector<Shown> out;
    for (const FigureRow& row : rows)
        out.push_back(
            {row.label, figureText(row, row.a), figureText(row, row.b), differenceText(row)});
    return out;
}

TEST(RunCompare, FiguresSideBySideWithTheirDifferences) {
    // In run a, 99 records read voltage 80 (8.0 V) and record 50 reads 74 (7.4 V). The mean speed
    // is (99·20000 + 34500) / 100 = 20145.0. 100 records at 10 per second give 0:10.
    const StoredRun a = run(100, 80, 40, 50, 74, 345, 54, std::nullopt);
    // In run b, the mean speed is (149·20000 + 36000) / 150 = 20106.67, shown as 20106.7. The
    // difference from run a's mean is -38.3 rpm, even though b's maximum is higher.
    const StoredRun b = run(150, 82, 45, 70, 76, 360, 63, std::nullopt);
    const std::vector<Shown> expected = {
        {"Duration", "0:10", "0:15", "+0:05"},
        {"Min. battery voltage", "7.4V", "7.6V", "+0.2V"},
        {"Max. motor RPM", "34500", "36000", "+1500"},
        {"Voltage at max. RPM", "7.4V", "7.6V", "+0.2V"},
        {"Max. ESC temperature", "86\u00B0F / 30.0\u00B0C", "95\u00B0F / 35.0\u00B0C",
         "+9\u00B0F / +5.0\u00B0C"},
        {"Battery voltage (min.)", "7.4 V", "7.6 V", "+0.2 V"},
        // The difference of the values as shown (7.994 and 8.196 differ by 0.202).
        {"Battery voltage (mean)", "7.99 V", "8.20 V", "+0.21 V"},
        {"Battery voltage (max.)", "8.0 V", "8.2 V", "+0.2 V"},
        {"Motor speed (min.)", "20000 rpm", "20000 rpm", "0 rpm"},
        {"Motor speed (mean)", "20145.0 rpm", "20106.7 rpm", "-38.3 rpm"},
        {"Motor speed (max.)", "34500 rpm", "36000 rpm", "+1500 rpm"},
        {"ESC temperature (min.)", "22.2 \u00B0C", "25.0 \u00B0C", "+2.8 \u00B0C"},
        {"ESC temperature (mean)", "22.30 \u00B0C", "25.07 \u00B0C", "+2.77 \u00B0C"},
        {"ESC temperature (max.)", "30.0 \u00B0C", "35.0 \u00B0C", "+5.0 \u00B0C"},
    };
    // figureRows(a, &b) puts run a in column A and gives each difference as B minus A.
    EXPECT_EQ(shown(figureRows(a, &b)), expected);
    // The older run second gives the differences the other way round.
    EXPECT_EQ(shown(figureRows(b, &a))[0], (Shown{"Duration", "0:15", "0:10", "-0:05"}));

    // A figure only one run has: the motor temperature of a run with a sensor, against one
    // without a temperature channel at all.
    const Bytes head = {10, 3, 1, 3, 6};
    const Bytes data = {0x00, 80, 50, 0x00, 79, 60};
    // A second device with its own short head, so that the comparison pairs a run that has a
    // motor-temperature figure with one that has none.
    const StoredRun withMotor =
        runsOfBlackBox(RunEsc{0x5A, 'V', 21, 20, 0xFF, 0xFF, ""}, 5, head, data, 6, std::nullopt)
            .at(0);
    const auto rows = shown(figureRows(a, &withMotor));
    const auto motor = std::find_if(rows.begin(), rows.end(), [](const Shown& s) {
        return s.label == "Max. motor temperature";
    });
    ASSERT_NE(motor, rows.end());
    // A figure that run a lacks shows as "-", and its difference stays empty rather than being
    // computed against nothing.
    EXPECT_EQ(*motor, (Shown{"Max. motor temperature", "-", "92\u00B0F / 33.3\u00B0C", ""}));
    EXPECT_EQ(rows.back().label, "Motor temperature (max.)");
    // The two records of withMotor last well under a second, so its duration shows as 0:00.
    EXPECT_EQ(rows[0], (Shown{"Duration", "0:10", "0:00", "-0:10"}));
}

TEST(RunCompare, SettingsRowsThatDifferedByProfileAndBetweenTheProfilesRunOn) {
    RunSettings before = gt();
    RunSettings after = gt();
    // The layout these byte edits assume: profiles start at byte 12 and are 30 bytes each. This
    // matches the "12 profiles of 30 bytes" in the notes below.
    const size_t profile = 12;
    const size_t size = 30;
    // 12 + 0·30 + 16 is byte 28, Throttle Punch of profile 1.
    after.paramBlock[profile + 0 * size + 16] = 80;  // profile 1, Throttle Punch 100% -> 80%
    // 12 + 3·30 + 10 is byte 112. The profile index reported for it is 3, counting from zero.
    after.paramBlock[profile + 3 * size + 10] = 70;  // profile 4, Brake Strength 90% -> 70%
    // Byte 11 lies before the profiles, so changing it sets otherBytesDiffer. The value 2 selects
    // the third profile.
    after.paramBlock[11] = 2;                        // run on profile 3
    const StoredRun a = run(20, 80, 40, 5, 74, 345, 54, before);
    const StoredRun b = run(20, 80, 40, 5, 74, 345, 54, after);

    const SettingsDifference d = compareSettings(a, b);
    ASSERT_EQ(d.state, SettingsDifference::State::Compared) << d.note;
    EXPECT_EQ(d.profileA, "#01_Off Road 2WD Blinky");
    EXPECT_EQ(d.profileB, "#03_Off Road 2WD Mod");
    ASSERT_EQ(d.byProfile.profiles.size(), 2u);
    EXPECT_EQ(d.byProfile.profiles[0].name, "#01_Off Road 2WD Blinky");
    ASSERT_EQ(d.byProfile.profiles[0].rows.size(), 1u);
    EXPECT_EQ(d.byProfile.profiles[0].rows[0].label, "Throttle Punch");
    EXPECT_EQ(d.byProfile.profiles[0].rows[0].oldText, "100%");
    EXPECT_EQ(d.byProfile.profiles[0].rows[0].newText, "80%");
    EXPECT_EQ(d.byProfile.profiles[1].index, 3u);
    EXPECT_EQ(d.byProfile.profiles[1].rows.at(0).label, "Brake Strength");
    EXPECT_TRUE(d.byProfile.otherBytesDiffer);  // the active profile
    // Between the profiles run on (A's first, B's third): Run Mode Race Blinky -> Race Open
    // among others, each with the pages' texts.
    ASSERT_TRUE(d.ranOn);
    EXPECT_EQ(d.ranOn->name, "#03_Off Road 2WD Mod");
    ASSERT_FALSE(d.ranOn->rows.empty());
    EXPECT_EQ(d.ranOn->rows[0].label, "Run Mode");
    EXPECT_EQ(d.ranOn->rows[0].oldText, "Race Blinky");
    EXPECT_EQ(d.ranOn->rows[0].newText, "Race Open");

    // The same profile run on: no comparison between profiles.
    EXPECT_FALSE(compareSettings(a, a).ranOn);
    EXPECT_TRUE(compareSettings(a, a).byProfile.empty());

    // Runs that cannot be compared say why.
    const StoredRun bare = run(20, 80, 40, 5, 74, 345, 54, std::nullopt);
    StoredRun xlRun = b;
    // 'j' is 0x6A, which the note prints as the XL's code.
    xlRun.info.esc.modelCode = 'j';
    xlRun.info.esc.modelName = "Zentra XL";
    const StoredRun& xl = xlRun;
    RunSettings cut = gt();
    // Shortening the block gives a layout different from run a's 1024 bytes, so compareSettings
    // declines rather than comparing offsets that do not line up.
    cut.paramBlock.resize(400);
    const StoredRun shorter = run(20, 80, 40, 5, 74, 345, 54, cut);
    for (const auto& [other, note] :
         {std::pair{&bare, "Run B was stored without the ESC's settings."},
          std::pair{&xl,
                    "The runs are of different models (Zentra GT (0x5A) V2.1, Zentra XL "
                    "(0x6A) V2.1); their settings are not compared."},
          std::pair{&shorter,
                    "The settings blocks differ in layout (1024 bytes, 12 profiles of "
                    "30 bytes; 400 bytes, 12 profiles of 30 bytes); they are not "
                    "compared."}}) {
        const SettingsDifference n = compareSettings(a, *other);
        EXPECT_EQ(n.state, SettingsDifference::State::NotCompared);
        EXPECT_EQ(n.note, note);
    }
    EXPECT_EQ(compareSettings(bare, bare).note, "Neither run was stored with the ESC's settings.");
}

TEST(RunCompare, TextsForTheCommandLine) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    RunSettings after = gt();
    // Byte 12 + 16 is profile 1's Throttle Punch again. Both runs run on profile 1, so the text's
    // settings part has one profile section and no comparison between profiles.
    after.paramBlock[12 + 16] = 80;
    StoredRun a = run(100, 80, 40, 50, 74, 345, 54, gt());
    StoredRun b = run(150, 82, 45, 70, 76, 360, 63, after);
    b.info.readAtMs = 1767225600000 + 90000;  // 2026-01-01 00:01:30 UTC
    // Text from a file stays on its line and reaches no terminal raw.
    b.info.esc.modelName = "Zentra\n\tGT\x07";

    EXPECT_EQ(readAtText(b.info.readAtMs), "2026-01-01 00:01:30");
    EXPECT_EQ(runPlaceText(b.info), "run 1 of 1");
    EXPECT_EQ(figuresLine(a.info),
              "0:10, min. 7.4V, max. 34500 rpm @ 7.4V, ESC 86\u00B0F / 30.0\u00B0C");

    const std::string text =
        formatRunComparison("aaaaaaaaaaaa", a, "bbbbbbbbbbbb", b, compareRuns(a, b));
    // Control characters in the model name come out as the escapes \n, \t and \x07 on one line.
    // The header lines therefore keep their layout.
    const std::string expectedStart =
        "Run A: aaaaaaaaaaaa  1970-01-01 00:00:01  Zentra GT (0x5A) V2.1  run 1 of 1\n"
        "Run B: bbbbbbbbbbbb  2026-01-01 00:01:30  Zentra\\n\\tGT\\x07 (0x5A) V2.1  run 1 of 1\n"
        "\n"
        "Figure                   Run A           Run B           B - A\n"
        "Duration                 0:10            0:15            +0:05\n"
        "Min. battery voltage     7.4V            7.6V            +0.2V\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    // The columns are padded by characters, not bytes. "86°F / 30.0°C" is 13 characters but 15
    // bytes, and it is followed by 3 spaces to fill the 16-wide column.
    EXPECT_NE(text.find("Max. ESC temperature     86\u00B0F / 30.0\u00B0C   95\u00B0F / "
                        "35.0\u00B0C   +9\u00B0F / +5.0\u00B0C\n"),
              std::string::npos)
        << text;
    const std::string expectedEnd =
        "\nSettings\n"
        "Run A ran on profile #01_Off Road 2WD Blinky, run B on profile #01_Off Road 2WD "
        "Blinky.\n"
        "Profile #01_Off Road 2WD Blinky\n"
        "  Throttle Punch: 100% -> 80%\n";
    // Without this assertion, size() minus a larger size would wrap around, and substr would throw
    // instead of failing the check.
    ASSERT_GE(text.size(), expectedEnd.size());
    EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd) << text;
}

TEST(RunCompare, TerminalSafeText) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Newline and tab pass through. Control bytes, DEL and the C1 character U+009B each become one
    // U+FFFD. Malformed UTF-8 (a cut-off sequence, an overlong form, a surrogate) gets one U+FFFD
    // per byte. The text after a removed ESC stays, but it can no longer act as an escape
    // sequence.
    for (const Case& c : {
             Case{"plain \u00B0C\n\tnext", "plain \u00B0C\n\tnext"},
             Case{"bell\x07 esc\x1B[2J", "bell\uFFFD esc\uFFFD[2J"},
             Case{"del\x7F c1\xC2\x9B", "del\uFFFD c1\uFFFD"},
             Case{"cut \xE2\x82", "cut \uFFFD\uFFFD"},
             Case{"overlong \xC0\xAF", "overlong \uFFFD\uFFFD"},
             Case{"surrogate \xED\xA0\x80", "surrogate \uFFFD\uFFFD\uFFFD"},
         })
        EXPECT_EQ(terminalSafe(c.in), c.out) << c.in;
}

TEST(RunCompare, CsvOfARunIsTheDataLogExport) {
    // The CSV has three records, and record 1 is the special one. Times step by 100 ms. Status 16
    // is the raw 0x10, and the values use the same units as the figures.
    const StoredRun a = run(3, 80, 40, 1, 74, 345, 54, std::nullopt);
    EXPECT_EQ(runCsv(a),
              "time [s],status,battery voltage [V],motor speed [rpm],ESC temperature [\u00B0C]\n"
              "0.000,16,8.0,20000,22.2\n"
              "0.100,16,7.4,34500,30.0\n"
              "0.200,16,8.0,20000,22.2\n");
}

}  // namespace
}  // namespace torvik::runs
