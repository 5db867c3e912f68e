// Zentra GT: 29 rows on five pages, twelve profiles of 30 bytes.

#include "demo/demo_models.h"
#include "demo/demo_texts.h"

namespace torvik::demo::models {

namespace {
constexpr auto Direct = RowKind::Direct;
constexpr auto Indexed = RowKind::Indexed;
constexpr auto Choice = RowKind::Choice;
}  // namespace

const AttribTableDesc& zentraGtAttribs() {
    using namespace texts;
    static const AttribTableDesc d{
        .firstByte = 9,
        // 10 rotation, 12 sensor modes, 14 dead bands, 17 run modes, 20 rates, 35 curves,
        // 56 temperature cut-offs, 65 levels, 76 battery cut-offs, 122 off/on.
        .texts = join({&head(), &rotation(), &sensorModes(), &deadBands(), &runModes(), &pwmRates(),
                       &curves(), &tempCuts(), &levels(), &cellCutoffs(), &onOff()}),
        .rows =
            {
                // param, name, kind, decimals, step, unit, min, max, choices
                {0, "Run Mode", Choice, 0, 0, UnitNone, 17, 2, runModes()},
                {1, "SBEC Voltage", Direct, 1, 1, UnitVolt, 60, 74, {}},
                {2, "Forward Power", Direct, 0, 1, UnitPercent, 50, 100, {}},
                {3, "Reverse Power", Direct, 0, 1, UnitPercent, 25, 100, {}},
                {4, "Sensor Mode", Choice, 0, 0, UnitNone, 12, 1, sensorModes()},
                {5, "Motor Rotation", Choice, 0, 0, UnitNone, 10, 1, rotation()},
                {6, "Battery Cut Off", Choice, 0, 0, UnitNone, 76, 45, cellCutoffs()},
                {7, "Motor Temp-Cut", Choice, 0, 0, UnitNone, 56, 8, tempCuts()},
                {8, "ESC Temp-Cut", Choice, 0, 0, UnitNone, 56, 8, tempCuts()},
                {9, "Quick Boot", Choice, 0, 0, UnitNone, 122, 1, onOff()},
                {10, "Brake Strength", Direct, 0, 1, UnitPercent, 0, 100, {}},
                {11, "Brake PWM", Choice, 0, 0, UnitHz, 20, 8, slice(pwmRates(), 0, 9)},
                {12, "Brake Curve", Choice, 0, 0, UnitNone, 35, 20, curves()},
                {13, "Drag Brake", Direct, 0, 1, UnitPercent, 0, 100, {}},
                {14, "Initial Brake", Direct, 0, 1, UnitPercent, 0, 50, {}},
                {15, "Throttle PWM", Choice, 0, 0, UnitHz, 21, 13, slice(pwmRates(), 1, 14)},
                {16, "Throttle Punch", Direct, 0, 1, UnitPercent, 1, 100, {}},
                {17, "Throttle Curve", Choice, 0, 0, UnitNone, 35, 20, curves()},
                {27, "Thrt. Softening", Choice, 0, 0, UnitNone, 65, 10, levels()},
                {18, "Dead Band", Choice, 0, 0, UnitNone, 14, 2, deadBands()},
                {19, "Accel. Boost", Direct, 0, 1, UnitDegree, 0, 60, {}},
                {20, "Boost Start RPM", Indexed, 0, 5, UnitHundredRpm, 5, 59, {}},
                {21, "Boost End RPM", Indexed, 0, 5, UnitHundredRpm, 10, 98, {}},
                {22, "TopSpeed Turbo", Direct, 0, 1, UnitDegree, 0, 60, {}},
                {23, "Up Slew Rate", Choice, 0, 0, UnitNone, 66, 9, slice(levels(), 1, 10)},
                {24, "Down Slew Rate", Choice, 0, 0, UnitNone, 66, 9, slice(levels(), 1, 10)},
                {25, "Turbo Delay", Direct, 2, 5, UnitSec, 0, 90, {}},
                {26, "Over Boost", Choice, 0, 0, UnitNone, 65, 10, levels()},
                {28, "Solid Timing", Direct, 0, 1, UnitDegree, 0, 10, {}},
            },
        .conditions =
            {
                // "Race Blinky" hides the advanced timing; both race modes hide reverse power.
                {0, 1, {19, 20, 21, 22, 23, 24, 25, 26, 27, 28}},
                {0, 1, {3}},
                {0, 2, {3}},
            },
    };
    return d;
}

const ParamBlockDesc& zentraGtParams() {
    static const ParamBlockDesc d{
        .header = {0x01, 0x0B, 0x1E, 0x00, 0x6D, 0x0D, 0x32, 0x00, 0x50, 0x00, 0x00, 0x00},
        .profiles =
            {
                // clang-format off
            {"Off Road 2WD Blinky", hexBytes("01 3C 64 64 01 00 23 07 07 00 64 02 0A 00 00 03 64 0A 01 00 00 00 00 00 00 00 00 00 00 02")},
            {"Off Road 4WD Blinky", hexBytes("01 3C 64 64 00 00 23 07 07 00 64 02 0A 00 00 03 64 0A 01 00 00 00 00 00 00 00 00 00 00 02")},
            {"Off Road 2WD Mod", hexBytes("02 3C 64 64 00 00 23 07 07 00 5A 02 0A 05 00 09 4B 0A 01 00 05 26 05 02 09 05 00 05 00 02")},
            {"Off Road 4WD Mod", hexBytes("02 3C 64 64 00 00 23 07 07 00 5A 02 0A 05 00 09 4B 0A 01 00 09 2A 0A 02 09 05 00 05 00 02")},
            {"TC Blinky", hexBytes("01 3C 64 64 00 00 23 07 07 00 64 02 0A 00 00 03 64 0A 01 00 00 00 00 00 00 00 00 00 00 02")},
            {"TC 13.5 Boost", hexBytes("02 3C 64 64 00 00 23 07 07 00 5A 02 0B 05 05 05 64 0A 01 23 05 12 14 04 09 05 00 00 0A 02")},
            {"TC Mod", hexBytes("02 3C 64 64 00 00 23 07 07 00 5A 02 0C 0A 0A 09 4B 0A 01 0A 09 30 14 02 09 05 00 05 00 02")},
            {"Drift", hexBytes("01 3C 64 64 00 00 23 07 07 00 50 02 0A 00 00 05 4B 0A 01 00 00 00 00 00 00 00 00 00 00 02")},
            {"Crawler", hexBytes("01 3C 64 64 00 00 23 07 07 00 64 02 0A 64 00 05 4B 0A 01 00 00 00 00 00 00 00 00 00 00 02")},
            {"Custom 1", hexBytes("00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 26 00 00 00 00 01 03 00 02")},
            {"Custom 2", hexBytes("00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 26 00 00 00 00 01 03 00 02")},
            {"Custom 3", hexBytes("00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 26 00 00 00 00 01 03 00 02")},
                // clang-format on
            },
        .profileNamesOffset = 0x017C,
        .nameWidth = 21,
        .pageTableOffset = 0x027C,
        .pages =
            {
                {"General Settings", {0, 1, 2, 3, 4, 5, 9}},
                {"Protection Settings", {6, 7, 8}},
                {"Brake Settings", {10, 11, 12, 13, 14}},
                {"Throttle Settings", {15, 16, 17, 27, 18}},
                {"Advanced Timing Settings", {19, 20, 21, 22, 23, 24, 25, 26, 28}},
            },
    };
    return d;
}

}  // namespace torvik::demo::models
