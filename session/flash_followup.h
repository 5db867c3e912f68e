#pragma once

// What the panel does with the flash journal when an ESC is identified: which entries are
// checked now, and which unfinished write it offers to finish; and the texts it shows for them.
// Plain functions over the journal's entries.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/model/firmware_guard.h"
#include "firmware/model/flash_journal.h"
#include "link/device_identity.h"

namespace torvik {

struct JournalFollowUp {
    // Entries whose write went through (or whose ESC runs the image anyway): check them now.
    std::vector<FlashEntry> checks;
    // The newest unfinished write this ESC may take again; none when there is nothing to offer.
    std::vector<FlashEntry> resume;  // at most one
};

// The open entries of `entries` that apply to `device`, identified on `port` (flashPortKey()).
[[nodiscard]] JournalFollowUp journalFollowUp(const std::vector<FlashEntry>& entries,
                                              const DeviceIdentity& device, std::string_view port);

// "upgrade.fwu (model 0x58 P2.3)", "embedded image 128 (model 0x5A P1.1)": the image of an
// entry as the status log and the boxes name it.
[[nodiscard]] std::u16string flashImageName(const FlashImage& image);

// The text of the offer to write an unfinished entry's image again.
[[nodiscard]] std::u16string resumeOfferText(const FlashEntry& entry);

// The rule by which a resumed write's image fits `device`: the selection's row for an embedded
// image (either stage), or the ESC's model code. An entry written with --force gives no rule of
// its own: only an order given for the resumed write may send another model's image.
[[nodiscard]] FirmwareRule resumeRule(const FlashEntry& entry, const DeviceIdentity& device);

}  // namespace torvik
