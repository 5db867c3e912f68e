/*
 * Builds the settings blocks that the Zentra GT's second model code answers with, by editing the
 * demo GT's descriptions. changedGtTables encodes both edited descriptions. changeGtTablesOnUpdate
 * registers them under kGtSecondCode, so an update that makes the simulator that model swaps them
 * in.
 */
#include "sim/changed_tables.h"

#include <algorithm>

#include "demo/demo_tables.h"

namespace torvik::sim {

namespace {

constexpr uint8_t kQuickBoot = 9;
constexpr uint8_t kStartPower = 9;  // takes the index "Quick Boot" had
constexpr uint8_t kDragBrake = 13;
constexpr uint8_t kTurboDelay = 25;
constexpr uint8_t kTurboDelayStep = 10;
constexpr uint8_t kProfileSize = 32;
// The tables move up behind the longer profiles.
constexpr uint16_t kProfileNamesOffset = 0x0194;
constexpr uint16_t kPageTableOffset = 0x02A0;

// The firmware's own values for every profile, in the new layout.
const std::vector<uint8_t>& factoryValues() {
    // Built once, on first use; every profile gets its own copy of these bytes.
    static const std::vector<uint8_t> values = demo::hexBytes(
        "00 3C 64 32 01 00 23 07 07 0A 64 02 0A 00 00 05 4B 0A 01 00 01 26 00 00 00 00 01 03 00 02 "
        "00 00");
    return values;
}

// Returns null when no page has the title. The callers below dereference the result, so each title
// they name must exist in the demo GT description.
demo::PageDesc* findPage(demo::ParamBlockDesc& desc, const std::string& title) {
    for (demo::PageDesc& page : desc.pages)
        if (page.title == title)
            return &page;
    return nullptr;
}

}  // namespace

demo::AttribTableDesc changedGtAttribDesc() {
    demo::AttribTableDesc desc = demo::demoAttribDesc(demo::DemoModel::ZentraGT);
    for (demo::RowDesc& row : desc.rows) {
        // The row is replaced whole, and because kStartPower equals kQuickBoot it keeps the same
        // parameter index. The Turbo Delay check that follows cannot match the new row.
        if (row.param == kQuickBoot)
            row = {
                kStartPower, "Start Power", demo::RowKind::Direct, 0, 1, demo::UnitPercent, 0, 50,
                {}};
        if (row.param == kTurboDelay)
            row.step = kTurboDelayStep;
    }
    return desc;
}

demo::ParamBlockDesc changedGtParamDesc() {
    demo::ParamBlockDesc desc = demo::demoParamDesc(demo::DemoModel::ZentraGT);
    // Header byte 2 carries the profile length that every profile's bytes must fill.
    desc.header[2] = kProfileSize;
    desc.header[11] = 0;
    for (demo::ProfileDesc& profile : desc.profiles)
        profile.bytes = factoryValues();
    desc.profileNamesOffset = kProfileNamesOffset;
    desc.pageTableOffset = kPageTableOffset;
    // "Start Power" leaves the general page for the throttle page, where "Drag Brake" goes too.
    std::vector<uint8_t>& general = findPage(desc, "General Settings")->params;
    // std::erase removes every occurrence of the index from the page's list.
    std::erase(general, kQuickBoot);
    std::erase(findPage(desc, "Brake Settings")->params, kDragBrake);
    std::vector<uint8_t>& throttle = findPage(desc, "Throttle Settings")->params;
    // Appended after the throttle page's existing entries, Start Power first, then Drag Brake.
    throttle.push_back(kStartPower);
    throttle.push_back(kDragBrake);
    return desc;
}

SettingsTables changedGtTables() {
    // Each block is encoded into the fixed demo block size.
    return {demo::encodeParamBlock(changedGtParamDesc(), demo::kDemoParamBlockSize).bytes,
            demo::encodeAttribTable(changedGtAttribDesc(), demo::kDemoAttribTableSize).bytes};
}

void changeGtTablesOnUpdate(EscSimulator& device) {
    device.setTablesAfterUpdate(kGtSecondCode, changedGtTables());
}

}  // namespace torvik::sim
