// Zentra XL: 23 rows on five pages, nine profiles of 28 bytes.

#include "demo/demo_models.h"
#include "demo/demo_texts.h"

namespace torvik::demo::models {

namespace {
constexpr auto Direct = RowKind::Direct;
constexpr auto Choice = RowKind::Choice;
}  // namespace

const AttribTableDesc& zentraXlAttribs() {
    using namespace texts;
    static const AttribTableDesc d{
        .firstByte = 4,
        // 10 rotation, 12 sensor modes, 14 run modes, 17 rates, 32 curves, 53 temperature
        // cut-offs, 62 levels, 73 battery cut-offs, 82 off/on.
        .texts = join({&head(), &rotation(), &sensorModes(), &runModes(), &pwmRates(), &curves(),
                       &tempCuts(), &levels(), &packCutoffs(), &onOff()}),
        .rows =
            {
                // param, name, kind, decimals, step, unit, min, max, choices
                {0, "Run Mode", Choice, 0, 0, UnitNone, 14, 2, runModes()},
                {1, "SBEC Voltage", Direct, 1, 2, UnitVolt, 60, 84, {}},
                {2, "Forward Power", Direct, 0, 1, UnitPercent, 50, 100, {}},
                {3, "Reverse Power", Direct, 0, 1, UnitPercent, 25, 100, {}},
                {4, "Sensor Mode", Choice, 0, 0, UnitNone, 12, 1, sensorModes()},
                {5, "Motor Rotation", Choice, 0, 0, UnitNone, 10, 1, rotation()},
                {6, "Battery Cut Off", Choice, 0, 0, UnitNone, 73, 8, packCutoffs()},
                {7, "Motor Temp-Cut", Choice, 0, 0, UnitNone, 53, 8, tempCuts()},
                {8, "ESC Temp-Cut", Choice, 0, 0, UnitNone, 53, 8, tempCuts()},
                {9, "Quick Boot", Choice, 0, 0, UnitNone, 82, 1, onOff()},
                {26, "Motor Type", Direct, 0, 2, UnitPole, 2, 6, {}},
                {10, "Brake Strength", Direct, 0, 1, UnitPercent, 0, 100, {}},
                {11, "Brake PWM", Choice, 0, 0, UnitHz, 22, 3, slice(pwmRates(), 5, 4)},
                {12, "Brake Curve", Choice, 0, 0, UnitNone, 32, 20, curves()},
                {13, "Drag Brake", Direct, 0, 1, UnitPercent, 0, 100, {}},
                {14, "Initial Brake", Direct, 0, 1, UnitPercent, 0, 50, {}},
                {15, "Throttle PWM", Choice, 0, 0, UnitHz, 24, 3, slice(pwmRates(), 7, 4)},
                {16, "Throttle Punch", Direct, 0, 1, UnitPercent, 1, 100, {}},
                {17, "Throttle Curve", Choice, 0, 0, UnitNone, 32, 20, curves()},
                {18, "Dead Band", Direct, 0, 1, UnitPercent, 1, 10, {}},
                {19, "Accel. Boost", Direct, 0, 1, UnitDegree, 0, 10, {}},
                {22, "TopSpeed Turbo", Direct, 0, 1, UnitDegree, 0, 10, {}},
                {25, "Turbo Delay", Direct, 2, 5, UnitSec, 0, 90, {}},
            },
        .conditions =
            {
                // "Race Blinky" hides the advanced timing; both race modes hide reverse power.
                {0, 1, {19, 22, 25, 3}},
                {0, 2, {3}},
            },
    };
    return d;
}

const ParamBlockDesc& zentraXlParams() {
    static const ParamBlockDesc d{
        .header = {0x03, 0x08, 0x1C, 0x00, 0x6D, 0x0D, 0x32, 0x00, 0x50, 0x00, 0x00, 0x00},
        .profiles =
            {
                // clang-format off
            {"Buggy High Traction", hexBytes("02 4A 64 64 01 00 06 07 07 00 50 02 0A 03 03 01 50 0A 05 00 09 26 00 00 00 05 04 FF")},
            {"Buggy Low Traction", hexBytes("02 4A 64 64 01 00 06 07 07 00 3C 01 0A 05 05 01 41 0A 05 00 09 26 00 00 00 05 04 FF")},
            {"Truggy High Traction", hexBytes("02 4A 64 64 01 00 06 07 07 00 5A FF 0A 03 03 01 50 0A 05 00 09 26 00 00 00 05 04 FF")},
            {"Truggy Low Traction", hexBytes("02 4A 64 64 01 00 06 07 07 00 46 01 0A 05 05 01 4B 0A 05 00 09 26 00 00 00 05 04 FF")},
            {"SC High Traction", hexBytes("02 4A 64 64 01 00 02 07 07 00 50 FF 0A 03 03 02 4B 0A 05 00 09 26 00 00 00 05 04 FF")},
            {"SC Low Traction", hexBytes("02 4A 64 64 01 00 02 07 07 00 3C FF 0A 05 05 02 32 0A 05 00 09 26 00 00 00 05 04 FF")},
            {"On Road GT8", hexBytes("02 4A 64 64 01 00 06 07 07 00 5A 01 0A 05 05 01 50 0A 05 00 09 26 00 00 00 05 04 FF")},
            {"On Road TC", hexBytes("02 4A 64 64 01 00 06 07 07 00 5A 01 0A 05 05 02 50 0A 05 00 09 26 05 00 00 05 04 FF")},
            {"6S High Speed", hexBytes("01 4A 64 64 01 00 08 07 07 00 50 01 0A 05 05 02 3C 0A 05 00 09 26 00 00 00 05 04 FF")},
                // clang-format on
            },
        .profileNamesOffset = 0x0110,
        .nameWidth = 21,
        .pageTableOffset = 0x01D0,
        .pages =
            {
                {"General Settings", {0, 1, 2, 3, 4, 5, 9, 26}},
                {"Protection Settings", {6, 7, 8}},
                {"Brake Settings", {10, 11, 12, 13, 14}},
                {"Throttle Settings", {15, 16, 17, 18}},
                {"Advanced Timing Settings", {19, 22, 25}},
            },
    };
    return d;
}

}  // namespace torvik::demo::models
