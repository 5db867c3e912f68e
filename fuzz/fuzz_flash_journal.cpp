// Feeds the input to the flash journal's parser as it is, and once more as the raw JSON value of
// one field (chosen by the first byte) of a journal that is otherwise well formed. Every journal
// that parses must come back the same from serializing, and each entry goes through the check
// and the decisions an identified ESC meets.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "firmware/model/flash_check.h"
#include "firmware/model/flash_journal.h"

using namespace torvik;

namespace {

// The fields of one entry with well-formed values; the chosen one takes the input instead.
constexpr std::pair<const char*, const char*> kFields[] = {
    {"id", "\"20261216T175925Z-1-1\""},
    {"program", "\"torvik-cli\""},
    {"startedAt", "\"2026-12-16T17:59:25Z\""},
    {"updatedAt", "\"2026-12-16T17:59:26Z\""},
    {"port", "\"usb:/sys/devices/usb1/1-2/1-2:1.0\""},
    {"esc",
     "{\"modelCode\": 90, \"identityMarker\": 168, \"versionLetter\": 86, \"versionNumber\": 21, "
     "\"featureLevel\": 12, \"reserved\": 0, \"subVersionLetter\": 255, \"subVersionNumber\": "
     "255}"},
    {"image",
     "{\"source\": \"file\", \"origin\": \"/tmp/a.fwu\", \"embeddedId\": 0, \"sha256\": "
     "\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\", \"modelCode\": 90, "
     "\"versionLetter\": 80, \"versionNumber\": 23, \"blocks\": 40, \"forced\": false}"},
    {"backup", "\"/tmp/b.tvsettings\""},
    {"state", "\"writing\""},
    {"blocksDone", "10"},
    {"blocksTotal", "40"},
    {"attempts", "1"},
    {"note", "\"\""},
};

std::string journalWith(size_t field, std::string_view value) {
    std::string entry = "{";
    for (size_t i = 0; i < std::size(kFields); ++i) {
        entry += std::string(i ? ", \"" : "\"") + kFields[i].first + "\": ";
        entry += i == field ? std::string(value) : kFields[i].second;
    }
    return "{\"format\": \"torvik-panel flash journal\", \"formatVersion\": 1, \"entries\": [" +
           entry + "}]}";
}

void exercise(std::string_view text) {
    std::string error;
    const auto entries = parseFlashJournal(text, error);
    if (!entries) {
        if (error.empty())
            __builtin_trap();
        return;
    }
    const std::string once = serializeFlashJournal(*entries);
    const auto again = parseFlashJournal(once, error);
    if (!again || serializeFlashJournal(*again) != once)
        __builtin_trap();
    for (const FlashEntry& e : *entries) {
        if (e.blocksDone > e.blocksTotal)
            __builtin_trap();
        const DeviceIdentity recovery{e.esc.modelCode,
                                      0xA8,
                                      e.esc.versionLetter,
                                      e.esc.versionNumber,
                                      kRecoveryModeLevel,
                                      0,
                                      0xFF,
                                      0xFF};
        const DeviceIdentity loader{0xFE, 0xA8, 'L', 10, kRecoveryModeLevel, 0, 0xFF, 0xFF};
        for (const DeviceIdentity& device : {e.esc, recovery, loader}) {
            const JournalDecision d = decideJournalEntry(e, device, e.port);
            if ((d.action == JournalAction::None) == d.reason.empty())
                __builtin_trap();
            (void)decideJournalEntry(e, device, "tcp:127.0.0.1:8800");
            (void)checkFlashedFirmware(device, e.image.identity, e.esc);
            (void)imageFitRefusal(e.image, device, e.esc.modelCode);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    exercise(text);
    if (size > 0)
        exercise(journalWith(data[0] % std::size(kFields), text.substr(1)));
    return 0;
}
