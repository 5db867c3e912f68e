#pragma once

#include <cstdint>
#include <string>

namespace torvik {

// One row of the online firmware database. Row 0 of the table is its header row: its detail and
// notes are the labels shown before a row's own; it names no model.
struct FirmwareDbEntry {
    // Model code of the row's image (its header byte 4); 0 for the header row and for a row whose
    // image could not be probed.
    uint8_t modelCode = 0;
    std::u16string name;  // model display name
    std::u16string version;
    std::u16string detail;
    std::u16string notes;
    std::u16string imageUrl;
};

}  // namespace torvik
