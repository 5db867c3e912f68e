#include "tools/cli_firmware_db.h"

#include <cstdio>
#include <ostream>

#include "firmware/model/firmware_db.h"
#include "platform/http_client.h"
#include "torvik/build_config.h"

namespace torvik::cli {

namespace {

std::string utf8(const std::u16string& text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | c >> 12);
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | c >> 18);
            s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

}  // namespace

int firmwareDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string url = build::kFirmwareDbUrl;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--db" && i + 1 < args.size()) {
            url = args[++i];
        } else {
            err << "usage: torvik-cli firmware-db [--db URL]\n";
            return 2;
        }
    }
    CurlHttpClient http;
    FirmwareDb db;
    const FirmwareDbFetchResult result = FetchFirmwareDatabase(db, http, url);
    if (!result.ok()) {
        err << "torvik-cli: " << url << ": " << result.error << "\n";
        return 1;
    }
    for (size_t i = 1; i < db.rows.size(); ++i) {
        const FirmwareDbEntry& row = db.rows[i];
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", row.modelCode);
        out << i << '\t' << code << '\t' << utf8(row.name) << '\t' << utf8(row.version) << '\t'
            << utf8(row.imageUrl);
        if (db.probeResults[i] != "ok")
            out << "\t(not probed: " << db.probeResults[i] << ")";
        out << '\n';
    }
    return 0;
}

}  // namespace torvik::cli
