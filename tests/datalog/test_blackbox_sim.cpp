// The simulator's BlackBox: its generated blocks as the summary and the CSV export see them, and
// the reads and the reset through the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "datalog/model/blackbox_runs.h"
#include "datalog/model/blackbox_summary.h"
#include "link/data_block.h"
#include "sim/blackbox_gen.h"
#include "tests/support/link_harness.h"

namespace torvik {
namespace {

using sim::BlackBoxGenOptions;
using sim::GeneratedBlackBox;

// The layout lookup is dereferenced unchecked, so only layout names the generator knows may be
// passed. motorSensor defaults to true.
BlackBoxGenOptions optionsFor(const char* layout, uint32_t seed, bool motorSensor = true) {
    BlackBoxGenOptions o;
    o.layout = *sim::blackBoxLayoutByName(layout);
    o.seed = seed;
    o.motorSensor = motorSensor;
    return o;
}

// Splits on newlines and then on commas, with no quoting. The header is row 0, and a trailing
// comma yields no empty last cell.
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        rows.emplace_back();
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            rows.back().push_back(cell);
    }
    return rows;
}

// What a raw value means in the CSV's units, and how far its printed form may lie from it.
std::pair<double, double> meaning(uint8_t type, uint16_t raw) {
    // Type 3 is tenths of a volt and type 4 hundreds of rpm, exact. Types 5 to 7 are raw*5/9 °C,
    // where 0.051 allows for one-decimal rounding: raw 100 gives 55.56, printed as 55.6. Other
    // types compare raw.
    switch (type) {
        case 3:
            return {raw / 10.0, 0.051};
        case 4:
            return {raw * 100.0, 0};
        case 5:
        case 6:
        case 7:
            return {raw * 5.0 / 9.0, 0.051};
        default:
            return {raw, 0};
    }
}

// For every named layout, each generated record must appear in order as one CSV row. Rows carry
// run numbers from 1, and time restarts at zero in each run.
TEST(BlackBoxSim, CsvOfEveryRunHoldsTheGeneratedValues) {
    for (const char* layout : {"standard", "basic", "extended"}) {
        SCOPED_TRACE(layout);
        const BlackBoxGenOptions options = optionsFor(layout, 7);
        const GeneratedBlackBox box = sim::generateBlackBox(options);
        // The generated block fills exactly dataLength bytes and ends in 0xFF, the empty-record
        // byte.
        ASSERT_EQ(box.data.size(), options.dataLength);
        ASSERT_EQ(box.runs.size(), 3u);
        EXPECT_EQ(box.data.back(), 0xFF);

        const datalog::BlackBoxLog log(box.head, box.data, static_cast<uint16_t>(box.data.size()));
        const auto rows = csvRows(datalog::BlackBoxCsv(log, datalog::CsvRuns::All));
        const auto& types = options.layout.channelTypes;
        // The header is time, run and one column per channel type.
        ASSERT_EQ(rows.at(0).size(), 2 + types.size());
        size_t row = 1;
        for (size_t r = 0; r < box.runs.size(); ++r) {
            const auto& records = box.runs[r].records;
            for (size_t i = 0; i < records.size(); ++i, ++row) {
                ASSERT_LT(row, rows.size());
                const auto& cells = rows[row];
                ASSERT_EQ(cells.size(), 2 + types.size()) << "row " << row;
                // Time is the index within the run divided by the sample rate. The CSV prints
                // three decimals, hence the 0.0005 tolerance.
                EXPECT_NEAR(std::stod(cells[0]), double(i) / options.layout.sampleRate, 0.0005);
                EXPECT_EQ(cells[1], std::to_string(r + 1));
                for (size_t c = 0; c < types.size(); ++c) {
                    const auto [value, tolerance] = meaning(types[c], records[i][c]);
                    EXPECT_NEAR(std::stod(cells[2 + c]), value, tolerance)
                        << "row " << row << " channel " << c;
                }
            }
        }
        // Reaching the last row exactly means the CSV has no rows beyond the generated records.
        EXPECT_EQ(row, rows.size());
    }
}

// The same seed must give identical bytes and a different seed different bytes.
TEST(BlackBoxSim, GeneratorFollowsItsSeed) {
    const auto a = sim::generateBlackBox(optionsFor("standard", 1));
    EXPECT_EQ(sim::generateBlackBox(optionsFor("standard", 1)).data, a.data);
    EXPECT_NE(sim::generateBlackBox(optionsFor("standard", 2)).data, a.data);
    // Runs that do not fit are cut short, and those beyond the block left out.
    BlackBoxGenOptions full = optionsFor("basic", 3);
    full.dataLength = 1000;
    full.runs = 50;
    const auto cut = sim::generateBlackBox(full);
    size_t records = 0;
    for (const auto& run : cut.runs)
        records += run.records.size() + 1;  // with its marker
    // The basic layout's records are 5 bytes, so 1000 bytes hold 200 slots. Each slot is taken by
    // a record or a run's marker, so runs that overflow fill the block completely.
    EXPECT_EQ(records, 1000u / 5);
    EXPECT_LT(cut.runs.size(), 50u);
}

// The summary text of the generator's latest run, worked out from its values; the named
// layouts list each type once, voltage before speed.
std::string expectedSummary(const BlackBoxGenOptions& options, const sim::GeneratedRun& run) {
    // Walks the run newest first, so the strict ">" on speed keeps the newest of equal maxima.
    // voltageAtMax is taken from that same record. The motor line needs a status byte with bit 4
    // clear.
    const auto& types = options.layout.channelTypes;
    // minVoltage starts at 255, the largest byte. maxSpeed starts at -1 so that a run of zero
    // speeds still sets a maximum and its voltage.
    int minVoltage = 255, maxSpeed = -1, voltageAtMax = 0;
    // Indexed by the type number itself, so types 5 to 7 use slots 5 to 7.
    int maxTemp[8] = {};
    bool motorSensorSeen = false;
    for (size_t i = run.records.size(); i-- > 0;) {
        const auto& v = run.records[i];
        for (size_t c = 0; c < types.size(); ++c) {
            if (types[c] == 1 && (v[c] & 0x10) == 0)
                motorSensorSeen = true;
            if (types[c] == 3)
                minVoltage = std::min<int>(minVoltage, v[c]);
            if (types[c] == 4 && v[c] > maxSpeed) {
                maxSpeed = v[c];
                for (size_t k = 0; k < types.size(); ++k)
                    if (types[k] == 3)
                        voltageAtMax = v[k];
            }
            if (types[c] >= 5 && types[c] <= 7)
                maxTemp[types[c]] = std::max<int>(maxTemp[types[c]], v[c]);
        }
    }
    // Whole seconds by integer division, which assumes a nonzero rate: 125 records at 10 per
    // second give 12 seconds.
    const size_t seconds = run.records.size() / options.layout.sampleRate;
    char line[128];
    std::snprintf(line, sizeof line, "Latest Session: %zu minute %zu seconds\n\n", seconds / 60,
                  seconds % 60);
    std::string text = line;
    const char* names[8] = {"", "", "", "", "", "ESC", "Motor", "MOSFET"};
    for (uint8_t t : types) {
        // Emptying the buffer makes types with no summary line, such as status, append nothing.
        line[0] = 0;
        if (t == 3)
            std::snprintf(line, sizeof line, "Min. Battery Voltage: %.1fV\n", minVoltage / 10.0);
        if (t == 4)
            std::snprintf(line, sizeof line, "Max. Motor RPM: %d00 @ %.1fV\n", maxSpeed,
                          voltageAtMax / 10.0);
        if (t >= 5 && t <= 7 && (t != 6 || motorSensorSeen))
            std::snprintf(line, sizeof line, "Max. %s Temperature: %d\u00B0F / %.1f\u00B0C\n",
                          names[t], maxTemp[t] + 32, maxTemp[t] * 5.0 / 9.0);
        text += line;
    }
    return text;
}

// Encodes UTF-16 as UTF-8 only for code points below U+0800, which covers the degree sign U+00B0
// (bytes C2 B0).
std::string utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

TEST(BlackBoxSim, SummaryDescribesTheLatestGeneratedRun) {
    const std::vector<BlackBoxGenOptions> cases = {
        optionsFor("standard", 11), optionsFor("standard", 12, false), optionsFor("basic", 13),
        optionsFor("extended", 14)};
    for (const auto& options : cases) {
        SCOPED_TRACE(options.seed);
        const GeneratedBlackBox box = sim::generateBlackBox(options);
        const std::string text = utf8(datalog::ShowBlackBoxSummary(
            box.head, box.data, static_cast<uint16_t>(box.data.size())));
        // The summary is compared with the text worked out from the generator's last run.
        EXPECT_EQ(text, expectedSummary(options, box.runs.back()));
        const auto& types = options.layout.channelTypes;
        // The motor line must appear only when the layout has a type-6 channel and the generator's
        // motorSensor option is on.
        const bool motorChannel = std::find(types.begin(), types.end(), 6) != types.end();
        EXPECT_EQ(text.find("Motor Temperature") != std::string::npos,
                  motorChannel && options.motorSensor);
    }
}

TEST(BlackBoxSim, ResetErasesTheLogWithoutAnAnswer) {
    // Drives the simulator directly, with no link. A read request is answered with Next.
    // CmdResetBlackBox sends nothing back yet fills the whole data block with 0xFF, and is counted
    // once.
    sim::EscSimulator d;
    d.powerUp();
    d.receive(proto::Next);
    sim::installBlackBox(d, sim::generateBlackBox(optionsFor("standard", 1)));
    // The size is taken before the reset so the erased block can be compared length for length.
    const size_t size = d.block(CmdReadBlackBoxData)->size();
    (void)d.takeOutput();
    d.receive(proto::ReadRequest);
    EXPECT_EQ(d.takeOutput(), std::vector<uint8_t>{proto::Next});
    d.receive(CmdResetBlackBox);
    EXPECT_TRUE(d.takeOutput().empty());
    EXPECT_EQ(*d.block(CmdReadBlackBoxData), std::vector<uint8_t>(size, 0xFF));
    EXPECT_EQ(d.readRequests(CmdResetBlackBox), 1);
}

// Reads the way the DataLog dialog does: head, data; reset, which stalls, then the data again.
TEST(BlackBoxSim, ReadsAndResetThroughTheLink) {
    testing::LinkHarness h;
    const GeneratedBlackBox box = sim::generateBlackBox(optionsFor("standard", 5));
    sim::installBlackBox(h.device, box);
    // The link loop runs on this thread. The test waits for the identity, then for Idle with
    // nothing pending to send. Keep-alive is switched off for the reads below.
    h.startWithoutThread();
    ASSERT_TRUE(h.runUntilEvent(IdentityReceived));
    ASSERT_TRUE(h.runUntil([&] { return h.state() == Idle && h.in.txCount == 0; }));
    h.port.keepAliveEnabled = false;

    auto read = [&](uint8_t code) {
        DataBlock block;
        block.code = code;
        block.count = 1;
        // Clearing the sink lets each read's events be counted from empty.
        h.sink.clear();
        EXPECT_TRUE(h.link.beginRead(block));
        EXPECT_TRUE(h.runUntilEvent(ReadDone));
        return block;
    };
    const DataBlock head = read(CmdReadBlackBoxHead);
    const DataBlock data = read(CmdReadBlackBoxData);
    EXPECT_EQ(head.data, box.head);
    EXPECT_EQ(data.data, box.data);
    EXPECT_EQ(data.length, box.data.size());
    EXPECT_NE(datalog::ShowBlackBoxSummary(head.data, data.data, data.length),
              datalog::kEmptyLogText);

    DataBlock reset;
    reset.code = CmdResetBlackBox;
    reset.count = 1;
    h.sink.clear();
    ASSERT_TRUE(h.link.beginRead(reset));
    // The reset gets no answer, so the read ends in ReadTimeout with the command code in lParam
    // and never in ReadDone. abandonRead drops it before the next read.
    ASSERT_TRUE(h.runUntilEvent(ReadTimeout));
    EXPECT_EQ(h.sink.events().back().lParam, CmdResetBlackBox);
    EXPECT_EQ(h.sink.count(ReadDone), 0);
    h.link.abandonRead();

    const DataBlock cleared = read(CmdReadBlackBoxData);
    // The block keeps its length but is all 0xFF, so the summary falls back to the empty-log text.
    EXPECT_EQ(cleared.data, std::vector<uint8_t>(box.data.size(), 0xFF));
    EXPECT_EQ(datalog::ShowBlackBoxSummary(head.data, cleared.data, cleared.length),
              datalog::kEmptyLogText);
}

}  // namespace
}  // namespace torvik
