#pragma once

// What follows a firmware write, as pure functions: the check of what the ESC runs once it is
// back, the rule that an image fits the ESC it goes to, and what a journal entry asks for when an
// ESC is identified (check it, write its image again, or nothing).

#include <cstdint>
#include <string>
#include <string_view>

#include "firmware/model/flash_journal.h"
#include "link/device_codes.h"
#include "link/device_identity.h"

namespace torvik {

// "%c%0.1f": the letter as its code point (a control character as U+FFFD) and the number / 10.
[[nodiscard]] std::u16string firmwareVersionText(uint8_t letter, uint8_t number);

struct FirmwareCheck {
    bool passed = false;
    std::u16string line;  // one status-log line naming both sides
};

// After a complete write: what the ESC reports once it is back against the header of the image
// written (for a two-stage update, the stage just written). `before` is what the ESC reported
// before the write. Passes when model code and version match and the ESC runs normally (neither
// a recovery loader nor in recovery mode).
[[nodiscard]] FirmwareCheck checkFlashedFirmware(const DeviceIdentity& reported,
                                                 const ImageIdentity& written,
                                                 const DeviceIdentity& before);

// The image fits the ESC by the rule that chose it, as the check before every firmware write
// (firmware_guard.h) has it: an embedded image is one the selection gives the ESC now (either
// stage); a file or a download is for the ESC's model code, or the model code it was forced onto
// (torvik-cli --force), or the ESC is a recovery loader (0xFE). Empty when it fits, else why not.
[[nodiscard]] std::u16string imageFitRefusal(const FlashImage& image, const DeviceIdentity& device,
                                             uint8_t forcedOntoModel);

enum class JournalAction {
    None,    // the entry is not for this ESC, or it may not have the image (`reason`)
    Check,   // the write went through: check what the ESC runs
    Resume,  // the write stopped before its end: write the same image again
};

struct JournalDecision {
    JournalAction action = JournalAction::None;
    std::u16string reason;  // why nothing is done; empty otherwise
};

// What an open journal entry asks for when `device` is identified on `port` (flashPortKey()).
// A write that stopped before its end is written again to the ESC it was for (reporting what it
// reported before), or to a recovery identity on the same port: recovery mode (0xF8) or
// recovering (0xF0) with the model code of the ESC or of the image, or a recovery loader (0xFE);
// the image must still fit it. A complete write, or a stopped one whose ESC reports the image
// anyway, is checked when the ESC on the same port is identified again.
[[nodiscard]] JournalDecision decideJournalEntry(const FlashEntry& entry,
                                                 const DeviceIdentity& device,
                                                 std::string_view port);

}  // namespace torvik
