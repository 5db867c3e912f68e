/*
 * Fetches the firmware database through a curl HTTP client and prints each row as a tab-separated
 * line, with user info removed from every URL and each text passed through oneLineText; a failed
 * fetch goes to err with status 1.
 */
#include "tools/cli_firmware_db.h"

#include <cstdio>
#include <ostream>

#include "firmware/model/firmware_db.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"

namespace torvik::cli {

int firmwareDbCommand(const std::string& url, std::ostream& out, std::ostream& err) {
    CurlHttpClient http;
    FirmwareDb db;
    const FirmwareDbFetchResult result = FetchFirmwareDatabase(db, http, url);
    if (!result.ok()) {
        err << "torvik-cli: " << oneLineText(urlWithoutUserInfo(url)) << ": "
            << oneLineText(result.error) << "\n";
        return 1;
    }
    // Row 0 is never printed, and the printed index is the row's position in db.rows.
    for (size_t i = 1; i < db.rows.size(); ++i) {
        const FirmwareDbEntry& row = db.rows[i];
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", row.modelCode);
        // Every text comes from the server: no control characters, no credentials.
        out << i << '\t' << code << '\t' << oneLineText(row.name) << '\t'
            << oneLineText(row.version) << '\t'
            << oneLineText(urlWithoutUserInfo(utf16ToUtf8(row.imageUrl)));
        // probeResults is indexed like rows; any result other than "ok" is appended as a note on
        // the same line.
        if (db.probeResults[i] != "ok")
            out << "\t(not probed: " << oneLineText(db.probeResults[i]) << ")";
        out << '\n';
    }
    return 0;
}

}  // namespace torvik::cli
