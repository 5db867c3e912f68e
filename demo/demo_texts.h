#pragma once

#include <string>
#include <vector>

// Text lists shared by the demo tables' descriptions.
namespace torvik::demo::texts {

using List = std::vector<std::string>;

// Positions 0 to 9 of every demo text table: "Disable", then the unit texts.
const List& head();
const List& rotation();     // "Normal", "Reverse"
const List& sensorModes();  // "Full Sensored", "Smart Sense"
const List& deadBands();    // "Narrow", "Middle", "Wide"
const List& runModes();     // "Practice", "Race Blinky", "Race Open"
const List& pwmRates();     // "600" to "32k", 15 rates shared by brake and throttle
const List& curves();       // "-100%" to "+100%" in steps of 10
const List& tempCuts();     // "Disable", "160°F/71°C" to "230°F/110°C"
const List& levels();       // "Disable", "Level 1" to "Level 10"
const List& onOff();        // "Off", "On"
const List& cellCutoffs();  // "Disable", "3.0V" to "7.4V" in steps of 0.1V
const List& packCutoffs();  // "Disable", "2S 6.0V" to "6S 19.2V"

// `count` entries of `list` from `first`.
[[nodiscard]] List slice(const List& list, size_t first, size_t count);
// The lists one after another: a text table.
[[nodiscard]] List join(std::initializer_list<const List*> lists);

}  // namespace torvik::demo::texts
