/*
 * Writes and reads run files: an eight-byte magic, a little-endian u16 format version, tagged
 * sections (tag byte, u32 length, body), then a CRC-32 of every byte before it. runsOfBlackBox
 * cuts one black box read into StoredRuns, each holding a head rebuilt from the layout, its own
 * slice of records, the summary figures and, when valid, the settings. serializeRun writes the
 * source, head, records, figures and optional settings sections, and parseFile checks the file in
 * layers: size, magic, version, check word, section framing, then each section's contents against
 * the others. parseRun keeps everything, while parseRunInfo keeps only the RunInfo and checks the
 * figures more cheaply. runId hashes the same fields sameRun compares, so one run read twice gets
 * the same id.
 */
#include "runs/model/run_file.h"

#include <array>
#include <cstdio>

#include "datalog/model/blackbox_runs.h"
#include "link/data_block.h"
#include "pages/model/param_block.h"
#include "platform/utf8_text.h"

namespace torvik::runs {

namespace {

// "TVRUN", then CR LF and ^Z, so that a text-mode copy or a truncating type shows in the magic.
constexpr std::array<uint8_t, 8> kMagic = {'T', 'V', 'R', 'U', 'N', '\r', '\n', 0x1A};
constexpr size_t kVersionSize = 2;
constexpr size_t kSectionHead = 5;  // tag, u32 length
constexpr size_t kCheckSize = 4;

enum Section : uint8_t {
    kSource = 1,
    kHead = 2,
    kRecords = 3,
    kFigures = 4,
    kSettings = 5,
};
constexpr uint8_t kLastSection = kSettings;

// 6 ESC bytes + 8 readAtMs + 2 runNumber + 2 runCount = 18; the model name fills the rest of the
// source section.
constexpr size_t kSourceFixed = 18;
// 4 runLength + 1 minVoltage + 2 maxSpeed + 1 flags + 1 voltage at max speed + 3 temperatures =
// 12.
constexpr size_t kFiguresSize = 12;
// Bits of the figures' flags byte; parseFile rejects a byte with any other bit set.
constexpr uint8_t kHasVoltageAtMaxSpeed = 0x01;
constexpr uint8_t kMotorSensorSeen = 0x02;
// 12 hex digits are the top 48 bits of the 64-bit hash.
constexpr size_t kIdDigits = 12;
// Two different runs whose ids collide get -2, -3, ...; ids never carry more digits than this.
constexpr size_t kMaxSequenceDigits = 3;

// CRC-32 (IEEE 802.3, reflected), eight bytes per step.
struct CrcTables {
    // t[0][i] is the CRC step for byte i; t[s][i] is that step followed by s zero bytes, which
    // lets eight input bytes be folded with eight lookups.
    uint32_t t[8][256];
    CrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s)
                t[s][i] = t[s - 1][i] >> 8 ^ t[0][t[s - 1][i] & 0xFF];
    }
};

uint32_t crc32(std::span<const uint8_t> bytes) {
    // Built once, on the first call.
    static const CrcTables tables;
    const auto& t = tables.t;
    uint32_t c = 0xFFFFFFFFu;
    size_t i = 0;
    // The first four bytes are XORed into c and go through t[7]..t[4], because the earliest byte
    // has the most bytes after it; bytes 4 to 7 go through t[3]..t[0].
    for (; i + 8 <= bytes.size(); i += 8) {
        const uint8_t* p = bytes.data() + i;
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                 uint32_t(p[3]) << 24);
        c = t[7][lo & 0xFF] ^ t[6][lo >> 8 & 0xFF] ^ t[5][lo >> 16 & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    // The fewer than eight bytes left over are taken one at a time with t[0], which gives the same
    // result.
    for (; i < bytes.size(); ++i)
        c = t[0][(c ^ bytes[i]) & 0xFF] ^ c >> 8;
    return ~c;
}

// Every integer in the file is little-endian.
void putU16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i) & 0xFF));
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(char(v >> (8 * i) & 0xFF));
}
void putBytes(std::string& out, std::span<const uint8_t> bytes) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
// A section is its tag, its body length as a u32, then the body.
void putSection(std::string& out, Section tag, const std::string& body) {
    out.push_back(char(tag));
    putU32(out, uint32_t(body.size()));
    out += body;
}

// The readers do no bounds checks; parseFile checks each length before it reads.
uint16_t getU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t getU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Used once the magic has matched; a file that is too large, not a run file or from a newer format
// gets a plain message instead.
std::string damaged(const std::string& what) {
    return "damaged: " + what;
}

// The head as the layout reads it: sample rate, the count of the channels present, their types.
std::vector<uint8_t> canonicalHead(const datalog::BlackBoxLayout& layout) {
    std::vector<uint8_t> out = {layout.sampleRate, uint8_t(layout.channels.size())};
    for (const datalog::Channel& c : layout.channels)
        out.push_back(c.type);
    return out;
}

// Counts whole records whose first byte is neither the empty nor the run-start marker; a trailing
// partial record is skipped. For example, three records with one empty among them give 2.
size_t dataRecords(std::span<const uint8_t> records, size_t recordSize) {
    size_t n = 0;
    for (size_t at = 0; at + recordSize <= records.size(); at += recordSize)
        n += records[at] != datalog::kEmptyRecord && records[at] != datalog::kRunStartRecord;
    return n;
}

std::string checkHead(std::span<const uint8_t> head, datalog::BlackBoxLayout& layout) {
    // head[1] is the channel count, so a head with 4 channels must be exactly kHeadPrefix + 4
    // bytes long; the length test comes first, so head[1] is read only once the prefix is there.
    if (head.size() < datalog::kHeadPrefix || head.size() != datalog::kHeadPrefix + head[1])
        return damaged("the head's channel count does not match its length");
    layout = datalog::ParseBlackBoxHead(head);
    if (layout.recordSize == 0)
        return damaged("the head describes no record");
    return {};
}

std::string checkRecords(std::span<const uint8_t> records, const datalog::BlackBoxLayout& layout) {
    const size_t size = layout.recordSize;
    // The modulo relies on a nonzero record size, which checkHead has already ensured in
    // parseFile.
    if (records.empty() || records.size() > kMaxRecordBytes || records.size() % size != 0)
        return damaged("the records do not fit the head's record size of " + std::to_string(size) +
                       " bytes");
    for (size_t at = 0; at < records.size(); at += size) {
        if (records[at] == datalog::kRunStartRecord)
            return damaged("a run-start marker lies inside the run");
    }
    // The data is known to be nonempty whole records here, so records.size() - size is where the
    // last record starts.
    if (records.front() == datalog::kEmptyRecord ||
        records[records.size() - size] == datalog::kEmptyRecord)
        return damaged("the run begins or ends with an empty record");
    return {};
}

struct Sections {
    std::array<std::optional<std::span<const uint8_t>>, kLastSection + 1> body;
};

}  // namespace

RunEsc runEscOf(const DeviceIdentity& identity, std::string modelName) {
    return {identity.modelCode,    identity.versionLetter,    identity.versionNumber,
            identity.featureLevel, identity.subVersionLetter, identity.subVersionNumber,
            std::move(modelName)};
}

std::string checkRunSettings(const RunSettings& s) {
    // Only these two read codes are accepted.
    if (s.readCode != CmdReadParams && s.readCode != CmdReadParamsExt)
        return "read code " + hexByte(s.readCode) + " is neither 0x82 nor 0x83";
    if (s.paramBlock.empty() || s.paramBlock.size() > kMaxParamBlockBytes)
        return "settings block length " + std::to_string(s.paramBlock.size()) +
               " is outside 1 to " + std::to_string(kMaxParamBlockBytes);
    const ParamBlock block(s.paramBlock);
    // Asking for the position of the last profile checks that the whole profile list fits in the
    // block.
    if (!block.hasHeader() || block.profileSize() == 0 ||
        !block.profilePosition(block.profileCount() - 1))
        return "the settings block's profiles do not fit its " +
               std::to_string(s.paramBlock.size()) + " bytes";
    if (s.attribTable.size() > kMaxAttribTableBytes)
        return "the attribute table is longer than " + std::to_string(kMaxAttribTableBytes) +
               " bytes";
    return {};
}

// Returns nothing when the layout has no record or the log finds no run. Settings are checked
// once, and the same settings go to every run only when they pass.
std::vector<StoredRun> runsOfBlackBox(const RunEsc& esc, int64_t readAtMs,
                                      std::span<const uint8_t> head, std::span<const uint8_t> data,
                                      uint16_t length, const std::optional<RunSettings>& settings) {
    std::vector<StoredRun> out;
    const datalog::BlackBoxLog log(head, data, length);
    const datalog::BlackBoxLayout& layout = log.layout();
    if (layout.recordSize == 0 || log.runs().empty())
        return out;
    const bool keepSettings = settings && checkRunSettings(*settings).empty();
    // runNumber and runCount are u16, so runs past 65535 are dropped.
    const auto count = uint16_t(std::min<size_t>(log.runs().size(), 0xFFFF));
    for (size_t r = 0; r < count; ++r) {
        const datalog::BlackBoxRun& run = log.runs()[r];
        StoredRun stored;
        stored.info.esc = esc;
        // Truncated so that the written source section stays within the length parseFile accepts.
        if (stored.info.esc.modelName.size() > kMaxModelNameBytes)
            stored.info.esc.modelName.resize(kMaxModelNameBytes);
        stored.info.readAtMs = readAtMs;
        stored.info.runNumber = uint16_t(r + 1);
        stored.info.runCount = count;
        stored.info.head = canonicalHead(layout);
        // The slice runs from the run's first record through the end of its last one, including
        // any record that lies between them in the log.
        const uint8_t* first = log.record(run.records.front());
        const uint8_t* end = log.record(run.records.back()) + layout.recordSize;
        stored.records.assign(first, end);
        // parseRun recomputes these figures from the same records and rejects the file if they
        // differ.
        stored.info.figures = datalog::SummarizeLatestRun(layout, stored.records);
        if (keepSettings) {
            stored.settings = settings;
            stored.info.hasSettings = true;
        }
        out.push_back(std::move(stored));
    }
    return out;
}

// Leaves out the read time, run place and settings, so only the model code, head and records
// decide the id. Prefixing each span with its length means moving a byte from the head to the
// records changes the hash.
std::string runId(const StoredRun& run) {
    // FNV-1a, 64 bits, over the model code, the head and the records, each with its length.
    uint64_t h = 0xCBF29CE484222325ull;
    const auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 0x100000001B3ull;
    };
    const auto mixAll = [&](std::span<const uint8_t> bytes) {
        const auto n = uint32_t(bytes.size());
        for (int i = 0; i < 4; ++i)
            mix(uint8_t(n >> (8 * i)));
        for (const uint8_t b : bytes)
            mix(b);
    };
    mix(run.info.esc.modelCode);
    mixAll(run.info.head);
    mixAll(run.records);
    char text[24];
    // Shifting right by 64 - 48 = 16 keeps the top 48 bits, printed zero-padded in lowercase.
    std::snprintf(text, sizeof text, "%012llx",
                  static_cast<unsigned long long>(h >> (64 - 4 * kIdDigits)));
    return text;
}

// Accepts exactly 12 lowercase hex digits, optionally followed by a sequence suffix.
bool isRunId(std::string_view text) {
    if (text.size() < kIdDigits)
        return false;
    for (size_t i = 0; i < kIdDigits; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    const std::string_view rest = text.substr(kIdDigits);
    if (rest.empty())
        return true;
    // The suffix must be '-' followed by 1 to 3 digits with no leading zero: "-2" and "-999" pass,
    // while "-0", "-07" and "-1000" fail.
    if (rest.size() < 2 || rest.size() > 1 + kMaxSequenceDigits || rest[0] != '-' || rest[1] == '0')
        return false;
    for (const char c : rest.substr(1))
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Compares the same fields runId hashes, so it tells two runs with colliding ids apart.
bool sameRun(const StoredRun& a, const StoredRun& b) {
    return a.info.esc.modelCode == b.info.esc.modelCode && a.info.head == b.info.head &&
           a.records == b.records;
}

std::string runFileStart() {
    std::string out(kMagic.begin(), kMagic.end());
    putU16(out, kRunFormatVersion);
    return out;
}

uint32_t runCheckWord(std::span<const uint8_t> bytes) {
    return crc32(bytes);
}

// The sections are written in tag order, with settings only when present; parseFile accepts them
// in any order.
std::string serializeRun(const StoredRun& run) {
    std::string out = runFileStart();

    const RunInfo& info = run.info;
    std::string source;
    for (const uint8_t b :
         {info.esc.modelCode, info.esc.versionLetter, info.esc.versionNumber, info.esc.featureLevel,
          info.esc.subVersionLetter, info.esc.subVersionNumber})
        source.push_back(char(b));
    // Stored as two's complement; parseFile casts it back to int64_t.
    putU64(source, uint64_t(info.readAtMs));
    putU16(source, info.runNumber);
    putU16(source, info.runCount);
    source += info.esc.modelName.substr(0, kMaxModelNameBytes);
    putSection(out, kSource, source);

    std::string head;
    putBytes(head, info.head);
    putSection(out, kHead, head);
    std::string records;
    putBytes(records, run.records);
    putSection(out, kRecords, records);

    const datalog::SummaryFigures& f = info.figures;
    std::string figures;
    putU32(figures, uint32_t(f.runLength));
    figures.push_back(char(f.minVoltage));
    putU16(figures, f.maxSpeed);
    // The voltage byte is always written, as 0 when absent, and is read back only when its flag is
    // set.
    figures.push_back(char((f.voltageAtMaxSpeed ? kHasVoltageAtMaxSpeed : 0) |
                           (f.motorSensorSeen ? kMotorSensorSeen : 0)));
    figures.push_back(char(f.voltageAtMaxSpeed.value_or(0)));
    figures.push_back(char(f.maxEscTemp));
    figures.push_back(char(f.maxMotorTemp));
    figures.push_back(char(f.maxMosfetTemp));
    putSection(out, kFigures, figures);

    if (run.settings) {
        std::string settings;
        settings.push_back(char(run.settings->readCode));
        // The attribute table has no length of its own: it takes whatever follows the block to the
        // end of the section.
        putU16(settings, uint16_t(run.settings->paramBlock.size()));
        putBytes(settings, run.settings->paramBlock);
        putBytes(settings, run.settings->attribTable);
        putSection(out, kSettings, settings);
    }
    // The check word covers the magic and the version too.
    putU32(out, crc32({reinterpret_cast<const uint8_t*>(out.data()), out.size()}));
    return out;
}

namespace {

// Checks a run file; `whole` recomputes the figures and keeps the records and settings in `run`.
std::string parseFile(std::span<const uint8_t> bytes, bool whole, StoredRun& run) {
    std::string error;
    if (bytes.size() > kMaxRunFileBytes) {
        return "too large for a run file (" + std::to_string(bytes.size()) + " bytes, at most " +
               std::to_string(kMaxRunFileBytes) + ")";
    }
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return "not a Torvik run file";
    // Magic, version and check word are the least a file can be; a file with no sections passes
    // here but fails the missing-section check.
    if (bytes.size() < kMagic.size() + kVersionSize + kCheckSize)
        return damaged("the file is cut off");
    const uint16_t version = getU16(bytes.data() + kMagic.size());
    // Older nonzero versions are read with the same layout as the current one.
    if (version > kRunFormatVersion) {
        return "made by a newer Torvik Panel (format version " + std::to_string(version) +
               "); this version reads version " + std::to_string(kRunFormatVersion);
    }
    if (version == 0)
        return damaged("format version 0 does not exist");
    const size_t bodyEnd = bytes.size() - kCheckSize;
    // The check word is verified before any section is parsed, so every later error comes from a
    // file whose check word matches.
    if (crc32(bytes.first(bodyEnd)) != getU32(bytes.data() + bodyEnd))
        return damaged("check word mismatch (the file was changed or cut off)");

    Sections sections;
    for (size_t at = kMagic.size() + kVersionSize; at < bodyEnd;) {
        if (bodyEnd - at < kSectionHead)
            return damaged("a section head is cut off");
        const uint8_t tag = bytes[at];
        const uint32_t length = getU32(bytes.data() + at + 1);
        at += kSectionHead;
        // Compared as bodyEnd - at, so a huge length cannot overflow at + length.
        if (length > bodyEnd - at)
            return damaged("a section runs past the end of the file");
        if (tag == 0 || tag > kLastSection)
            return damaged("unknown section " + std::to_string(tag));
        // Tags index the array directly; tag 0 and tags past kLastSection were rejected just
        // above.
        if (sections.body[tag])
            return damaged("section " + std::to_string(tag) + " appears twice");
        sections.body[tag] = bytes.subspan(at, length);
        at += length;
    }
    // Only the settings section may be absent.
    for (const uint8_t tag : {kSource, kHead, kRecords, kFigures}) {
        if (!sections.body[tag])
            return damaged("section " + std::to_string(tag) + " is missing");
    }

    RunInfo& info = run.info;
    const auto source = *sections.body[kSource];
    if (source.size() < kSourceFixed || source.size() > kSourceFixed + kMaxModelNameBytes)
        return damaged("the source section has " + std::to_string(source.size()) + " bytes");
    info.esc.modelCode = source[0];
    info.esc.versionLetter = source[1];
    info.esc.versionNumber = source[2];
    info.esc.featureLevel = source[3];
    info.esc.subVersionLetter = source[4];
    info.esc.subVersionNumber = source[5];
    // The offsets 6, 14 and 16 follow the order serializeRun writes.
    info.readAtMs = int64_t(getU64(source.data() + 6));
    info.runNumber = getU16(source.data() + 14);
    info.runCount = getU16(source.data() + 16);
    info.esc.modelName.assign(source.begin() + kSourceFixed, source.end());
    // runNumber must lie between 1 and runCount, so a runCount of 0 always fails.
    if (info.runNumber == 0 || info.runNumber > info.runCount) {
        return damaged("run " + std::to_string(info.runNumber) + " of " +
                       std::to_string(info.runCount));
    }

    const auto head = *sections.body[kHead];
    datalog::BlackBoxLayout layout;
    // The layout filled in here drives both the record check and the figure check.
    if (error = checkHead(head, layout); !error.empty())
        return error;
    info.head.assign(head.begin(), head.end());
    const auto records = *sections.body[kRecords];
    if (error = checkRecords(records, layout); !error.empty())
        return error;
    if (whole)
        run.records.assign(records.begin(), records.end());

    const auto figures = *sections.body[kFigures];
    if (figures.size() != kFiguresSize)
        return damaged("the figures section has " + std::to_string(figures.size()) + " bytes");
    datalog::SummaryFigures& f = info.figures;
    f.runLength = getU32(figures.data());
    f.minVoltage = figures[4];
    f.maxSpeed = getU16(figures.data() + 5);
    const uint8_t flags = figures[7];
    if (flags & ~(kHasVoltageAtMaxSpeed | kMotorSensorSeen))
        return damaged("unknown figure flags " + hexByte(flags));
    if (flags & kHasVoltageAtMaxSpeed)
        f.voltageAtMaxSpeed = figures[8];
    f.motorSensorSeen = (flags & kMotorSensorSeen) != 0;
    f.maxEscTemp = figures[9];
    f.maxMotorTemp = figures[10];
    f.maxMosfetTemp = figures[11];
    // For example, 300 records, 2 of them empty, must carry a runLength of 298 in an info-only
    // parse.
    const bool figuresHold = whole ? datalog::SummarizeLatestRun(layout, records) == f
                                   : f.runLength == dataRecords(records, layout.recordSize);
    if (!figuresHold)
        return damaged("the figures do not match the records");

    if (const auto settings = sections.body[kSettings]) {
        if (settings->size() < 3)
            return damaged("the settings section is cut off");
        RunSettings s;
        s.readCode = (*settings)[0];
        // The settings are a read code, a u16 block length, the block, then the attribute table.
        const size_t blockLength = getU16(settings->data() + 1);
        // A section of 3 + N bytes allows a block of at most N bytes.
        if (blockLength > settings->size() - 3)
            return damaged("the settings block runs past its section");
        s.paramBlock.assign(settings->begin() + 3, settings->begin() + 3 + blockLength);
        s.attribTable.assign(settings->begin() + 3 + blockLength, settings->end());
        if (const std::string why = checkRunSettings(s); !why.empty())
            return damaged(why);
        if (whole)
            run.settings = std::move(s);
        // Set in both modes, so a listing can show that settings exist without loading them.
        info.hasSettings = true;
    }
    return {};
}

}  // namespace

// `run` is set only when parsing finds no error.
RunParse parseRun(std::span<const uint8_t> bytes) {
    RunParse result;
    StoredRun run;
    result.error = parseFile(bytes, true, run);
    if (result.error.empty())
        result.run = std::move(run);
    return result;
}

RunInfoParse parseRunInfo(std::span<const uint8_t> bytes) {
    RunInfoParse result;
    StoredRun run;
    result.error = parseFile(bytes, false, run);
    if (result.error.empty())
        result.info = std::move(run.info);
    return result;
}

}  // namespace torvik::runs
