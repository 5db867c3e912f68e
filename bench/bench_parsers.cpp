// Time per MiB of every parser of outside data: an ordinary input beside the worst shapes found
// so far (long lists of small objects, deep nesting, long texts, unknown and repeated keys, many
// records, markers or lines), each within its parser's size limit. Small inputs are parsed again
// and again until a MiB or more has gone through. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "datalog/model/blackbox_runs.h"
#include "datalog/model/blackbox_summary.h"
#include "demo/demo_tables.h"
#include "firmware/model/firmware_db.h"
#include "firmware/model/flash_journal.h"
#include "link/torvik_link_core.h"
#include "platform/clock.h"
#include "platform/hid/hid_report_descriptor.h"
#include "platform/hid_transport.h"
#include "runs/model/run_file.h"
#include "settings/model/settings_file.h"
#include "sim/blackbox_gen.h"
#include "sim/fake_hid_adapter.h"

using namespace torvik;

namespace {

// One MiB in bytes (1,048,576). It is both the least input each measurement must parse and the
// unit in which the figures are given.
constexpr double kMiB = 1024.0 * 1024.0;
// Each figure is the median of this many measurements, each at least this long.
constexpr int kMeasurements = 3;
// A measurement ends only when both limits are passed: at least 60 ms and at least one MiB parsed.
// A large input may need a single round, while a tiny one is parsed thousands of times.
constexpr double kMinMeasurementMs = 60;

using Parse = std::function<void(const std::string&)>;

// One named input for a parser, held whole in memory and parsed unchanged on every round.
struct Shape {
    std::string name;
    std::string input;
};

// A parser under test. `parse` calls its real entry point and drops the result. `main` takes the
// first shape's figure as the baseline and the largest figure among the others as the worst.
struct Parser {
    std::string name;
    Parse parse;
    std::vector<Shape> shapes;  // the first is the ordinary input
};

// `msPerMiB` makes inputs of different sizes comparable. `usPerParse` is the cost of one call on
// this exact input.
struct Figure {
    double msPerMiB = 0;
    double usPerParse = 0;
};

// Example: a 10,240-byte input at 0.01 ms a parse needs 6,000 rounds to reach 60 ms. That is
// 61,440,000 bytes, or 58.59 MiB, giving 60 / 58.59 = 1.02 ms/MiB and 60,000 / 6,000 = 10 us a
// parse.
Figure measure(const Parse& parse, const std::string& input) {
    std::vector<Figure> figures;
    for (int m = 0; m < kMeasurements; ++m) {
        size_t rounds = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        // A do-while, so every measurement parses at least once before the clock is read.
        do {
            parse(input);
            ++rounds;
            // Elapsed time is taken from the start of the measurement, so it also covers the clock
            // reads and the std::function call.
            elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        } while (elapsed < kMinMeasurementMs || double(rounds * input.size()) < kMiB);
        // Both numbers come from the same total: milliseconds over MiB parsed, and microseconds
        // over rounds.
        figures.push_back(
            {elapsed / (double(rounds * input.size()) / kMiB), elapsed * 1000 / double(rounds)});
    }
    // Sorted on ms/MiB only, so the `usPerParse` returned is the one from the measurement that has
    // the median ms/MiB.
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.msPerMiB < b.msPerMiB; });
    // With three measurements this is index 1, the middle one.
    return figures[kMeasurements / 2];
}

// A view over the string's own storage. It is valid only while `text` lives and is not changed.
std::span<const uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Copies each byte into one char of the string.
std::string text(const std::vector<uint8_t>& data) {
    return {data.begin(), data.end()};
}

// `unit` repeated after `head` and before `tail` until the whole is about `size` bytes.
std::string filled(const std::string& head, const std::string& unit, const std::string& tail,
                   size_t size, const std::string& separator = "") {
    std::string out = head;
    bool first = true;
    // The separator is counted even before the first unit, so the result never exceeds `size`
    // unless head and tail alone do. Example: "[", "{}", "]", size 10, "," gives "[{},{},{}]",
    // exactly 10 bytes.
    while (out.size() + unit.size() + separator.size() + tail.size() <= size) {
        if (!first)
            out += separator;
        out += unit;
        first = false;
    }
    return out + tail;
}

// ---- settings file ----------------------------------------------------------------------------

std::string goodSettings() {
    // A real Zentra GT settings file built from the demo tables. The fixed identity and time text
    // make the output the same on every run.
    const demo::DemoModel model = demo::DemoModel::ZentraGT;
    DeviceIdentity id;
    id.modelCode = demo::demoModelInfo(model).modelCode;
    id.versionLetter = 'V';
    id.versionNumber = 21;
    return settings::serialize(
        settings::makeSettingsFile(id, "Zentra GT", CmdReadParamsExt, demo::demoParamBlock(model),
                                   demo::demoAttribTable(model), "2026-12-16T17:59:25Z"));
}

// `good` with `member` ("key": value) added to its top object.
std::string withMember(const std::string& good, const std::string& member) {
    // Inserts before the last '}' of the text, with a leading comma. This relies on the top object
    // closing last and already having a member.
    std::string text = good;
    return text.insert(text.rfind('}'), "," + member);
}

// Each shape adds to the good file so the result stays under `settings::kMaxFileBytes`; `room` is
// the space that remains.
Parser settingsParser() {
    const std::string good = goodSettings();
    const size_t limit = settings::kMaxFileBytes;
    // The 64 bytes spare cover the key, quotes, comma and brackets around the added member.
    const size_t room = limit - good.size() - 64;
    // A profile's rows, repeated: every one is checked against the block.
    const size_t rowsAt = good.find("\"rows\": [") + 9;
    // The row is taken to end at its first '}', which holds only while a row has no nested object.
    const size_t rowEnd = good.find('}', rowsAt) + 1;
    const std::string row = good.substr(rowsAt, rowEnd - rowsAt);
    std::string manyRows = good;
    // About 900,000 bytes of copies of the first row, each followed by a comma, inserted ahead of
    // the original first row so the list stays well formed.
    manyRows.insert(rowsAt, filled("", row, ",", 900'000, ","));
    return {
        "settings file",
        [](const std::string& in) { (void)settings::parseSettingsFile(in); },
        {
            {"ordinary (Zentra GT)", good},
            {"many rows", manyRows},
            {"empty objects under an unknown key",
             withMember(good, filled("\"x\":[", "{}", "]", 600'000, ","))},
            {"empty objects past the entry limit",
             withMember(good, filled("\"x\":[", "{}", "]", room, ","))},
            {"numbers under an unknown key",
             withMember(good, filled("\"x\":[", "7", "]", 390'000, ","))},
            {"deep nesting, many times",
             withMember(good, filled("\"x\":[", std::string(15, '[') + std::string(15, ']'), "]",
                                     room, ","))},
            {"deep nesting past the limit",
             withMember(good, "\"x\":" + std::string(room / 2, '[') + std::string(room / 2, ']'))},
            {"a long text", withMember(good, "\"x\":\"" + std::string(room, 'n') + "\"")},
            {"long keys",
             withMember(good, filled("\"x\":{", "\"" + std::string(60'000, 'k') + "\":1", "}", room,
                                     ","))},
            {"a key given many times",
             withMember(good, filled("\"x\":{", "\"k\":1", "}", 390'000, ","))},
        }};
}

// ---- flash journal ----------------------------------------------------------------------------

std::string journalOf(size_t entries) {
    // Every entry gets a distinct id through the suffix i + 1. Only the last is left mid-write (27
    // of 96 blocks); every other entry is checked with all 96 done.
    std::vector<FlashEntry> list;
    for (size_t i = 0; i < entries; ++i) {
        FlashEntry e;
        e.id = "20261216T175925Z-4242-" + std::to_string(i + 1);
        e.program = "torvik-cli";
        e.startedAt = e.updatedAt = "2026-12-16T17:59:25Z";
        e.port = "usb:/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0";
        e.esc = DeviceIdentity{'Z', 0xA8, 'V', 21, 12, 0, 0xFF, 0xFF};
        e.image.origin = "/home/racer/firmware/zentra-gt-p23.fwu";
        // 64 characters, the length of a SHA-256 digest written in hex.
        e.image.sha256 = std::string(64, 'a');
        e.image.identity = {'Z', 'P', 23};
        e.image.blocks = 96;
        e.backup =
            "/home/racer/.local/share/torvik-panel/backups/"
            "5A_Zentra-GT_V2.1_20261216T175925Z.tvsettings";
        e.state = i + 1 == entries ? FlashState::Writing : FlashState::Checked;
        e.blocksTotal = 96;
        e.blocksDone = i + 1 == entries ? 27 : 96;
        e.note = "Firmware check: the ESC runs P2.3 as written.";
        list.push_back(std::move(e));
    }
    return serializeFlashJournal(list);
}

Parser journalParser() {
    // One entry more than `FlashJournal::kKeepClosed`.
    const std::string good = journalOf(FlashJournal::kKeepClosed + 1);
    const size_t limit = FlashJournal::kMaxFileBytes;
    // Bytes left under the journal's size limit, less 64 for the surrounding key and punctuation.
    const size_t room = limit - good.size() - 64;
    // A hand-written journal head and an empty entry list, so the shapes built from them differ
    // only in the unknown "x" member.
    const std::string head = "{\"format\": \"torvik-panel flash journal\", \"formatVersion\": 1, ";
    const std::string tail = "\"entries\": []}";
    return {"flash journal",
            [](const std::string& in) {
                std::string error;
                (void)parseFlashJournal(in, error);
            },
            {
                {"ordinary (21 entries)", good},
                {"as many entries as fit",
                 [] {
                     // Steps up by 10 from 900 while the next count still serializes within the
                     // limit, then returns the last count that did. Every step serializes the
                     // whole journal, but this runs once, at setup.
                     size_t n = 900;
                     while (journalOf(n + 10).size() <= FlashJournal::kMaxFileBytes)
                         n += 10;
                     return journalOf(n);
                 }()},
                {"empty objects under an unknown key",
                 filled(head + "\"x\": [", "{}", "], " + tail, limit, ",")},
                {"numbers under an unknown key",
                 filled(head + "\"x\": [", "7", "], " + tail, limit, ",")},
                {"deep nesting", std::string(limit / 2, '[') + std::string(limit / 2, ']')},
                {"a long text", head + "\"x\": \"" + std::string(room, 'n') + "\", " + tail},
                {"a key given many times",
                 filled(head + "\"x\": {", "\"k\": 1", "}, " + tail, limit, ", ")},
                {"many keys",
                 [&] {
                     // Keys k0, k1, k2 and so on are all distinct. They are added until the text
                     // is within 64 bytes of the limit, and only the first key has no leading
                     // comma.
                     std::string out = head + "\"x\": {";
                     for (int i = 0; out.size() < limit - 64; ++i)
                         out += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1";
                     return out + "}, " + tail;
                 }()},
            }};
}

// ---- run file ---------------------------------------------------------------------------------

Parser runParser() {
    // A fixed seed and 8,000 records in a full 0xFFFF data block, so every run of the bench parses
    // the same bytes.
    sim::BlackBoxGenOptions o;
    o.seed = 7;
    o.runs = 1;
    o.dataLength = 0xFFFF;
    o.minRecords = o.maxRecords = 8000;
    const sim::GeneratedBlackBox box = sim::generateBlackBox(o);
    const runs::RunSettings settings{0x83, demo::demoParamBlock(demo::DemoModel::ZentraGT),
                                     demo::demoAttribTable(demo::DemoModel::ZentraGT)};
    // The last run found is serialized. If none is found, `good` stays empty.
    const auto found =
        runs::runsOfBlackBox({0x5A, 'V', 21, 20, 0xFF, 0xFF, "Zentra GT"}, 1767225600000, box.head,
                             box.data, uint16_t(box.data.size()), settings);
    const std::string good = found.empty() ? std::string() : runs::serializeRun(found.back());
    // A section head with tag 9 and length 0, repeated: refused at the first.
    const std::string start = runs::runFileStart();
    // The explicit length of 5 is needed because the literal holds NUL bytes, and building from
    // the pointer alone would stop at the first of them.
    std::string sections =
        filled(start, std::string("\x09\0\0\0\0", 5), "", runs::kMaxRunFileBytes - 4);
    sections += "\0\0\0\0";
    // The same run with every check passing but the check word: the whole file is summed.
    std::string badCheck = good;
    // Guarded because `back()` on an empty string is undefined. Flipping the lowest bit of the
    // last byte leaves the size and everything before it unchanged.
    if (!badCheck.empty())
        badCheck.back() ^= 1;
    return {"run file",
            [](const std::string& in) { (void)runs::parseRun(bytes(in)); },
            {
                {"ordinary (64 KiB of records, with settings)", good},
                {"empty sections", sections},
                {"a check word that does not match", badCheck},
                {"too large", std::string(runs::kMaxRunFileBytes + 1, 'x')},
            }};
}

// ---- firmware database ------------------------------------------------------------------------

Parser firmwareDbParser() {
    // Fifty rows whose versions cycle through P2.0 to P2.9 by i % 10. Each note holds a backslash
    // followed by 'n' as two characters.
    const size_t limit = kFirmwareDbMaxText;
    std::string good = "Name,Version,Date,Notes,URL\r\n";
    for (int i = 0; i < 50; ++i)
        good += "Zentra GT,P2." + std::to_string(i % 10) +
                ",2026-12-16,Smoother throttle.\\n Better brakes.,https://firmware.example/zentra/"
                "p2" +
                std::to_string(i) + ".fwu\r\n";
    const std::string header = "Name,Version,Date,Notes,URL\r\n";
    return {"firmware database CSV",
            [](const std::string& in) {
                for (const FirmwareDbLine& line : splitFirmwareDbText(in, false))
                    (void)makeFirmwareDbEntry(line);
            },
            {
                {"ordinary (50 rows)", good},
                {"one long line", header + "a,b,c," + std::string(limit - 40, 'n') + ",e\r\n"},
                {"line breaks only", header + std::string(limit - header.size(), '\n')},
                {"commas only", header + std::string(limit - header.size(), ',')},
                {"short rows", filled(header, "a,b,c,d,e\n", "", limit)},
                {"line break marks in the notes",
                 header + "a,b,c," + filled("", "\\n ", "", limit - 40) + ",e\r\n"},
            }};
}

// ---- firmware container -----------------------------------------------------------------------

class NoHid final : public HidTransport {
  public:
    // Reports no interfaces, and opening or monitoring yields null. It only gives `TorvikLinkCore`
    // the transport it is built on.
    std::vector<std::string> presentInterfaces() override { return {}; }
    std::unique_ptr<HidConnection> open(const std::string&) override { return nullptr; }
    std::unique_ptr<HidMonitor> monitor() override { return nullptr; }
    std::string lastError() const override { return {}; }
    HidOpenFailure lastOpenFailure() const override { return HidOpenFailure::NotFound; }
};

// A container: block size, header length, model code, marker, version, block count, blocks.
std::string container(uint16_t blockSize, uint8_t blocks) {
    // The block size is stored low byte first. Example: container(1028, 96) is 9 header bytes plus
    // 98,688 block bytes, 98,697 in all.
    std::string out = {
        char(blockSize & 0xFF), char(blockSize >> 8), 9, 0, 'Z', char(0xA8), 'P', 23, char(blocks)};
    // Filler bytes from i * 31 + i / 977 cut to a char: fixed from run to run, but not one
    // repeated byte.
    for (size_t i = 0; i < size_t{blockSize} * blocks; ++i)
        out.push_back(char(i * 31 + i / 977));
    return out;
}

Parser containerParser() {
    // The link core is built from `hid` and `clock`, so they are static like it. The lambda can
    // then reach `link` without capturing anything, and setup happens once.
    static NoHid hid;
    static ManualClock clock;
    static TorvikLinkCore link(hid, clock);
    // The largest container is 9 + 65,535 × 255 = 16,711,434 bytes; one byte is cut from its last
    // block.
    std::string tooShort = container(0xFFFF, 255);
    tooShort.resize(tooShort.size() - 1);
    return {"firmware container",
            [](const std::string& in) {
                // A fresh block for each call, so no state carries over between rounds.
                DataBlock block;
                (void)link.loadImage(nullptr, in.size(), block,
                                     reinterpret_cast<const uint8_t*>(in.data()));
            },
            {
                {"ordinary (96 blocks of 1028 bytes)", container(1028, 96)},
                {"the largest (255 blocks of 65535 bytes)", container(0xFFFF, 255)},
                {"255 blocks of 1 byte", container(1, 255)},
                {"one byte short of its blocks", tooShort},
            }};
}

// ---- BlackBox data ----------------------------------------------------------------------------

Parser blackBoxParser() {
    // A full log: three runs that fill the block, as a BlackBox in use is.
    sim::BlackBoxGenOptions o;
    // Seed 3 and 4,000 records in a full 0xFFFF block make the ordinary input the same every time.
    o.seed = 3;
    o.dataLength = 0xFFFF;
    o.minRecords = o.maxRecords = 4000;
    const sim::GeneratedBlackBox box = sim::generateBlackBox(o);
    const std::string head = text(box.head);
    // The record size is read from the generated head so that the made-up data lines up with whole
    // records.
    const size_t record = datalog::ParseBlackBoxHead(box.head).recordSize;
    // 65,535 bytes, each a run-start marker.
    std::string markers(0xFFFF, char(datalog::kRunStartRecord));
    std::string alternating;
    // Pairs of a marker record and one data record, as many pairs as fit in 65,535 bytes. Example:
    // with 16-byte records, 2,047 pairs fill 65,504 bytes.
    while (alternating.size() + 2 * record <= 0xFFFF) {
        alternating += std::string(1, char(datalog::kRunStartRecord)) + std::string(record - 1, 0);
        alternating += std::string(1, 0x10) + std::string(record - 1, 40);
    }
    std::string dataOnly;
    while (dataOnly.size() + record <= 0xFFFF)
        dataOnly += std::string(1, 0x10) + std::string(record - 1, 40);
    // The parser gets the head first, one byte long, then the data.
    const auto input = [&head](const std::string& data) {
        // The head's length is one byte, so the head must be shorter than 256 bytes for the parse
        // lambda to read it back with `uint8_t`.
        return std::string(1, char(head.size())) + head + data;
    };
    return {"BlackBox data",
            [](const std::string& in) {
                // Splits the input back into head and data at the length byte written by `input`.
                const size_t headSize = uint8_t(in[0]);
                const auto all = bytes(in);
                const auto h = all.subspan(1, headSize);
                const auto data = all.subspan(1 + headSize);
                // The length is a `uint16_t`, so data longer than 0xFFFF is passed as 0xFFFF.
                // Every shape here is exactly 0xFFFF.
                const auto length = uint16_t(std::min<size_t>(data.size(), 0xFFFF));
                (void)datalog::ShowBlackBoxSummary(h, data, length);
                const datalog::BlackBoxLog log(h, data, length);
                (void)log.runs();
            },
            {
                {"ordinary (3 simulated runs filling 64 KiB)", input(text(box.data))},
                {"run-start markers only", input(markers)},
                {"a run of one record after every marker", input(alternating)},
                {"one run of 64 KiB", input(dataOnly)},
                {"empty records only", input(std::string(0xFFFF, char(datalog::kEmptyRecord)))},
            }};
}

// ---- HID report descriptor --------------------------------------------------------------------

Parser descriptorParser() {
    const std::vector<uint8_t> adapter =
        sim::FakeHidAdapter::reportDescriptor(sim::FakeHidAdapter::Layout::Numbered);
    constexpr size_t kMax = 4096;  // the kernel's HID_MAX_DESCRIPTOR_SIZE
    // Report ID n, size 8, count 64, Input: one report per ID.
    std::string ids;
    // IDs go 1 to 255 and back to 1 through id % 255 + 1. Units are 8 bytes and the test keeps 10
    // bytes spare, so 511 units fill 4,088 bytes and ID 1 recurs.
    for (int id = 1; ids.size() + 10 <= kMax; id = id % 255 + 1)
        ids += {char(0x85), char(id), 0x75, 8, char(0x95), 64, char(0x81), 2};
    // Push then Pop, the global state copied each time.
    std::string pushPop;
    // 2,048 pairs, exactly 4,096 bytes.
    while (pushPop.size() + 2 <= kMax)
        pushPop += {char(0xA4), char(0xB4)};
    // Collection (Application) ... End Collection, nested as deep as fits.
    std::string collections;
    // Two-byte openings while three more bytes fit in 2,048: 1,023 of them, 2,046 bytes, followed
    // by 1,024 closing bytes.
    while (collections.size() + 3 <= kMax / 2)
        collections += {char(0xA1), 1};
    collections += std::string(kMax / 4, char(0xC0));
    // Long items (prefix 0xFE) with 255 bytes of data.
    std::string longItems;
    // Each item is 258 bytes: prefix, length, tag and data. Fifteen fit, 3,870 bytes.
    while (longItems.size() + 258 <= kMax)
        longItems += std::string({char(0xFE), char(255), 0}) + std::string(255, 'x');
    return {"HID report descriptor",
            [](const std::string& in) {
                (void)parseHidReportDescriptor(reinterpret_cast<const uint8_t*>(in.data()),
                                               in.size());
            },
            {
                {"ordinary (the adapter's)", text(adapter)},
                {"a report ID after another", ids},
                {"Push and Pop", pushPop},
                {"nested collections", collections},
                {"long items", longItems},
            }};
}

}  // namespace

int main() {
    // Every parser and its shapes are built before any timing, so the setup work stays out of the
    // figures.
    const std::vector<Parser> parsers = {settingsParser(),   journalParser(),   runParser(),
                                         firmwareDbParser(), containerParser(), blackBoxParser(),
                                         descriptorParser()};
    std::printf("time per MiB of input, median of %d measurements of %.0f ms or more\n\n",
                kMeasurements, kMinMeasurementMs);
    // One summary line: the ordinary shape's ms/MiB and the highest ms/MiB among the others, with
    // that shape's name.
    struct Row {
        std::string parser;
        double ordinary = 0;
        std::string worstShape;
        double worst = 0;
    };
    std::vector<Row> rows;
    for (const Parser& p : parsers) {
        std::printf("%s\n", p.name.c_str());
        // `worst` starts at 0, so any other shape replaces it. With a single shape, the name stays
        // empty and the ratio prints as 0.
        Row row{p.name, 0, {}, 0};
        for (size_t i = 0; i < p.shapes.size(); ++i) {
            const Shape& s = p.shapes[i];
            const Figure f = measure(p.parse, s.input);
            const double ms = f.msPerMiB;
            std::printf("  %-46s %9zu bytes %9.2f ms/MiB %11.2f us a parse\n", s.name.c_str(),
                        s.input.size(), ms, f.usPerParse);
            // The first shape is the baseline and is never a candidate for the worst.
            if (i == 0)
                row.ordinary = ms;
            else if (ms > row.worst)
                row.worst = ms, row.worstShape = s.name;
        }
        rows.push_back(row);
    }
    // The ratio is worst over ordinary, how many times slower per MiB the worst shape is.
    std::printf("\n%-22s %12s  %-46s %12s %7s\n", "parser", "ordinary", "worst shape", "worst",
                "ratio");
    for (const Row& r : rows)
        std::printf("%-22s %8.2f ms/MiB  %-46s %8.2f ms/MiB %6.2fx\n", r.parser.c_str(), r.ordinary,
                    r.worstShape.c_str(), r.worst, r.worst / r.ordinary);
    return 0;
}
