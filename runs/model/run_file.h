#pragma once

// One BlackBox run as the run library keeps it: the run's records as the BlackBox held them, the
// head that lays them out, the ESC it was read from and when, the summary's figures, and the
// ESC's settings when they were at hand. A small binary file (.tvrun); plain C++.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datalog/model/blackbox_format.h"
#include "datalog/model/blackbox_summary.h"
#include "link/device_identity.h"

namespace torvik::runs {

inline constexpr uint16_t kRunFormatVersion = 1;
inline constexpr std::string_view kRunSuffix = ".tvrun";
// Files larger than this are refused before parsing.
inline constexpr size_t kMaxRunFileBytes = 256 * 1024;
// A BlackBox data block is at most this long, so a run's records are too.
inline constexpr size_t kMaxRecordBytes = 0xFFFF;
inline constexpr size_t kMaxModelNameBytes = 64;
// Settings blocks go back with 0xA1 or 0xA2, whose bodies are at most this long.
inline constexpr size_t kMaxParamBlockBytes = 2046;
inline constexpr size_t kMaxAttribTableBytes = 0xFFFF;

// The ESC a run was read from.
struct RunEsc {
    uint8_t modelCode = 0;
    uint8_t versionLetter = 0;
    uint8_t versionNumber = 0;  // version times ten
    uint8_t featureLevel = 0;
    uint8_t subVersionLetter = 0xFF;
    uint8_t subVersionNumber = 0xFF;
    std::string modelName;  // as the panel names the model, UTF-8
    bool operator==(const RunEsc&) const = default;
};

[[nodiscard]] RunEsc runEscOf(const DeviceIdentity& identity, std::string modelName);

// The ESC's settings when the run was read: the parameter block, the read code that filled it
// (0x82 or 0x83) and the attribute table that names its rows (may be empty).
struct RunSettings {
    uint8_t readCode = 0;
    std::vector<uint8_t> paramBlock;
    std::vector<uint8_t> attribTable;
    bool operator==(const RunSettings&) const = default;
};

// What a list of runs shows of one.
struct RunInfo {
    RunEsc esc;
    int64_t readAtMs = 0;    // when the BlackBox was read: milliseconds since 1970, UTC
    uint16_t runNumber = 1;  // the run's place in the log it was read from, 1 = oldest
    uint16_t runCount = 1;   // runs in that log
    std::vector<uint8_t> head;
    datalog::SummaryFigures figures;
    bool hasSettings = false;
    bool operator==(const RunInfo&) const = default;

    [[nodiscard]] datalog::BlackBoxLayout layout() const {
        return datalog::ParseBlackBoxHead(head);
    }
};

struct StoredRun {
    RunInfo info;
    // Whole records from the run's first data record to its last, as the BlackBox held them
    // (empty records between them included); never a run-start marker.
    std::vector<uint8_t> records;
    std::optional<RunSettings> settings;
    bool operator==(const StoredRun&) const = default;
};

// Every run of a BlackBox log (oldest first), with its figures. Settings that do not form a
// usable parameter block are left out. A head longer than its channels is cut to them.
[[nodiscard]] std::vector<StoredRun> runsOfBlackBox(const RunEsc& esc, int64_t readAtMs,
                                                    std::span<const uint8_t> head,
                                                    std::span<const uint8_t> data, uint16_t length,
                                                    const std::optional<RunSettings>& settings);

// Why a settings block cannot be kept with a run; empty when it can.
[[nodiscard]] std::string checkRunSettings(const RunSettings& settings);

// The run's identity in the library: 12 hex digits from the model code, the head and the
// records, so that the same run read again gets the same id.
[[nodiscard]] std::string runId(const StoredRun& run);
// Whether `text` has the form of a run id (12 hex digits, optionally "-N" for a second run
// whose id was taken).
[[nodiscard]] bool isRunId(std::string_view text);
// The same run: same model code, head and records.
[[nodiscard]] bool sameRun(const StoredRun& a, const StoredRun& b);

[[nodiscard]] std::string serializeRun(const StoredRun& run);

// The first bytes of every run file: the magic, then the format version (u16, little-endian).
[[nodiscard]] std::string runFileStart();
// The check word that ends a run file: CRC-32 (IEEE) of every byte before it.
[[nodiscard]] uint32_t runCheckWord(std::span<const uint8_t> bytes);

// Parses and checks a run file wholly, the figures recomputed from the records. Never reads
// outside `bytes`.
struct RunParse {
    std::optional<StoredRun> run;
    std::string error;  // one line when `run` is empty
};
[[nodiscard]] RunParse parseRun(std::span<const uint8_t> bytes);

// What a list needs of a run file, quickly: the check word, the sections, the layout and the
// record count are checked and the stored figures trusted; records and settings are not kept.
struct RunInfoParse {
    std::optional<RunInfo> info;
    std::string error;
};
[[nodiscard]] RunInfoParse parseRunInfo(std::span<const uint8_t> bytes);

}  // namespace torvik::runs
