#pragma once

// Settings blocks that a firmware update changes: the Zentra GT as the firmware of its second
// model code '[' lays its settings out.

#include "demo/table_encoder.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

// The Zentra GT's second model code, which its two-stage update ends with.
inline constexpr uint8_t kGtSecondCode = '[';

// The demo GT's descriptions changed as that firmware has them: "Quick Boot" is gone and
// "Start Power" takes its parameter index, "Drag Brake" moved from the brake page to the throttle
// page, "Turbo Delay" goes in steps of 0.10 Sec (0.05 Sec and its like are gone), and a profile
// holds 32 bytes. Every profile starts from the firmware's own values.
[[nodiscard]] demo::AttribTableDesc changedGtAttribDesc();
[[nodiscard]] demo::ParamBlockDesc changedGtParamDesc();
// Both encoded, in the demo blocks' sizes.
[[nodiscard]] SettingsTables changedGtTables();

// An update that makes the device the GT's second code gives it changedGtTables().
void changeGtTablesOnUpdate(EscSimulator& device);

}  // namespace torvik::sim
