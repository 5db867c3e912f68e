// Zentra Mini: 19 rows on four pages, six profiles of 27 bytes. Its text table is laid out like
// the Zentra GT's.

#include "demo/demo_models.h"
#include "demo/demo_texts.h"

namespace torvik::demo::models {

namespace {
constexpr auto Direct = RowKind::Direct;
constexpr auto Choice = RowKind::Choice;
}  // namespace

const AttribTableDesc& zentraMiniAttribs() {
    using namespace texts;
    static const AttribTableDesc d{
        .firstByte = 3,
        // 10 rotation, 12 sensor modes, 14 dead bands, 17 run modes, 20 rates, 35 curves,
        // 56 temperature cut-offs, 65 levels, 76 battery cut-offs, 122 off/on.
        .texts = join({&head(), &rotation(), &sensorModes(), &deadBands(), &runModes(), &pwmRates(),
                       &curves(), &tempCuts(), &levels(), &cellCutoffs(), &onOff()}),
        .rows =
            {
                // param, name, kind, decimals, step, unit, min, max, choices
                {0, "Run Mode", Choice, 0, 0, UnitNone, 17, 1, slice(runModes(), 0, 2)},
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
                {18, "Dead Band", Choice, 0, 0, UnitNone, 14, 2, deadBands()},
            },
        .conditions =
            {
                // "Race Blinky" hides reverse power.
                {0, 1, {3}},
            },
    };
    return d;
}

const ParamBlockDesc& zentraMiniParams() {
    static const ParamBlockDesc d{
        .header = {0x01, 0x05, 0x1B, 0x00, 0x6D, 0x0D, 0x32, 0x00, 0x50, 0x00, 0x00, 0x00},
        .profiles =
            {
                // clang-format off
            {"Off Road 2WD Blinky", hexBytes("01 3C 64 64 00 00 23 07 07 00 64 02 0A 05 00 03 64 0A 01 00 01 02 00 01 01 5A 02")},
            {"Off Road 4WD Blinky", hexBytes("01 3C 64 64 00 00 23 07 07 00 64 04 0A 03 00 05 64 0A 01 00 01 02 00 01 01 5A 02")},
            {"TC Blinky", hexBytes("01 3C 64 64 00 00 23 07 07 00 64 02 0A 05 00 03 64 0A 01 00 01 02 00 01 01 5A 02")},
            {"Crawler", hexBytes("01 3C 64 64 00 00 23 07 07 00 64 02 0A 64 00 05 4B 0A 01 00 01 02 00 01 01 5A 02")},
            {"Custom 1", hexBytes("00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 02 00 01 01 5A 02")},
            {"Custom 2", hexBytes("00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 02 00 01 01 5A 02")},
                // clang-format on
            },
        .profileNamesOffset = 0x00B4,
        .nameWidth = 21,
        .pageTableOffset = 0x0134,
        .pages =
            {
                {"General Settings", {0, 1, 2, 3, 4, 5, 9}},
                {"Protection Settings", {6, 7, 8}},
                {"Brake Settings", {10, 11, 12, 13, 14}},
                {"Throttle Settings", {15, 16, 17, 18}},
            },
    };
    return d;
}

}  // namespace torvik::demo::models
