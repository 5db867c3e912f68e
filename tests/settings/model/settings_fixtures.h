/*
 * Builds demo devices and the settings files they would save, for the settings tests. DemoDevice
 * bundles one demo model's identity, attribute table and parameter block; file() turns them into a
 * SettingsFile stamped with kSavedAt unless another time is given, and at() and profiles() read
 * the block's own header to find profile bytes.
 */
#pragma once

// Settings files made from the demo models' tables.

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo_tables.h"
#include "link/data_block.h"
#include "link/device_identity.h"
#include "settings/model/settings_file.h"

namespace torvik::settings::test {

inline constexpr const char* kSavedAt = "2026-12-16T17:59:25Z";

// Every demo identity carries the valid marker and the same version and feature level, so only the
// model code differs between models.
inline DeviceIdentity demoIdentity(demo::DemoModel model) {
    DeviceIdentity id;
    id.modelCode = demo::demoModelInfo(model).modelCode;
    id.identityMarker = DeviceIdentity::kValidMarker;
    id.versionLetter = 'V';
    id.versionNumber = 21;
    id.featureLevel = 17;
    return id;
}

struct DemoDevice {
    demo::DemoModel model;
    DeviceIdentity identity;
    std::vector<uint8_t> attribTable;
    std::vector<uint8_t> block;

    explicit DemoDevice(demo::DemoModel m)
        : model(m),
          identity(demoIdentity(m)),
          attribTable(demo::demoAttribTable(m)),
          block(demo::demoParamBlock(m)) {}

    [[nodiscard]] SettingsFile file(std::string savedAt = kSavedAt,
                                    uint8_t readCode = CmdReadParamsExt) const {
        return makeSettingsFile(identity, std::string(demo::demoModelInfo(model).name), readCode,
                                block, attribTable, std::move(savedAt));
    }
    // Where parameter `param` of profile `profile` lies: 12 + profile * S + param.
    [[nodiscard]] size_t at(unsigned profile, uint8_t param) const {
        // S is block[2]; e.g. with block[2] = 20, parameter 3 of profile 1 lies at 12 + 20 + 3 =
        // 35.
        return 12 + size_t(profile) * block[2] + param;
    }
    // block[1] holds the profile count less one, so a value of 2 gives three profiles.
    [[nodiscard]] unsigned profiles() const { return block[1] + 1u; }
};

}  // namespace torvik::settings::test
