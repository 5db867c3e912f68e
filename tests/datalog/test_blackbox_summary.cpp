// The BlackBox summary text from head and data bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalog/model/blackbox_summary.h"

namespace torvik::datalog {
namespace {

using Bytes = std::vector<uint8_t>;

// Code units at or above 0x80 become two bytes.
std::string utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {  // the summary holds nothing beyond U+07FF
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// a is taken by value, so it can be extended and returned without changing the caller's vector.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Concatenates n copies; n = 0 gives an empty vector.
Bytes repeat(const Bytes& record, size_t n) {
    Bytes out;
    for (size_t i = 0; i < n; ++i)
        out = out + record;
    return out;
}

// Layout 1, 3, 4, 5: status, voltage, speed (u16), ESC temperature.
const Bytes kHead1345 = {10, 4, 1, 3, 4, 5};
// Five-byte record matching kHead1345, with the speed low byte first: 345 becomes 0x59, 0x01.
Bytes rec(uint8_t status, uint8_t volt, uint16_t speed, uint8_t temp) {
    return {status, volt, static_cast<uint8_t>(speed & 0xFF), static_cast<uint8_t>(speed >> 8),
            temp};
}
// A marker record begins with 0x80; an empty record is all 0xFF.
const Bytes kMarker5 = {0x80, 0, 0, 0, 0};
const Bytes kEmpty5 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct Case {
    const char* name;
    Bytes head;
    Bytes data;
    std::string expected;
    // -1 passes the data's own size as the length.
    int length = -1;  // -1: the data's size
};

TEST(BlackBoxSummary, Texts) {
    // 125 records at 10 per second; the lowest voltage 74, the highest speed 345 at 8.1 V, the
    // highest ESC temperature 100, all older than the newest record. An older run with more
    // extreme values, empty records after the run and a partial record at the end.
    const Bytes run125 = rec(0, 80, 10, 30) + rec(0, 74, 20, 100) + rec(0, 81, 345, 40) +
                         repeat(rec(0, 82, 100, 50), 122);
    // Voltage 1.0, speed 999 and temperature 200 must not show up, since only the run after the
    // last marker is summarised.
    const Bytes older = kMarker5 + repeat(rec(0, 10, 999, 200), 3);
    // Two bytes, shorter than one record, are ignored.
    const Bytes tail = {1, 2};

    // Case two works out as follows. At rate 2 the 100 + 51 records count and the 7 empty ones do
    // not: 151 / 2 = 75 s, shown as 1 minute 15 seconds. In the tie case, speed 300 appears twice
    // and the newer record's 7.0 V is chosen. When speed precedes voltage in the record, the
    // voltage printed is the one last read while scanning newest first. Rate 0 prints a record
    // count instead of time.
    const std::vector<Case> cases = {
        {"125 records at 10/s, no motor line without type 6", kHead1345,
         older + kMarker5 + run125 + repeat(kEmpty5, 4) + tail,
         "Latest Session: 0 minute 12 seconds\n\n"
         "Min. Battery Voltage: 7.4V\n"
         "Max. Motor RPM: 34500 @ 8.1V\n"
         "Max. ESC Temperature: 132°F / 55.6°C\n"},
        {"minutes and seconds, empty records inside the run are not counted",
         {2, 4, 1, 3, 4, 5},
         kMarker5 + repeat(rec(0, 80, 1, 1), 100) + repeat(kEmpty5, 7) +
             repeat(rec(0, 80, 1, 1), 51),
         "Latest Session: 1 minute 15 seconds\n\n"
         "Min. Battery Voltage: 8.0V\n"
         "Max. Motor RPM: 100 @ 8.0V\n"
         "Max. ESC Temperature: 33°F / 0.6°C\n"},
        {"temperature 0 and all speeds 0: voltage of the newest record", kHead1345,
         kMarker5 + rec(0, 70, 0, 0) + rec(0, 90, 0, 0) + rec(0, 77, 0, 0),
         "Latest Session: 0 minute 0 seconds\n\n"
         "Min. Battery Voltage: 7.0V\n"
         "Max. Motor RPM: 000 @ 7.7V\n"
         "Max. ESC Temperature: 32°F / 0.0°C\n"},
        {"ties keep the newest: voltage beside the newest maximum", kHead1345,
         rec(0, 60, 300, 5) + rec(0, 70, 300, 5) + rec(0, 80, 200, 5),
         "Latest Session: 0 minute 0 seconds\n\n"
         "Min. Battery Voltage: 6.0V\n"
         "Max. Motor RPM: 30000 @ 7.0V\n"
         "Max. ESC Temperature: 37°F / 2.8°C\n"},
        {"motor line shown when one status has bit 4 clear",
         {10, 3, 1, 6, 7},
         Bytes{0x80, 0, 0} + Bytes{0x10, 50, 9} + Bytes{0x00, 40, 8} + Bytes{0x1F, 45, 7},
         "Latest Session: 0 minute 0 seconds\n\n"
         "Max. Motor Temperature: 82°F / 27.8°C\n"
         "Max. MOSFET Temperature: 41°F / 5.0°C\n"},
        {"no motor line when every status has bit 4 set",
         {10, 3, 1, 6, 7},
         Bytes{0x00, 99, 99} + Bytes{0x80, 0, 0} + Bytes{0x10, 50, 9} + Bytes{0x7F, 40, 8},
         "Latest Session: 0 minute 0 seconds\n\n"
         "Max. MOSFET Temperature: 41°F / 5.0°C\n"},
        {"a type listed twice adds its line twice, from the same accumulator",
         {1, 3, 3, 5, 3},
         Bytes{50, 1, 60} + Bytes{70, 2, 40},
         "Latest Session: 0 minute 2 seconds\n\n"
         "Min. Battery Voltage: 4.0V\n"
         "Max. ESC Temperature: 34°F / 1.1°C\n"
         "Min. Battery Voltage: 4.0V\n"},
        {"no records anywhere", kHead1345, {}, "DataLog Buffer is EMPTY."},
        {"only empty records", kHead1345, repeat(kEmpty5, 3), "DataLog Buffer is EMPTY."},
        {"a marker after the last data", kHead1345, rec(0, 80, 1, 1) + kMarker5 + kEmpty5,
         "DataLog Buffer is EMPTY."},
        {"data shorter than one record", kHead1345, {1, 80, 1, 0}, "DataLog Buffer is EMPTY."},
        {"record size 0", {10, 2, 0, 0}, {1, 2, 3}, "DataLog Buffer is EMPTY."},
        {"a channel of no width at the end of the record",
         {1, 2, 3, 0},
         {50},
         "Latest Session: 0 minute 1 seconds\n\nMin. Battery Voltage: 5.0V\n"},
        {"head without channel count", {10}, {1, 2, 3}, "DataLog Buffer is EMPTY."},
        {"sample rate 0 counts records",
         {0, 2, 3, 5},
         Bytes{80, 30} + Bytes{81, 31} + Bytes{82, 32},
         "Latest Session: 3 records (sample rate unknown)\n\n"
         "Min. Battery Voltage: 8.0V\n"
         "Max. ESC Temperature: 64°F / 17.8°C\n"},
        {"unknown type 11 takes one byte",
         {1, 3, 5, 11, 3},
         Bytes{9, 0xEE, 64} + Bytes{9, 0xEE, 65},
         "Latest Session: 0 minute 2 seconds\n\n"
         "Max. ESC Temperature: 41°F / 5.0°C\n"
         "Min. Battery Voltage: 6.4V\n"},
        {"head longer than its block keeps the types present",
         {1, 9, 3, 5},
         Bytes{64, 9} + Bytes{65, 9},
         "Latest Session: 0 minute 2 seconds\n\n"
         "Min. Battery Voltage: 6.4V\n"
         "Max. ESC Temperature: 41°F / 5.0°C\n"},
        {"speed before voltage: the newest record's own voltage",
         {1, 2, 4, 3},
         Bytes{5, 0, 66} + Bytes{10, 0, 77},
         "Latest Session: 0 minute 2 seconds\n\n"
         "Max. Motor RPM: 1000 @ 7.7V\n"
         "Min. Battery Voltage: 6.6V\n"},
        {"speed before voltage: an older maximum takes the voltage read before it",
         {1, 2, 4, 3},
         Bytes{20, 0, 66} + Bytes{5, 0, 77},
         "Latest Session: 0 minute 2 seconds\n\n"
         "Max. Motor RPM: 2000 @ 7.7V\n"
         "Min. Battery Voltage: 6.6V\n"},
        {"no voltage channel: speed without voltage",
         {1, 2, 1, 4},
         Bytes{0, 0x59, 1},
         "Latest Session: 0 minute 1 seconds\n\n"
         "Max. Motor RPM: 34500\n"},
        {"length shorter than the buffer", kHead1345, rec(0, 80, 1, 1) + rec(0, 50, 1, 1),
         "Latest Session: 0 minute 0 seconds\n\n"
         "Min. Battery Voltage: 8.0V\n"
         "Max. Motor RPM: 100 @ 8.0V\n"
         "Max. ESC Temperature: 33°F / 0.6°C\n",
         5},
        {"length beyond the buffer", kHead1345, rec(0, 80, 1, 1),
         "Latest Session: 0 minute 0 seconds\n\n"
         "Min. Battery Voltage: 8.0V\n"
         "Max. Motor RPM: 100 @ 8.0V\n"
         "Max. ESC Temperature: 33°F / 0.6°C\n",
         4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative length means the whole data; other lengths are cut to 16 bits. The 4000 case
        // shows that a length past the buffer reads only the bytes present.
        const auto length = static_cast<uint16_t>(c.length < 0 ? c.data.size() : c.length);
        EXPECT_EQ(utf8(ShowBlackBoxSummary(c.head, c.data, length)), c.expected);
    }
}

// Compares the UTF-16 text without utf8, so the degree sign must be U+00B0 itself. Head {1, 1, 5}
// gives rate 1 and one type-5 channel. One record of 100 gives 1 second and 132°F / 55.6°C.
TEST(BlackBoxSummary, DegreeSignIsU00B0) {
    EXPECT_EQ(ShowBlackBoxSummary(Bytes{1, 1, 5}, Bytes{100}, 1),
              u"Latest Session: 0 minute 1 seconds\n\nMax. ESC Temperature: 132\u00B0F / "
              u"55.6\u00B0C\n");
}

}  // namespace
}  // namespace torvik::datalog
