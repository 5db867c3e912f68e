/*
 * Holds the expected description of three demo device models and two helpers that turn test text
 * into bytes. models() builds the table on its first call and returns the same vector on every
 * call. Each entry gives a model's ids, its settings rows, its display conditions, its header and
 * profile bytes as hex text, its table offsets, its pages of row ids and its named default
 * profiles. deviceText replaces the UTF-8 degree sign with the single byte 0xDF. bytesOf parses
 * space-separated hex text into a byte vector.
 */
#include "expected_tables.h"

namespace torvik::demo::expected {

// One line per row, profile or page, as in the product's tables.
// clang-format off
const std::vector<Model>& models() {
    // A function-local static is built once and kept until exit, so callers may hold the returned
    // reference. Row ids are not in ascending order: 27 sits between 17 and 18, and ZentraXL puts
    // 26 after 9. A row's position is therefore not its id. In each Choice row whose second label
    // list is empty, the first list has as many labels as the number just before the lists (Brake
    // PWM has nine labels and 9), one more than the number before that. Battery Cut Off, with 46
    // and three plus two labels, lists only the two ends.
    static const std::vector<Model> all = {
        {
            .model = DemoModel::ZentraGT,
            .attribId = 133,
            .paramId = 134,
            .firstByte = 9,
            .rows =
                {
                    {0, "Run Mode", ValueKind::Choice, 0, 0, "", 17, 2, 3, {"Practice", "Race Blinky", "Race Open"}, {}},
                    {1, "SBEC Voltage", ValueKind::Direct, 1, 1, "V", 60, 74, 0, {}, {}},
                    {2, "Forward Power", ValueKind::Direct, 0, 1, "%", 50, 100, 0, {}, {}},
                    {3, "Reverse Power", ValueKind::Direct, 0, 1, "%", 25, 100, 0, {}, {}},
                    {4, "Sensor Mode", ValueKind::Choice, 0, 0, "", 12, 1, 2, {"Full Sensored", "Smart Sense"}, {}},
                    {5, "Motor Rotation", ValueKind::Choice, 0, 0, "", 10, 1, 2, {"Normal", "Reverse"}, {}},
                    {6, "Battery Cut Off", ValueKind::Choice, 0, 0, "", 76, 45, 46, {"Disable", "3.0V", "3.1V"}, {"7.3V", "7.4V"}},
                    {7, "Motor Temp-Cut", ValueKind::Choice, 0, 0, "", 56, 8, 9, {"Disable", "160°F/71°C", "170°F/77°C", "180°F/82°C", "190°F/88°C", "200°F/93°C", "210°F/99°C", "220°F/104°C", "230°F/110°C"}, {}},
                    {8, "ESC Temp-Cut", ValueKind::Choice, 0, 0, "", 56, 8, 9, {"Disable", "160°F/71°C", "170°F/77°C", "180°F/82°C", "190°F/88°C", "200°F/93°C", "210°F/99°C", "220°F/104°C", "230°F/110°C"}, {}},
                    {9, "Quick Boot", ValueKind::Choice, 0, 0, "", 122, 1, 2, {"Off", "On"}, {}},
                    {10, "Brake Strength", ValueKind::Direct, 0, 1, "%", 0, 100, 0, {}, {}},
                    {11, "Brake PWM", ValueKind::Choice, 0, 0, "Hz", 20, 8, 9, {"600", "1k", "1.6k", "2k", "2.5k", "3.2k", "4k", "5k", "6.4k"}, {}},
                    {12, "Brake Curve", ValueKind::Choice, 0, 0, "", 35, 20, 21, {"-100%", "-90%", "-80%"}, {"+90%", "+100%"}},
                    {13, "Drag Brake", ValueKind::Direct, 0, 1, "%", 0, 100, 0, {}, {}},
                    {14, "Initial Brake", ValueKind::Direct, 0, 1, "%", 0, 50, 0, {}, {}},
                    {15, "Throttle PWM", ValueKind::Choice, 0, 0, "Hz", 21, 13, 14, {"1k", "1.6k", "2k"}, {"24k", "32k"}},
                    {16, "Throttle Punch", ValueKind::Direct, 0, 1, "%", 1, 100, 0, {}, {}},
                    {17, "Throttle Curve", ValueKind::Choice, 0, 0, "", 35, 20, 21, {"-100%", "-90%", "-80%"}, {"+90%", "+100%"}},
                    {27, "Thrt. Softening", ValueKind::Choice, 0, 0, "", 65, 10, 11, {"Disable", "Level 1", "Level 2", "Level 3", "Level 4", "Level 5", "Level 6", "Level 7", "Level 8", "Level 9", "Level 10"}, {}},
                    {18, "Dead Band", ValueKind::Choice, 0, 0, "", 14, 2, 3, {"Narrow", "Middle", "Wide"}, {}},
                    {19, "Accel. Boost", ValueKind::Direct, 0, 1, "°", 0, 60, 0, {}, {}},
                    {20, "Boost Start RPM", ValueKind::Indexed, 0, 5, "00 RPM", 5, 59, 0, {}, {}},
                    {21, "Boost End RPM", ValueKind::Indexed, 0, 5, "00 RPM", 10, 98, 0, {}, {}},
                    {22, "TopSpeed Turbo", ValueKind::Direct, 0, 1, "°", 0, 60, 0, {}, {}},
                    {23, "Up Slew Rate", ValueKind::Choice, 0, 0, "", 66, 9, 10, {"Level 1", "Level 2", "Level 3", "Level 4", "Level 5", "Level 6", "Level 7", "Level 8", "Level 9", "Level 10"}, {}},
                    {24, "Down Slew Rate", ValueKind::Choice, 0, 0, "", 66, 9, 10, {"Level 1", "Level 2", "Level 3", "Level 4", "Level 5", "Level 6", "Level 7", "Level 8", "Level 9", "Level 10"}, {}},
                    {25, "Turbo Delay", ValueKind::Direct, 2, 5, " Sec", 0, 90, 0, {}, {}},
                    {26, "Over Boost", ValueKind::Choice, 0, 0, "", 65, 10, 11, {"Disable", "Level 1", "Level 2", "Level 3", "Level 4", "Level 5", "Level 6", "Level 7", "Level 8", "Level 9", "Level 10"}, {}},
                    {28, "Solid Timing", ValueKind::Direct, 0, 1, "°", 0, 10, 0, {}, {}},
                },
            .conditions = {{0, 1, {19, 20, 21, 22, 23, 24, 25, 26, 27, 28}}, {0, 1, {3}}, {0, 2, {3}}},
            .header = "01 0B 1E 00 6D 0D 32 00 50 00 00 00",
            .profileCount = 12,
            .profileSize = 30,
            .pageTableOffset = 0x027c,
            .profileNamesOffset = 0x017c,
            .nameCount = 12,
            .nameWidth = 21,
            .pages =
                {
                    {"General Settings", {0, 1, 2, 3, 4, 5, 9}},
                    {"Protection Settings", {6, 7, 8}},
                    {"Brake Settings", {10, 11, 12, 13, 14}},
                    {"Throttle Settings", {15, 16, 17, 27, 18}},
                    {"Advanced Timing Settings", {19, 20, 21, 22, 23, 24, 25, 26, 28}},
                },
            .profiles =
                {
                    {"Off Road 2WD Blinky", "01 3C 64 64 01 00 23 07 07 00 64 02 0A 00 00 03 64 0A 01 00 00 00 00 00 00 00 00 00 00 02"},
                    {"Off Road 4WD Blinky", "01 3C 64 64 00 00 23 07 07 00 64 02 0A 00 00 03 64 0A 01 00 00 00 00 00 00 00 00 00 00 02"},
                    {"Off Road 2WD Mod", "02 3C 64 64 00 00 23 07 07 00 5A 02 0A 05 00 09 4B 0A 01 00 05 26 05 02 09 05 00 05 00 02"},
                    {"Off Road 4WD Mod", "02 3C 64 64 00 00 23 07 07 00 5A 02 0A 05 00 09 4B 0A 01 00 09 2A 0A 02 09 05 00 05 00 02"},
                    {"TC Blinky", "01 3C 64 64 00 00 23 07 07 00 64 02 0A 00 00 03 64 0A 01 00 00 00 00 00 00 00 00 00 00 02"},
                    {"TC 13.5 Boost", "02 3C 64 64 00 00 23 07 07 00 5A 02 0B 05 05 05 64 0A 01 23 05 12 14 04 09 05 00 00 0A 02"},
                    {"TC Mod", "02 3C 64 64 00 00 23 07 07 00 5A 02 0C 0A 0A 09 4B 0A 01 0A 09 30 14 02 09 05 00 05 00 02"},
                    {"Drift", "01 3C 64 64 00 00 23 07 07 00 50 02 0A 00 00 05 4B 0A 01 00 00 00 00 00 00 00 00 00 00 02"},
                    {"Crawler", "01 3C 64 64 00 00 23 07 07 00 64 02 0A 64 00 05 4B 0A 01 00 00 00 00 00 00 00 00 00 00 02"},
                    {"Custom 1", "00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 26 00 00 00 00 01 03 00 02"},
                    {"Custom 2", "00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 26 00 00 00 00 01 03 00 02"},
                    {"Custom 3", "00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 26 00 00 00 00 01 03 00 02"},
                },
        },
        {
            .model = DemoModel::ZentraMini,
            .attribId = 141,
            .paramId = 143,
            .firstByte = 3,
            .rows =
                {
                    {0, "Run Mode", ValueKind::Choice, 0, 0, "", 17, 1, 2, {"Practice", "Race Blinky"}, {}},
                    {1, "SBEC Voltage", ValueKind::Direct, 1, 1, "V", 60, 74, 0, {}, {}},
                    {2, "Forward Power", ValueKind::Direct, 0, 1, "%", 50, 100, 0, {}, {}},
                    {3, "Reverse Power", ValueKind::Direct, 0, 1, "%", 25, 100, 0, {}, {}},
                    {4, "Sensor Mode", ValueKind::Choice, 0, 0, "", 12, 1, 2, {"Full Sensored", "Smart Sense"}, {}},
                    {5, "Motor Rotation", ValueKind::Choice, 0, 0, "", 10, 1, 2, {"Normal", "Reverse"}, {}},
                    {6, "Battery Cut Off", ValueKind::Choice, 0, 0, "", 76, 45, 46, {"Disable", "3.0V", "3.1V"}, {"7.3V", "7.4V"}},
                    {7, "Motor Temp-Cut", ValueKind::Choice, 0, 0, "", 56, 8, 9, {"Disable", "160°F/71°C", "170°F/77°C", "180°F/82°C", "190°F/88°C", "200°F/93°C", "210°F/99°C", "220°F/104°C", "230°F/110°C"}, {}},
                    {8, "ESC Temp-Cut", ValueKind::Choice, 0, 0, "", 56, 8, 9, {"Disable", "160°F/71°C", "170°F/77°C", "180°F/82°C", "190°F/88°C", "200°F/93°C", "210°F/99°C", "220°F/104°C", "230°F/110°C"}, {}},
                    {9, "Quick Boot", ValueKind::Choice, 0, 0, "", 122, 1, 2, {"Off", "On"}, {}},
                    {10, "Brake Strength", ValueKind::Direct, 0, 1, "%", 0, 100, 0, {}, {}},
                    {11, "Brake PWM", ValueKind::Choice, 0, 0, "Hz", 20, 8, 9, {"600", "1k", "1.6k", "2k", "2.5k", "3.2k", "4k", "5k", "6.4k"}, {}},
                    {12, "Brake Curve", ValueKind::Choice, 0, 0, "", 35, 20, 21, {"-100%", "-90%", "-80%"}, {"+90%", "+100%"}},
                    {13, "Drag Brake", ValueKind::Direct, 0, 1, "%", 0, 100, 0, {}, {}},
                    {14, "Initial Brake", ValueKind::Direct, 0, 1, "%", 0, 50, 0, {}, {}},
                    {15, "Throttle PWM", ValueKind::Choice, 0, 0, "Hz", 21, 13, 14, {"1k", "1.6k", "2k"}, {"24k", "32k"}},
                    {16, "Throttle Punch", ValueKind::Direct, 0, 1, "%", 1, 100, 0, {}, {}},
                    {17, "Throttle Curve", ValueKind::Choice, 0, 0, "", 35, 20, 21, {"-100%", "-90%", "-80%"}, {"+90%", "+100%"}},
                    {18, "Dead Band", ValueKind::Choice, 0, 0, "", 14, 2, 3, {"Narrow", "Middle", "Wide"}, {}},
                },
            .conditions = {{0, 1, {3}}},
            .header = "01 05 1B 00 6D 0D 32 00 50 00 00 00",
            .profileCount = 6,
            .profileSize = 27,
            .pageTableOffset = 0x0134,
            .profileNamesOffset = 0x00b4,
            .nameCount = 6,
            .nameWidth = 21,
            .pages =
                {
                    {"General Settings", {0, 1, 2, 3, 4, 5, 9}},
                    {"Protection Settings", {6, 7, 8}},
                    {"Brake Settings", {10, 11, 12, 13, 14}},
                    {"Throttle Settings", {15, 16, 17, 18}},
                },
            .profiles =
                {
                    {"Off Road 2WD Blinky", "01 3C 64 64 00 00 23 07 07 00 64 02 0A 05 00 03 64 0A 01 00 01 02 00 01 01 5A 02"},
                    {"Off Road 4WD Blinky", "01 3C 64 64 00 00 23 07 07 00 64 04 0A 03 00 05 64 0A 01 00 01 02 00 01 01 5A 02"},
                    {"TC Blinky", "01 3C 64 64 00 00 23 07 07 00 64 02 0A 05 00 03 64 0A 01 00 01 02 00 01 01 5A 02"},
                    {"Crawler", "01 3C 64 64 00 00 23 07 07 00 64 02 0A 64 00 05 4B 0A 01 00 01 02 00 01 01 5A 02"},
                    {"Custom 1", "00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 02 00 01 01 5A 02"},
                    {"Custom 2", "00 3C 64 32 01 00 23 07 07 00 64 02 0A 00 00 05 4B 0A 01 00 01 02 00 01 01 5A 02"},
                },
        },
        {
            .model = DemoModel::ZentraXL,
            .attribId = 140,
            .paramId = 142,
            .firstByte = 4,
            .rows =
                {
                    {0, "Run Mode", ValueKind::Choice, 0, 0, "", 14, 2, 3, {"Practice", "Race Blinky", "Race Open"}, {}},
                    {1, "SBEC Voltage", ValueKind::Direct, 1, 2, "V", 60, 84, 0, {}, {}},
                    {2, "Forward Power", ValueKind::Direct, 0, 1, "%", 50, 100, 0, {}, {}},
                    {3, "Reverse Power", ValueKind::Direct, 0, 1, "%", 25, 100, 0, {}, {}},
                    {4, "Sensor Mode", ValueKind::Choice, 0, 0, "", 12, 1, 2, {"Full Sensored", "Smart Sense"}, {}},
                    {5, "Motor Rotation", ValueKind::Choice, 0, 0, "", 10, 1, 2, {"Normal", "Reverse"}, {}},
                    {6, "Battery Cut Off", ValueKind::Choice, 0, 0, "", 73, 8, 9, {"Disable", "2S 6.0V", "2S 6.4V", "3S 9.0V", "3S 9.6V", "4S 12.0V", "4S 12.8V", "6S 18.0V", "6S 19.2V"}, {}},
                    {7, "Motor Temp-Cut", ValueKind::Choice, 0, 0, "", 53, 8, 9, {"Disable", "160°F/71°C", "170°F/77°C", "180°F/82°C", "190°F/88°C", "200°F/93°C", "210°F/99°C", "220°F/104°C", "230°F/110°C"}, {}},
                    {8, "ESC Temp-Cut", ValueKind::Choice, 0, 0, "", 53, 8, 9, {"Disable", "160°F/71°C", "170°F/77°C", "180°F/82°C", "190°F/88°C", "200°F/93°C", "210°F/99°C", "220°F/104°C", "230°F/110°C"}, {}},
                    {9, "Quick Boot", ValueKind::Choice, 0, 0, "", 82, 1, 2, {"Off", "On"}, {}},
                    {26, "Motor Type", ValueKind::Direct, 0, 2, " Pole", 2, 6, 0, {}, {}},
                    {10, "Brake Strength", ValueKind::Direct, 0, 1, "%", 0, 100, 0, {}, {}},
                    {11, "Brake PWM", ValueKind::Choice, 0, 0, "Hz", 22, 3, 4, {"3.2k", "4k", "5k", "6.4k"}, {}},
                    {12, "Brake Curve", ValueKind::Choice, 0, 0, "", 32, 20, 21, {"-100%", "-90%", "-80%"}, {"+90%", "+100%"}},
                    {13, "Drag Brake", ValueKind::Direct, 0, 1, "%", 0, 100, 0, {}, {}},
                    {14, "Initial Brake", ValueKind::Direct, 0, 1, "%", 0, 50, 0, {}, {}},
                    {15, "Throttle PWM", ValueKind::Choice, 0, 0, "Hz", 24, 3, 4, {"5k", "6.4k", "8k", "9.6k"}, {}},
                    {16, "Throttle Punch", ValueKind::Direct, 0, 1, "%", 1, 100, 0, {}, {}},
                    {17, "Throttle Curve", ValueKind::Choice, 0, 0, "", 32, 20, 21, {"-100%", "-90%", "-80%"}, {"+90%", "+100%"}},
                    {18, "Dead Band", ValueKind::Direct, 0, 1, "%", 1, 10, 0, {}, {}},
                    {19, "Accel. Boost", ValueKind::Direct, 0, 1, "°", 0, 10, 0, {}, {}},
                    {22, "TopSpeed Turbo", ValueKind::Direct, 0, 1, "°", 0, 10, 0, {}, {}},
                    {25, "Turbo Delay", ValueKind::Direct, 2, 5, " Sec", 0, 90, 0, {}, {}},
                },
            .conditions = {{0, 1, {19, 22, 25, 3}}, {0, 2, {3}}},
            .header = "03 08 1C 00 6D 0D 32 00 50 00 00 00",
            .profileCount = 9,
            .profileSize = 28,
            .pageTableOffset = 0x01d0,
            .profileNamesOffset = 0x0110,
            .nameCount = 9,
            .nameWidth = 21,
            .pages =
                {
                    {"General Settings", {0, 1, 2, 3, 4, 5, 9, 26}},
                    {"Protection Settings", {6, 7, 8}},
                    {"Brake Settings", {10, 11, 12, 13, 14}},
                    {"Throttle Settings", {15, 16, 17, 18}},
                    {"Advanced Timing Settings", {19, 22, 25}},
                },
            .profiles =
                {
                    {"Buggy High Traction", "02 4A 64 64 01 00 06 07 07 00 50 02 0A 03 03 01 50 0A 05 00 09 26 00 00 00 05 04 FF"},
                    {"Buggy Low Traction", "02 4A 64 64 01 00 06 07 07 00 3C 01 0A 05 05 01 41 0A 05 00 09 26 00 00 00 05 04 FF"},
                    {"Truggy High Traction", "02 4A 64 64 01 00 06 07 07 00 5A FF 0A 03 03 01 50 0A 05 00 09 26 00 00 00 05 04 FF"},
                    {"Truggy Low Traction", "02 4A 64 64 01 00 06 07 07 00 46 01 0A 05 05 01 4B 0A 05 00 09 26 00 00 00 05 04 FF"},
                    {"SC High Traction", "02 4A 64 64 01 00 02 07 07 00 50 FF 0A 03 03 02 4B 0A 05 00 09 26 00 00 00 05 04 FF"},
                    {"SC Low Traction", "02 4A 64 64 01 00 02 07 07 00 3C FF 0A 05 05 02 32 0A 05 00 09 26 00 00 00 05 04 FF"},
                    {"On Road GT8", "02 4A 64 64 01 00 06 07 07 00 5A 01 0A 05 05 01 50 0A 05 00 09 26 00 00 00 05 04 FF"},
                    {"On Road TC", "02 4A 64 64 01 00 06 07 07 00 5A 01 0A 05 05 02 50 0A 05 00 09 26 05 00 00 05 04 FF"},
                    {"6S High Speed", "01 4A 64 64 01 00 08 07 07 00 50 01 0A 05 05 02 3C 0A 05 00 09 26 00 00 00 05 04 FF"},
                },
        },
    };
    // Checked for all three models: the profile list holds profileCount entries, each profile
    // string holds profileSize bytes (30, 27 and 28), and each header is 12 bytes. Each row id
    // appears in exactly one page, and each id named in conditions is a row id of the same model.
    return all;
}
// clang-format on

std::string deviceText(const std::string& utf8) {
    // This is the degree sign as the literal encodes it, two bytes under UTF-8. It is built once
    // and reused on later calls.
    static const std::string kDegree = "\u00B0";
    // The function works on a copy, so the caller's string is left unchanged. Text without a
    // degree sign, including an empty string, comes back as it was.
    std::string out = utf8;
    // Each match becomes one byte, for example "160°F/71°C" shrinks from 12 bytes to 10. Searching
    // again from the same position is enough, because the inserted 0xDF cannot begin the UTF-8
    // sign. That also keeps the loop from matching its own output.
    for (size_t at = out.find(kDegree); at != std::string::npos; at = out.find(kDegree, at))
        out.replace(at, kDegree.size(), 1, static_cast<char>(0xDF));
    // The result is one byte shorter than the input for every degree sign replaced.
    return out;
}

// The text is read as two hex digits per byte, each pair followed by one separator character that
// is never checked.
std::vector<uint8_t> bytesOf(const std::string& hex) {
    std::vector<uint8_t> out;
    // i steps by 3 to skip the separator. The i + 1 < size test stops before a lone trailing
    // character, so "01 0B 1E" gives {0x01, 0x0B, 0x1E}, an empty string gives an empty vector,
    // and a single character is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    // std::stoi throws when a pair begins with no hex digit, so malformed text ends the call with
    // an exception rather than a short vector.
    return out;
}

}  // namespace torvik::demo::expected
