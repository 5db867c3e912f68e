#pragma once

// What the demo models must show, transcribed from the product's own tables (texts in UTF-8;
// the degree sign stands for the device byte 0xDF).

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo_tables.h"
#include "pages/model/attrib_table.h"

namespace torvik::demo::expected {

struct Row {
    uint8_t param;
    std::string name;
    ValueKind kind;
    uint8_t decimals;
    uint8_t step;
    std::string unit;
    uint8_t min;
    uint8_t max;
    size_t choiceCount;  // 0 for rows without choices
    // The choices given: all of them, or the first and the last few of a long list.
    std::vector<std::string> firstChoices;
    std::vector<std::string> lastChoices;
};

struct Condition {
    uint8_t param;
    uint8_t value;
    std::vector<uint8_t> hides;
};

struct Page {
    std::string title;
    std::vector<uint8_t> params;
};

struct Profile {
    std::string name;
    std::string hex;
};

struct Model {
    DemoModel model;
    int attribId;
    int paramId;
    uint8_t firstByte;
    std::vector<Row> rows;
    std::vector<Condition> conditions;
    std::string header;  // bytes 0 to 11
    unsigned profileCount;
    unsigned profileSize;
    uint16_t pageTableOffset;
    uint16_t profileNamesOffset;
    unsigned nameCount;
    unsigned nameWidth;
    std::vector<Page> pages;
    std::vector<Profile> profiles;
};

const std::vector<Model>& models();

// UTF-8 text with degree signs to the device's bytes.
std::string deviceText(const std::string& utf8);
// "01 3C" to bytes.
std::vector<uint8_t> bytesOf(const std::string& hex);

}  // namespace torvik::demo::expected
