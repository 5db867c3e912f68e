#pragma once

#include <cstddef>
#include <cstdint>

namespace torvik {

// Codes of the window's own command channel (wParam of kUiCommandMessage).
enum class UiCommand : uint32_t {
    StatusOffline = 1,
    ResetToOffline = 2,
    EnableFileAndReset = 7,
    ParamBlockArrived = 8,
    UpdateSaveEnable = 9,
    AttribTableArrived = 11,
    RefreshPages = 14,
    EnableFileButton = 15,
    DisableFileButton = 16,
    EnableSave = 21,
    DisableSave = 22,
    ShowSave = 23,
    HideSave = 24,
    EnableProfileList = 25,
    DisableProfileList = 26,
    ShowProfileList = 27,
    HideProfileList = 28,
    EnableResetProfile = 29,
    DisableResetProfile = 30,
    ShowResetProfile = 31,
    HideResetProfile = 32,
    ShowProgress = 35,
    HideProgress = 36,
    StartProgress = 37,
    SetProgress = 38,
    ConnectLightGreen = 50,
    ConnectLightRed = 51,
    ActivityLightYellow = 52,
    ActivityLightOrange = 53,
    ToggleActivityLight = 54,
    EnableFirmwareButton = 55,
    DisableFirmwareButton = 56,
    ShowFirmwareButton = 57,
    HideFirmwareButton = 58,
    EnableSetupButton = 59,
    DisableSetupButton = 60,
    ShowSetupButton = 61,
    HideSetupButton = 62,
    ShowProfileGroup = 63,
    HideProfileGroup = 64,
    FirmwareChosen = 65,
    SaveParams = 66,
    ReadDataLog = 67,
    ResetDataLog = 68,
    // An ESC identified after a firmware write that had a backup: offer to restore it.
    OfferRestore = 201,
};

// The argument of ResetToOffline and StatusOffline while the ESC restarts into its new firmware:
// "Upgrade in progress..." instead of "Device Offline".
inline constexpr intptr_t kOfflineUpgrading = 1;

// ParamBlockArrived's argument when the demo's read ended without a transfer: the pages keep the
// blocks they were given, and the edits made meanwhile.
inline constexpr intptr_t kDemoBlocksKept = 1;

// FirmwareChosen's argument that picks the local upgrade file instead of a database row.
inline constexpr intptr_t kLocalFirmwareChoice = 255;

}  // namespace torvik
