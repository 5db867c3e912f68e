// Arbitrary database text through the line and field split and the row decoding. Every row's
// fields must lie within its line, and every line within the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "firmware/model/firmware_db.h"

namespace {

bool within(std::string_view inner, std::string_view outer) {
    return inner.data() >= outer.data() &&
           inner.data() + inner.size() <= outer.data() + outer.size();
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
    }
    return 0;
}
