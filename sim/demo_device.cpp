/*
 * Makes a simulator describe itself as a current demo ESC: demoIdentity builds the identification
 * it reports, loadDemoBlocks the blocks its reads answer, and setUpDemoDevice applies both in that
 * order.
 */
#include "sim/demo_device.h"

#include "link/data_block.h"

namespace torvik::sim {

namespace {
// The first level that neither shows the update notice (below 17) nor blocks the settings.
constexpr uint8_t kCurrentFeatureLevel = 17;
}  // namespace

SimIdentity demoIdentity(demo::DemoModel model) {
    SimIdentity id;
    id.modelCode = demo::demoModelInfo(model).modelCode;
    id.identityMarker = 0xA8;
    id.featureLevel = kCurrentFeatureLevel;
    id.featureExtra = 0;
    id.hasSubVersion = false;
    // Only the version differs between the models; every other field is shared by all three.
    switch (model) {
        case demo::DemoModel::ZentraGT:
            id.versionLetter = 'V';
            id.versionNumber = 21;
            break;
        case demo::DemoModel::ZentraMini:
            id.versionLetter = 'B';
            id.versionNumber = 31;
            break;
        case demo::DemoModel::ZentraXL:
            id.versionLetter = 'C';
            id.versionNumber = 34;
            break;
    }
    return id;
}

void loadDemoBlocks(EscSimulator& device, demo::DemoModel model) {
    // Computed once and given to both parameter read codes, so both reads answer identical bytes.
    const auto params = demo::demoParamBlock(model);
    device.setBlock(CmdReadParams, params);
    device.setBlock(CmdReadParamsExt, params);
    device.setBlock(CmdReadAttribTable, demo::demoAttribTable(model));
}

void setUpDemoDevice(EscSimulator& device, demo::DemoModel model) {
    device.setIdentity(demoIdentity(model));
    loadDemoBlocks(device, model);
}

}  // namespace torvik::sim
