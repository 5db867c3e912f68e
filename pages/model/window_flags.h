#pragma once

#include <cstdint>

namespace torvik {

// The main window's connection flags. Each is a 32-bit integer used as a boolean; all are clear
// after construction. Used on the window thread only.
struct WindowFlags {
    uint32_t deviceReady = 0;
    uint32_t holdLinkAfterSave = 0;
    uint32_t settingsBlocked = 0;
    uint32_t updateAccepted = 0;
    uint32_t setupActive = 0;
    uint32_t activityYellow = 0;
    uint32_t closeAfterSave = 0;
    uint32_t demoMode = 0;
    uint32_t keepPagesOnce = 0;
    uint32_t secondStage = 0;
    uint32_t upgradeInProgress = 0;
    uint32_t extendedParams = 0;
};

}  // namespace torvik
