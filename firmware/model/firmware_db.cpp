/*
 * Turns the online firmware database text into a table and learns each row's model code by
 * downloading the start of its image. FetchFirmwareDatabase empties the table and fetches the
 * text. It splits the text with splitFirmwareDbText and probes every image URL in one getPrefixAll
 * call under a single deadline. It then builds each row with makeFirmwareDbEntry and stores the
 * probe outcome beside it. The line and field views point into the response body, so they are used
 * only while that body lives.
 */
#include "firmware/model/firmware_db.h"

#include "platform/ansi_text.h"
#include "platform/http/http_client.h"

namespace torvik {

namespace {

constexpr std::string_view kLineEnds = "\r\n";
constexpr std::string_view kLineBreakMark = "\\n";
constexpr std::string_view kCrLf = "\r\n";

// Fills the five fields of `line`; false when it has fewer or one is empty.
bool splitFields(FirmwareDbLine& line) {
    // Each field runs up to the next comma, and the fifth runs to any further comma or to the end,
    // so "a,b,c,d,e,f" gives the fifth field "e".
    std::string_view rest = line.line;
    for (size_t i = 0; i < kFirmwareDbFields; ++i) {
        const size_t comma = rest.find(',');
        const bool last = i + 1 == kFirmwareDbFields;
        if (comma == std::string_view::npos && !last)
            return false;
        line.fields[i] = rest.substr(0, comma);
        if (line.fields[i].empty())
            return false;
        if (!last)
            rest.remove_prefix(comma + 1);
    }
    return true;
}

}  // namespace

std::vector<FirmwareDbLine> splitFirmwareDbText(std::string_view text, bool cut) {
    // A zero byte ends the text first. Only without one does cut keep the text up to the last CR
    // or LF; with no line end at all, the text becomes empty.
    if (const size_t zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);
    else if (cut)
        text = text.substr(0, text.find_last_of(kLineEnds) + 1);  // npos + 1 == 0

    std::vector<FirmwareDbLine> lines;
    size_t pos = 0;
    // Only lines that parse count toward the row limit; skipped lines do not use it up.
    while (lines.size() < kFirmwareDbMaxRows) {
        // Skipping a whole run of CR and LF here makes a CR LF pair or blank lines end a line only
        // once.
        pos = text.find_first_not_of(kLineEnds, pos);
        if (pos == std::string_view::npos)
            break;
        const size_t end = std::min(text.find_first_of(kLineEnds, pos), text.size());
        FirmwareDbLine line;
        line.line = text.substr(pos, end - pos);
        pos = end;
        if (splitFields(line))
            lines.push_back(line);
        else if (lines.empty())
            return {};  // no header row
    }
    return lines;
}

std::string restoreLineBreaks(std::string_view notes) {
    std::string out;
    out.reserve(notes.size());
    // For example, notes "fix\n  more", with a literal backslash-n, become "fix", CR LF, "more".
    for (size_t mark; (mark = notes.find(kLineBreakMark)) != std::string_view::npos;) {
        out.append(notes.substr(0, mark));
        out.append(kCrLf);
        notes.remove_prefix(mark + kLineBreakMark.size());
        // The min turns npos into the size, so a tail of nothing but spaces is removed entirely.
        notes.remove_prefix(std::min(notes.find_first_not_of(' '), notes.size()));
    }
    out.append(notes);
    return out;
}

// Fields map by position: name, version, detail, notes, image URL.
FirmwareDbEntry makeFirmwareDbEntry(const FirmwareDbLine& line) {
    FirmwareDbEntry entry;
    entry.name = AnsiToUtf16(line.fields[0]);
    entry.version = AnsiToUtf16(line.fields[1]);
    entry.detail = AnsiToUtf16(line.fields[2]);
    entry.notes = AnsiToUtf16(restoreLineBreaks(line.fields[3]));
    entry.imageUrl = AnsiToUtf16(line.fields[4]);
    return entry;
}

const FirmwareDbEntry* FirmwareDb::findModel(uint8_t modelCode) const {
    if (modelCode == 0)
        return nullptr;
    // The search starts at 1 so the header row, whose code is also 0, is never matched.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].modelCode == modelCode)
            return &rows[i];
    }
    return nullptr;
}

FirmwareDbFetchResult FetchFirmwareDatabase(FirmwareDb& db, HttpClient& http,
                                            const std::string& url,
                                            std::chrono::milliseconds limit) {
    // The table is emptied first, so every early return below leaves it empty.
    FreeFirmwareDatabase(db);
    // One deadline covers the text and all probes, so the probes get only what the text fetch left
    // of the limit.
    const HttpDeadline deadline = HttpClock::now() + limit;
    const HttpResponse text = http.get(url, kFirmwareDbMaxText, deadline);
    if (!text.error.empty())
        return {text.error};
    if (text.status != 200)
        return {"the database answered with status " + std::to_string(text.status)};

    const std::vector<FirmwareDbLine> lines = splitFirmwareDbText(text.body, text.truncated);
    if (lines.empty())
        return {"the database has no header row"};
    // Every row's image is probed at the same time, so the wait is that of the slowest answer
    // (at most the bound), not their sum. A URL is requested as its bytes stand in the text.
    std::vector<std::string> urls;
    // lines is non-empty here, so size minus one cannot wrap.
    urls.reserve(lines.size() - 1);
    for (size_t i = 1; i < lines.size(); ++i)
        urls.emplace_back(lines[i].fields[4]);
    const std::vector<HttpResponse> heads = http.getPrefixAll(urls, kImageProbeBytes, deadline);

    db.rows.reserve(lines.size());
    db.probeResults.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        FirmwareDbEntry entry = makeFirmwareDbEntry(lines[i]);
        std::string result;
        // If getPrefixAll returns fewer answers than URLs, rows without an answer are marked "not
        // probed" and keep code 0.
        if (i > 0 && i - 1 >= heads.size()) {
            result = "not probed";
        } else if (i > 0) {
            // Row i's answer is at i - 1 because row 0, the header, sends no URL; its result stays
            // empty.
            const HttpResponse& head = heads[i - 1];
            if (!head.error.empty())
                result = head.error;
            else if (!head.reachable())
                result = "status " + std::to_string(head.status);
            else if (head.body.size() <= kImageModelCodeOffset)
                result = "only " + std::to_string(head.body.size()) + " bytes";
            else {
                // A body of at least five bytes is needed to reach offset 4; shorter bodies were
                // reported above by their size.
                entry.modelCode = static_cast<uint8_t>(head.body[kImageModelCodeOffset]);
                result = "ok";
            }
        }
        db.rows.push_back(std::move(entry));
        db.probeResults.push_back(std::move(result));
    }
    return {};
}

void FreeFirmwareDatabase(FirmwareDb& db) {
    db.rows.clear();
    // shrink_to_fit also releases the memory the rows held.
    db.rows.shrink_to_fit();
    db.probeResults.clear();
    db.probeResults.shrink_to_fit();
}

}  // namespace torvik
