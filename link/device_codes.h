#pragma once

// What a device's model code and feature level mean: the values the identification, the update
// decision, the firmware selection and its checks compare against.

#include <cstdint>

namespace torvik {

// Model codes of devices that are no ESC of the support list.
inline constexpr uint8_t kCordexModelCode = 0xB1;   // the Cordex link adapter itself
inline constexpr uint8_t kSkyvaneModelCode = 0xB3;  // the Skyvane link adapter itself
// An ESC in its recovery loader: offered every database row, takes any image.
inline constexpr uint8_t kRecoveryModelCode = 0xFE;

[[nodiscard]] constexpr bool isLinkAdapter(uint8_t modelCode) {
    return modelCode == kCordexModelCode || modelCode == kSkyvaneModelCode;
}

// Feature levels (unsigned byte comparisons).
inline constexpr uint8_t kUnsupportedLevel = 0xFF;
// Recovery mode: settings blocked; updated when its recovery firmware is older than
// kRecoveryCurrentVersion.
inline constexpr uint8_t kRecoveryModeLevel = 0xF8;
inline constexpr uint8_t kRecoveryCurrentVersion = 17;
// Left between the two stages of an update: it is owed its second stage.
inline constexpr uint8_t kRecoveringLevel = 0xF0;
// Below this level the firmware needs an update.
inline constexpr uint8_t kCurrentLevel = 17;
// From this level on an update takes two stages, and the ESC restarts into a completed one.
inline constexpr uint8_t kTwoStageFeatureLevel = 13;
// Identified again at this level after an accepted update: the image once more with 0x88.
inline constexpr uint8_t kRewriteLevel = 11;
// The settings (and the DataLog) stay available at these levels after a declined update.
inline constexpr uint8_t kSettingsFirstLevel = 12;
inline constexpr uint8_t kSettingsLastLevel = 239;

}  // namespace torvik
