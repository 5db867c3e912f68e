#pragma once

#include "demo/demo_tables.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

// A current-firmware identity for each demo model: its model code, a version, and a feature
// level at which the panel offers the settings without asking for an update.
[[nodiscard]] SimIdentity demoIdentity(demo::DemoModel model);

// Gives the device the demo model's settings blocks: reads 0x82 and 0x83 answer its ParamBlock,
// 0x86 its AttribTable. The identity is left as it is.
void loadDemoBlocks(EscSimulator& device, demo::DemoModel model);

// Identity and blocks: the device describes itself exactly like the demo model.
void setUpDemoDevice(EscSimulator& device, demo::DemoModel model);

}  // namespace torvik::sim
