// Feeds the input to the settings file parser as it is, and once more as the block of a file
// that is otherwise well formed; every file that parses is checked against a demo model's
// tables, compared with its block, copied from, and must come back unchanged from serializing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_tables.h"
#include "platform/utf8_text.h"
#include "settings/model/settings_file.h"

using namespace torvik;
using namespace torvik::settings;

namespace {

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

void exercise(const SettingsFile& file) {
    const demo::DemoModel model = demo::demoModelForCode(file.source.modelCode);
    const std::vector<uint8_t> table = demo::demoAttribTable(model);
    const std::vector<uint8_t> block = demo::demoParamBlock(model);
    DeviceIdentity device;
    device.modelCode = file.source.modelCode;

    (void)checkAgainstDevice(file, device, block, table);
    (void)checkAgainstDevice(file, device, file.block, table);
    const Comparison c = compareBlocks(block, file.block, table);
    if (hasControl(terminalText(formatComparison(c))))
        __builtin_trap();
    (void)formatComparison(compareBlocks(file.block, block, {}));
    if (!compareBlocks(file.block, file.block, table).empty())
        __builtin_trap();
    for (unsigned to : {0u, 1u, 300u}) {
        const auto copied = copyProfile(block, file.block, 0, to);
        if (copied && copied->size() != block.size())
            __builtin_trap();
        (void)copyProfile(file.block, file.block, to, 0);
    }

    const ParseResult again = parseSettingsFile(serialize(file));
    if (!again.file || !(*again.file == file))
        __builtin_trap();
}

void parse(std::string_view text) {
    const ParseResult result = parseSettingsFile(text);
    if (result.file)
        exercise(*result.file);
    else if (result.error.empty())
        __builtin_trap();
    // What torvik-cli prints of a refused file.
    if (hasControl(terminalText(result.error)))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy, so that a read past the end is caught however the input is laid out.
    const std::string text(reinterpret_cast<const char*>(data), size);
    parse(text);

    if (size == 0 || size > 2046)
        return 0;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex.push_back(kDigits[data[i] >> 4]);
        hex.push_back(kDigits[data[i] & 0x0F]);
    }
    const std::string wrapped =
        R"({"format": "torvik-settings", "formatVersion": 1, "savedAt": "2026-12-16T17:59:25Z",)"
        R"("device": {"modelCode": )" +
        std::to_string(data[0]) +
        R"(, "modelName": "Fuzz", "versionLetter": "V", "versionNumber": 21, "featureLevel": 17},)"
        R"("readCode": 131, "blockLength": )" +
        std::to_string(size) + R"(, "block": ")" + hex + R"(", "profiles": []})";
    parse(wrapped);
    return 0;
}
