#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/model/firmware_db_entry.h"
#include "link/device_identity.h"

namespace torvik {

// What the main window makes of an identified device: the texts it shows and what it enables.
struct IdentifyOutcome {
    enum class Kind {
        Rejected,     // no valid marker: the link starts a new handshake, nothing is shown
        Adapter,      // a link adapter, or an ESC in its recovery loader: no settings
        Unsupported,  // not in the support list: reported again at every poll
        Esc,          // a Zentra model, a database model or a new model
    };
    Kind kind = Kind::Rejected;
    std::u16string statusLine;  // empty: the status line stays as it is
    std::u16string logLine;
    // The device counts as ready and is not announced again.
    bool deviceReady = false;
    bool settingsBlocked = false;
    // The settings pages are taken down (controls destroyed) before anything else is offered.
    bool destroyControls = false;
    bool dataLogEnabled = false;
    bool firmwareEnabled = false;
    // Outdated firmware: the update offer counts as declined (the window's updateAccepted clears).
    bool updateDeclined = false;
    // ESC Setup and Reset Profile are offered on fresh pages.
    bool settingsOffered = false;
};

// The identification decision. `firmwareDb` is the online firmware database (row 0 is its header
// row and names no model); `updateAccepted` is the window's flag as the identity arrives.
[[nodiscard]] IdentifyOutcome identifyDevice(const DeviceIdentity& id,
                                             const std::vector<FirmwareDbEntry>& firmwareDb,
                                             bool updateAccepted);

}  // namespace torvik
