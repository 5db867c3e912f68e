// Stored runs: the runs of simulated BlackBoxes with the summary's figures, the file format's
// round trip, and the files the reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalog/model/blackbox_format.h"
#include "datalog/model/blackbox_runs.h"
#include "datalog/model/blackbox_summary.h"
#include "demo/demo_tables.h"
#include "runs/model/run_file.h"
#include "sim/blackbox_gen.h"

namespace torvik::runs {
namespace {

using Bytes = std::vector<uint8_t>;

RunEsc gtEsc() {
    return {0x5A, 'V', 21, 20, 0xFF, 0xFF, "Zentra GT"};
}

RunSettings gtSettings() {
    return {0x83, demo::demoParamBlock(demo::DemoModel::ZentraGT),
            demo::demoAttribTable(demo::DemoModel::ZentraGT)};
}

sim::GeneratedBlackBox simBlackBox(uint32_t seed, const char* layout = "standard") {
    sim::BlackBoxGenOptions o;
    o.seed = seed;
    o.layout = *sim::blackBoxLayoutByName(layout);
    return sim::generateBlackBox(o);
}

TEST(RunsOfBlackBox, SimulatedLogsGiveEveryRunWithTheSummarysFigures) {
    for (const auto& [seed, layoutName] :
         {std::pair{3u, "standard"}, std::pair{11u, "extended"}, std::pair{12u, "basic"}}) {
        SCOPED_TRACE(layoutName);
        const sim::GeneratedBlackBox box = simBlackBox(seed, layoutName);
        const auto length = uint16_t(box.data.size());
        const std::vector<StoredRun> runs =
            runsOfBlackBox(gtEsc(), 1767225600000, box.head, box.data, length, gtSettings());
        ASSERT_EQ(runs.size(), box.runs.size());
        const datalog::BlackBoxLog log(box.head, box.data, length);
        const datalog::BlackBoxLayout& layout = log.layout();
        for (size_t r = 0; r < runs.size(); ++r) {
            const StoredRun& run = runs[r];
            EXPECT_EQ(run.info.runNumber, r + 1);
            EXPECT_EQ(run.info.runCount, runs.size());
            EXPECT_EQ(run.info.head, box.head);
            ASSERT_TRUE(run.settings);
            // The records are the generated ones, value by value.
            const auto& expected = box.runs[r].records;
            ASSERT_EQ(run.records.size(), expected.size() * layout.recordSize);
            for (size_t i = 0; i < expected.size(); ++i)
                for (size_t c = 0; c < layout.channels.size(); ++c)
                    ASSERT_EQ(datalog::RawChannelValue(layout.channels[c],
                                                       &run.records[i * layout.recordSize]),
                              expected[i][c]);
            // The figures are those the summary gives when this run is the latest one: the
            // block cut after the run's last record.
            const size_t end = log.runs()[r].records.back() + layout.recordSize;
            const Bytes cut(box.data.begin(), box.data.begin() + std::ptrdiff_t(end));
            EXPECT_EQ(run.info.figures,
                      datalog::SummarizeLatestRun(layout, datalog::WholeRecords(layout, cut, end)));
            EXPECT_EQ(datalog::SummaryText(layout, run.info.figures),
                      datalog::ShowBlackBoxSummary(box.head, cut, uint16_t(end)));
        }
    }
    // Different seeds give different runs (and ids); the same blocks the same ones.
    const auto a = simBlackBox(3);
    const auto b = simBlackBox(4);
    const auto runsA = runsOfBlackBox(gtEsc(), 1, a.head, a.data, uint16_t(a.data.size()), {});
    const auto runsB = runsOfBlackBox(gtEsc(), 2, b.head, b.data, uint16_t(b.data.size()), {});
    const auto again = runsOfBlackBox(gtEsc(), 3, a.head, a.data, uint16_t(a.data.size()), {});
    EXPECT_NE(runId(runsA.back()), runId(runsB.back()));
    EXPECT_NE(runsA.back().info.figures, runsB.back().info.figures);
    EXPECT_EQ(runId(runsA.back()), runId(again.back()));
    EXPECT_TRUE(isRunId(runId(runsA.back())));
    // The same bytes from another model are another run.
    RunEsc other = gtEsc();
    other.modelCode = 0x6A;
    EXPECT_NE(runId(runsOfBlackBox(other, 3, a.head, a.data, uint16_t(a.data.size()), {}).back()),
              runId(runsA.back()));
}

TEST(RunsOfBlackBox, KeepsTheRunsBytesBetweenMarkersAndLeavesUnusableSettingsOut) {
    // Status, voltage (2-byte records): records before the first marker form a run of their
    // own; an empty record inside a run is kept, those after the last run are not.
    const Bytes head = {10, 2, 1, 3, 0xEE, 0xEE};  // two padding bytes after the channels
    const Bytes data = {0x10, 70, 0x80, 0,    0x10, 80, 0xFF, 0xFF, 0x11, 75,
                        0x80, 0,  0xFF, 0xFF, 0x10, 90, 0xFF, 0xFF, 0xFF};
    RunSettings broken = gtSettings();
    broken.paramBlock.resize(20);  // 12 profiles of 30 bytes cannot fit
    const auto runs = runsOfBlackBox(gtEsc(), 5, head, data, uint16_t(data.size()), broken);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].records, (Bytes{0x10, 70}));
    EXPECT_EQ(runs[1].records, (Bytes{0x10, 80, 0xFF, 0xFF, 0x11, 75}));
    EXPECT_EQ(runs[1].info.figures.runLength, 2u);
    EXPECT_EQ(runs[2].records, (Bytes{0x10, 90}));
    EXPECT_EQ(runs[2].info.head, (Bytes{10, 2, 1, 3}));
    for (const StoredRun& run : runs) {
        EXPECT_FALSE(run.settings);
        EXPECT_FALSE(run.info.hasSettings);
    }
    EXPECT_NE(checkRunSettings(broken), "");
    EXPECT_EQ(checkRunSettings(gtSettings()), "");

    // A cleared log, or a head without a record, has no runs.
    EXPECT_TRUE(runsOfBlackBox(gtEsc(), 5, head, Bytes(40, 0xFF), 40, {}).empty());
    EXPECT_TRUE(
        runsOfBlackBox(gtEsc(), 5, Bytes{10, 1, 0}, data, uint16_t(data.size()), {}).empty());
}

StoredRun sampleRun(bool withSettings) {
    const auto box = simBlackBox(21);
    auto runs =
        runsOfBlackBox(gtEsc(), 1767225600123, box.head, box.data, uint16_t(box.data.size()),
                       withSettings ? std::optional(gtSettings()) : std::nullopt);
    return runs.back();
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

TEST(RunFile, RoundTripsWithAndWithoutSettings) {
    for (const bool withSettings : {true, false}) {
        StoredRun run = sampleRun(withSettings);
        run.info.esc.modelName = "Zentra GT \xC2\xB0";
        const RunParse parsed = parseRun(bytesOf(serializeRun(run)));
        ASSERT_TRUE(parsed.run) << parsed.error;
        EXPECT_EQ(*parsed.run, run);
        EXPECT_EQ(parsed.run->info.hasSettings, withSettings);
    }
}

// Rewrites the check word after a change, so that the reader looks past it.
Bytes resealed(Bytes bytes) {
    bytes.resize(bytes.size() - 4);
    // The check word is CRC-32 over everything before it; compute it the slow way here.
    uint32_t c = 0xFFFFFFFFu;
    for (const uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c = ~c;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(c >> (8 * i)));
    return bytes;
}

TEST(RunFile, RefusesForeignDamagedAndNewerFiles) {
    const StoredRun run = sampleRun(true);
    const Bytes good = bytesOf(serializeRun(run));
    ASSERT_TRUE(parseRun(good).run);
    // Offsets in the file: magic (8), version (2), then the source section (5 + 18 + name).
    const size_t version = 8;
    const size_t firstSection = 10;
    const size_t headBody = firstSection + 5 + 18 + run.info.esc.modelName.size() + 5;
    StoredRun wrongFigures = run;
    wrongFigures.info.figures.maxEscTemp += 1;
    StoredRun marker = run;
    marker.records[marker.records.size() / 2 / run.info.layout().recordSize *
                   run.info.layout().recordSize] = 0x80;

    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;  // the start of the message
    };
    const auto with = [&](size_t at, uint8_t value, bool reseal) {
        Bytes b = good;
        b.at(at) = value;
        return reseal ? resealed(b) : b;
    };
    // The good file with `sections` (tag, u32 length, body each) in front of its own.
    const auto withSections = [&](const Bytes& sections) {
        Bytes b = good;
        b.insert(b.begin() + firstSection, sections.begin(), sections.end());
        return resealed(b);
    };
    const auto section = [](uint8_t tag, const Bytes& body) {
        const auto n = uint32_t(body.size());
        Bytes b = {tag, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    // The source section (its name grown or its fixed part cut) in place of the good one.
    const size_t sourceEnd = firstSection + 5 + 18 + run.info.esc.modelName.size();
    const auto withSource = [&](Bytes body) {
        Bytes b(good.begin(), good.begin() + firstSection);
        const Bytes s = section(1, body);
        b.insert(b.end(), s.begin(), s.end());
        b.insert(b.end(), good.begin() + sourceEnd, good.end());
        return resealed(b);
    };
    const Bytes source(good.begin() + firstSection + 5, good.begin() + sourceEnd);
    Bytes longName = source;
    longName.insert(longName.end(), 1000, 'n');
    Bytes emptySections;
    for (int i = 0; i < 20000; ++i) {
        const Bytes empty = section(0, {});
        emptySections.insert(emptySections.end(), empty.begin(), empty.end());
    }
    const std::vector<Case> cases = {
        {"empty", {}, "not a Torvik run file"},
        {"settings file", bytesOf("{\"format\": \"torvik-settings\"}"), "not a Torvik run file"},
        {"magic only", Bytes(good.begin(), good.begin() + 8), "damaged: the file is cut off"},
        {"cut off", Bytes(good.begin(), good.end() - 100), "damaged: check word"},
        {"one bit flipped", with(good.size() / 2, good[good.size() / 2] ^ 0x04, false),
         "damaged: check word"},
        {"newer format", with(version, 2, true), "made by a newer Torvik Panel"},
        {"format 0", with(version, 0, true), "damaged: format version 0"},
        {"unknown section", with(firstSection, 9, true), "damaged: unknown section 9"},
        {"section too long", with(firstSection + 4, 0x7F, true), "damaged: a section runs past"},
        {"head count", with(headBody + 1, uint8_t(run.info.head[1] + 1), true),
         "damaged: the head's channel count"},
        {"figures", bytesOf(serializeRun(wrongFigures)), "damaged: the figures do not match"},
        {"marker inside", bytesOf(serializeRun(marker)), "damaged: a run-start marker"},
        {"too large", Bytes(kMaxRunFileBytes + 1, 0), "too large for a run file"},
        // The shapes a hostile file takes: sections the format does not know (many, empty),
        // a section given twice, a text longer than its field, a field of the wrong size.
        {"many empty sections", withSections(emptySections), "damaged: unknown section 0"},
        {"a section given twice", withSections(section(1, source)),
         "damaged: section 1 appears twice"},
        {"a long model name", withSource(longName), "damaged: the source section has 1"},
        {"a source cut short", withSource(Bytes(source.begin(), source.begin() + 10)),
         "damaged: the source section has 10 bytes"},
        {"figures of another size",
         [&] {
             const size_t at = sourceEnd + 5 + run.info.head.size() + 5 + run.records.size();
             Bytes b(good.begin(), good.begin() + at);
             const Bytes figures = section(4, Bytes(13, 0));
             b.insert(b.end(), figures.begin(), figures.end());
             b.insert(b.end(), good.begin() + at + 5 + 12, good.end());
             return resealed(b);
         }(),
         "damaged: the figures section has 13 bytes"},
    };
    for (const Case& c : cases) {
        const RunParse parsed = parseRun(c.bytes);
        EXPECT_FALSE(parsed.run) << c.what;
        EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << c.what << ": " << parsed.error;
    }
    // A list trusts the stored figures once the check word holds; a whole read does not. Both
    // refuse a file whose record count disagrees.
    EXPECT_TRUE(parseRunInfo(bytesOf(serializeRun(wrongFigures))).info);
    StoredRun wrongCount = run;
    wrongCount.info.figures.runLength += 1;
    EXPECT_FALSE(parseRunInfo(bytesOf(serializeRun(wrongCount))).info);
    for (const Case& c : cases) {
        if (c.what != std::string("figures")) {
            EXPECT_FALSE(parseRunInfo(c.bytes).info) << c.what;
        }
    }
}

}  // namespace
}  // namespace torvik::runs
