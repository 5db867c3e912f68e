// Arbitrary database text through the line and field split, the row decoding and the forms in
// which a row is printed. Every row's fields must lie within its line, and every line within the
// text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "firmware/model/firmware_db.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"

namespace {

bool within(std::string_view inner, std::string_view outer) {
    return inner.data() >= outer.data() &&
           inner.data() + inner.size() <= outer.data() + outer.size();
}

// A byte a terminal would act on: C0 but tab and line feed, DEL, or a C1 control in UTF-8.
bool hasControl(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte says whether the text was cut; the rest is the text.
    const bool cut = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto lines = torvik::splitFirmwareDbText(text, cut);
    if (lines.size() > torvik::kFirmwareDbMaxRows)
        __builtin_trap();
    for (const torvik::FirmwareDbLine& line : lines) {
        if (!within(line.line, text) || line.line.find_first_of("\r\n") != std::string_view::npos)
            __builtin_trap();
        for (std::string_view field : line.fields) {
            if (field.empty() || !within(field, line.line) ||
                field.find(',') != std::string_view::npos)
                __builtin_trap();
        }
        const torvik::FirmwareDbEntry entry = torvik::makeFirmwareDbEntry(line);
        if (entry.modelCode != 0 || entry.name.size() != line.fields[0].size())
            __builtin_trap();
        // As torvik-cli prints a row: no control character, no user information.
        for (const std::string& shown :
             {torvik::terminalText(entry.name), torvik::terminalText(entry.notes),
              torvik::terminalText(torvik::urlWithoutUserInfo(line.fields[4]))}) {
            if (hasControl(shown))
                __builtin_trap();
        }
        if (torvik::urlWithoutUserInfo(line.fields[4]).size() > line.fields[4].size())
            __builtin_trap();
    }
    return 0;
}
