#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/model/firmware_db_entry.h"

namespace torvik {

class HttpClient;

// The database text is read up to this many bytes.
inline constexpr size_t kFirmwareDbMaxText = 16383;
// Rows kept, the header row included (the count is a u8).
inline constexpr size_t kFirmwareDbMaxRows = 255;
inline constexpr size_t kFirmwareDbFields = 5;
// Bytes of an image read to learn its model code: the container header; byte 4 is the code.
inline constexpr size_t kImageProbeBytes = 9;
inline constexpr size_t kImageModelCodeOffset = 4;
// Whole fetch, text and every probe, for the panel's start-up (which waits for it) and
// torvik-cli firmware-db alike.
inline constexpr std::chrono::milliseconds kFirmwareDbFetchLimit{5000};

// One line of the database text with its five fields, all views into the text.
struct FirmwareDbLine {
    std::string_view line;
    std::array<std::string_view, kFirmwareDbFields> fields;
};

// Splits the database text into its lines. Lines end at any run of CR and LF, so blank lines and
// lone line feeds shift nothing; the text ends at a zero byte. A line needs five non-empty
// comma-separated fields (text from a fifth comma on is ignored) or it is skipped; the first
// line is the header row and, when it does not fit, nothing is taken. At most
// kFirmwareDbMaxRows lines are taken. When `cut` (the text was longer than read), the last,
// incomplete line is dropped.
[[nodiscard]] std::vector<FirmwareDbLine> splitFirmwareDbText(std::string_view text, bool cut);

// The notes field with its backslash-n marks turned into CR LF, spaces after a mark dropped.
[[nodiscard]] std::string restoreLineBreaks(std::string_view notes);

// The row of a line, its texts decoded from Windows-1252; modelCode 0.
[[nodiscard]] FirmwareDbEntry makeFirmwareDbEntry(const FirmwareDbLine& line);

// The table the main window keeps: row 0 is the header row, never listed or matched.
struct FirmwareDb {
    std::vector<FirmwareDbEntry> rows;
    // Per row, what its probe found ("" for row 0): "ok", the status or the transfer error.
    std::vector<std::string> probeResults;

    [[nodiscard]] uint8_t count() const { return static_cast<uint8_t>(rows.size()); }
    // The first row from row 1 on with this model code; null when none (and for code 0, which
    // marks rows whose image was not reachable).
    [[nodiscard]] const FirmwareDbEntry* findModel(uint8_t modelCode) const;
};

struct FirmwareDbFetchResult {
    // Empty when the database text arrived (and had a header row).
    std::string error;
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Downloads the database text from `url`, keeps its rows and probes every row's image from row 1
// on for its model code, all at the same time (HttpClient::getPrefixAll), all within `limit`; a
// row whose probe does not end in time keeps model code 0. On any failure the table stays empty;
// the result tells why (nothing is shown to the user at start-up).
FirmwareDbFetchResult FetchFirmwareDatabase(
    FirmwareDb& db, HttpClient& http, const std::string& url,
    std::chrono::milliseconds limit = kFirmwareDbFetchLimit);

// Empties the table.
void FreeFirmwareDatabase(FirmwareDb& db);

}  // namespace torvik
