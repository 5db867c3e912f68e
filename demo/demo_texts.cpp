/*
 * Builds the text lists from which the demo descriptions assemble their text tables. Each list is
 * a function-local static that is filled on its first call and then returned by reference, so it
 * is built once and all callers share it. slice and join build new lists by value, copying the
 * entries they take.
 */
#include "demo/demo_texts.h"

#include <algorithm>

namespace torvik::demo::texts {

const List& head() {
    // The empty second entry is a unit text with no characters. The degree sign is later stored as
    // one device byte by toDeviceText.
    static const List l = {"Disable", "", " Sec", "Hz", "00 RPM", "%", "0%", "V", "°", " Pole"};
    return l;
}

const List& rotation() {
    static const List l = {"Normal", "Reverse"};
    return l;
}

const List& sensorModes() {
    static const List l = {"Full Sensored", "Smart Sense"};
    return l;
}

const List& deadBands() {
    static const List l = {"Narrow", "Middle", "Wide"};
    return l;
}

const List& runModes() {
    static const List l = {"Practice", "Race Blinky", "Race Open"};
    return l;
}

const List& pwmRates() {
    static const List l = {"600",  "1k", "1.6k", "2k",  "2.5k", "3.2k", "4k", "5k",
                           "6.4k", "8k", "9.6k", "12k", "16k",  "24k",  "32k"};
    return l;
}

const List& curves() {
    static const List l = [] {
        List out;
        // Gives twenty-one entries. Only positive values get a '+': -10 gives "-10%", 0 gives "0%"
        // and 10 gives "+10%".
        for (int v = -100; v <= 100; v += 10)
            out.push_back((v > 0 ? "+" : "") + std::to_string(v) + "%");
        return out;
    }();
    return l;
}

const List& tempCuts() {
    static const List l = {"Disable",    "160°F/71°C", "170°F/77°C",  "180°F/82°C", "190°F/88°C",
                           "200°F/93°C", "210°F/99°C", "220°F/104°C", "230°F/110°C"};
    return l;
}

const List& levels() {
    static const List l = {"Disable", "Level 1", "Level 2", "Level 3", "Level 4", "Level 5",
                           "Level 6", "Level 7", "Level 8", "Level 9", "Level 10"};
    return l;
}

const List& onOff() {
    static const List l = {"Off", "On"};
    return l;
}

const List& cellCutoffs() {
    static const List l = [] {
        List out = {"Disable"};
        // Counts tenths of a volt so no floating point enters the text: 35 becomes "3" + "." + "5"
        // + "V". The 45 voltages follow "Disable".
        for (int tenths = 30; tenths <= 74; ++tenths)
            out.push_back(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "V");
        return out;
    }();
    return l;
}

const List& packCutoffs() {
    static const List l = {"Disable",  "2S 6.0V",  "2S 6.4V",  "3S 9.0V", "3S 9.6V",
                           "4S 12.0V", "4S 12.8V", "6S 18.0V", "6S 19.2V"};
    return l;
}

List slice(const List& list, size_t first, size_t count) {
    // Clamping first keeps the subtraction below from wrapping. A start past the end gives an
    // empty list, and taking 10 from position 12 of the 15 PWM rates gives only the last 3.
    first = std::min(first, list.size());
    count = std::min(count, list.size() - first);
    return List(list.begin() + static_cast<std::ptrdiff_t>(first),
                list.begin() + static_cast<std::ptrdiff_t>(first + count));
}

List join(std::initializer_list<const List*> lists) {
    List out;
    // Every pointer must be non-null. Order and duplicates are kept, so each list's positions
    // shift by the total size of the lists before it.
    for (const List* l : lists)
        out.insert(out.end(), l->begin(), l->end());
    return out;
}

}  // namespace torvik::demo::texts
