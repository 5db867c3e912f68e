// Splitting a BlackBox log into runs and its CSV export.
#include <gtest/gtest.h>

#include <vector>

#include "datalog/model/blackbox_runs.h"

namespace torvik::datalog {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Layout: rate 10, status, voltage, speed (u16): records of four bytes.
const Bytes kHead = {10, 3, 1, 3, 4};
const Bytes kMarker = {0x80, 0, 0, 0};
const Bytes kEmpty = {0xFF, 0xFF, 0xFF, 0xFF};
Bytes rec(uint8_t status, uint8_t volt, uint16_t speed) {
    return {status, volt, static_cast<uint8_t>(speed & 0xFF), static_cast<uint8_t>(speed >> 8)};
}

std::vector<std::vector<uint8_t>> firstBytesOfRuns(const BlackBoxLog& log) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& run : log.runs()) {
        out.emplace_back();
        for (size_t offset : run.records)
            out.back().push_back(log.record(offset)[0]);
    }
    return out;
}

TEST(BlackBoxRuns, SplitAtMarkersSkippingEmptyRecords) {
    // Records before the first marker, an empty record inside a run, two markers in a row and
    // empty records at the end.
    const Bytes data = join({rec(1, 0, 0), rec(2, 0, 0), kMarker, rec(3, 0, 0), kEmpty,
                             rec(4, 0, 0), kMarker, kMarker, rec(5, 0, 0), kEmpty, kEmpty});
    const BlackBoxLog log(kHead, data, static_cast<uint16_t>(data.size()));
    EXPECT_EQ(firstBytesOfRuns(log), (std::vector<std::vector<uint8_t>>{{1, 2}, {3, 4}, {5}}));
    ASSERT_NE(log.latestRun(), nullptr);
    EXPECT_EQ(log.latestRun(), &log.runs().back());

    // A log ending with a marker has no latest run; the earlier runs stay.
    const Bytes ended = join({kMarker, rec(1, 0, 0), kMarker, kEmpty});
    const BlackBoxLog endedLog(kHead, ended, static_cast<uint16_t>(ended.size()));
    EXPECT_EQ(endedLog.latestRun(), nullptr);
    EXPECT_EQ(firstBytesOfRuns(endedLog), (std::vector<std::vector<uint8_t>>{{1}}));
    EXPECT_EQ(BlackBoxCsv(endedLog, CsvRuns::Latest),
              "time [s],status,battery voltage [V],motor speed [rpm]\n");
}

TEST(BlackBoxRuns, CsvOfLatestAndAllRuns) {
    const Bytes data = join({kMarker,
                             rec(7, 81, 1),
                             kMarker,
                             rec(0, 74, 345),
                             kEmpty,
                             rec(16, 126, 65535),
                             rec(1, 0, 0),
                             {0x11, 0x22}});
    const BlackBoxLog log(kHead, data, static_cast<uint16_t>(data.size()));
    EXPECT_EQ(BlackBoxCsv(log, CsvRuns::Latest),
              "time [s],status,battery voltage [V],motor speed [rpm]\n"
              "0.000,0,7.4,34500\n"
              "0.100,16,12.6,6553500\n"
              "0.200,1,0.0,0\n");
    EXPECT_EQ(BlackBoxCsv(log, CsvRuns::All),
              "time [s],run,status,battery voltage [V],motor speed [rpm]\n"
              "0.000,1,7,8.1,100\n"
              "0.000,2,0,7.4,34500\n"
              "0.100,2,16,12.6,6553500\n"
              "0.200,2,1,0.0,0\n");
}

TEST(BlackBoxRuns, CsvColumnsOfUnusualHeads) {
    // Rate 0 counts records; a type of no width has no column; a repeated type is numbered;
    // temperatures in degrees Celsius; unknown and unsummarised types give raw values.
    const Bytes head = {0, 7, 5, 0, 5, 200, 8, 6, 7};
    const Bytes data = join({{100, 0, 0xAB, 0x34, 0x12, 9, 255}, {1, 2, 3, 4, 5, 6, 7}});
    const BlackBoxLog log(head, data, static_cast<uint16_t>(data.size()));
    EXPECT_EQ(BlackBoxCsv(log, CsvRuns::Latest),
              "record,ESC temperature [°C],ESC temperature 2 [°C],type 200,type 8,"
              "motor temperature [°C],MOSFET temperature [°C]\n"
              "0,55.6,0.0,171,4660,5.0,141.7\n"
              "1,0.6,1.1,3,1284,3.3,3.9\n");
}

TEST(BlackBoxRuns, NothingToReadGivesTheHeaderOnly) {
    struct Case {
        const char* name;
        Bytes head;
        Bytes data;
        uint16_t length;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"no head", {}, {1, 2, 3}, 3, "record,run\n"},
        {"record size 0", {10, 1, 0}, {1, 2, 3}, 3, "time [s],run\n"},
        {"length 0", kHead, rec(1, 2, 3), 0,
         "time [s],run,status,battery voltage [V],motor speed [rpm]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlackBoxLog log(c.head, c.data, c.length);
        EXPECT_TRUE(log.runs().empty());
        EXPECT_EQ(BlackBoxCsv(log, CsvRuns::All), c.expected);
    }
}

}  // namespace
}  // namespace torvik::datalog
