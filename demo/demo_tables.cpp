/*
 * Holds the fixed facts of the three demo models (menu and device codes, "BIN" item ids, display
 * name, command-line key) and builds their encoded settings blocks on demand. Lookups by model go
 * through indexOf, which fixes the order that both kInfo and the encoded-block cache use; lookups
 * by code, key or "BIN" id scan kInfo. The first request for any encoded block encodes both blocks
 * of every model at once and keeps them for the rest of the run, and each later request returns a
 * copy of the kept vector.
 */
#include "demo/demo_tables.h"

#include <cstdio>
#include <string>

#include "demo/demo_models.h"

namespace torvik::demo {

namespace {

// The entries must stay in the order indexOf gives, because demoModelInfo reads this array by that
// index: indexOf(DemoModel::ZentraXL) is 2, so it gets the third entry.
constexpr std::array<DemoModelInfo, 3> kInfo = {{
    {DemoModel::ZentraGT, 'Z', '[', kBinGtAttribTable, kBinGtParamBlock, "Zentra GT", "gt"},
    {DemoModel::ZentraMini, 'X', 'Y', kBinMiniAttribTable, kBinMiniParamBlock, "Zentra Mini",
     "mini"},
    {DemoModel::ZentraXL, 'j', 'k', kBinXlAttribTable, kBinXlParamBlock, "Zentra XL", "xl"},
}};

size_t indexOf(DemoModel model) {
    switch (model) {
        case DemoModel::ZentraGT:
            return 0;
        case DemoModel::ZentraMini:
            return 1;
        case DemoModel::ZentraXL:
            return 2;
    }
    // Reached only for a value outside the three enumerators, which falls back to the first entry.
    return 0;
}

// The descriptions are part of the program, so one that does not encode is a defect of the build
// (the tests rule it out); it is reported and the block stays empty rather than half-written.
std::vector<uint8_t> checked(const Encoded& e, DemoModel model, const char* what) {
    if (!e.ok())
        std::fprintf(stderr, "demo table %s of %s: %s\n", what,
                     std::string(demoModelInfo(model).name).c_str(), e.error.c_str());
    return e.bytes;
}

struct EncodedModel {
    std::vector<uint8_t> attribTable;
    std::vector<uint8_t> paramBlock;
};

const EncodedModel& encoded(DemoModel model) {
    // A function-local static is initialised once, and C++ makes that first initialisation
    // thread-safe. A description that fails to encode leaves its vector empty for the whole run;
    // it is not retried.
    static const std::array<EncodedModel, 3> all = [] {
        std::array<EncodedModel, 3> out;
        for (DemoModel m : kDemoModels) {
            out[indexOf(m)].attribTable = checked(
                encodeAttribTable(demoAttribDesc(m), kDemoAttribTableSize), m, "AttribTable");
            out[indexOf(m)].paramBlock =
                checked(encodeParamBlock(demoParamDesc(m), kDemoParamBlockSize), m, "ParamBlock");
        }
        return out;
    }();
    // The reference points into the static array, so it stays valid until the program exits.
    return all[indexOf(model)];
}

}  // namespace

const DemoModelInfo& demoModelInfo(DemoModel model) {
    return kInfo[indexOf(model)];
}

// Only the menu codes of the Mini and the XL are matched; their alternate codes fall through to
// the GT, so 'k' gives the GT here while demoModelOfDevice maps it to the XL.
DemoModel demoModelForCode(uint8_t modelCode) {
    if (modelCode == 'X')
        return DemoModel::ZentraMini;
    if (modelCode == 'j')
        return DemoModel::ZentraXL;
    return DemoModel::ZentraGT;
}

// All six codes in kInfo differ, so at most one entry can match and the order of the scan does not
// matter.
std::optional<DemoModel> demoModelOfDevice(uint8_t modelCode) {
    for (const auto& info : kInfo)
        if (info.modelCode == modelCode || info.alternateCode == modelCode)
            return info.model;
    return std::nullopt;
}

// The comparison is exact and case-sensitive: "GT" or " gt" gives nothing.
std::optional<DemoModel> demoModelFromKey(std::string_view key) {
    for (const auto& info : kInfo)
        if (info.key == key)
            return info.model;
    return std::nullopt;
}

const AttribTableDesc& demoAttribDesc(DemoModel model) {
    switch (model) {
        case DemoModel::ZentraMini:
            return models::zentraMiniAttribs();
        case DemoModel::ZentraXL:
            return models::zentraXlAttribs();
        case DemoModel::ZentraGT:
            break;
    }
    // The GT case breaks out to here, so a value outside the enum also gets the GT description.
    return models::zentraGtAttribs();
}

const ParamBlockDesc& demoParamDesc(DemoModel model) {
    switch (model) {
        case DemoModel::ZentraMini:
            return models::zentraMiniParams();
        case DemoModel::ZentraXL:
            return models::zentraXlParams();
        case DemoModel::ZentraGT:
            break;
    }
    // As in demoAttribDesc, the GT and any value outside the enum share this return.
    return models::zentraGtParams();
}

std::vector<uint8_t> demoAttribTable(DemoModel model) {
    return encoded(model).attribTable;
}

std::vector<uint8_t> demoParamBlock(DemoModel model) {
    return encoded(model).paramBlock;
}

// Each entry's two ids are tested in table order, and the six ids all differ, so at most one
// matches. The first call for any demo id triggers the encoding of every model.
std::vector<uint8_t> binResource(int id) {
    for (const auto& info : kInfo) {
        if (info.attribTableId == id)
            return demoAttribTable(info.model);
        if (info.paramBlockId == id)
            return demoParamBlock(info.model);
    }
    return {};
}

}  // namespace torvik::demo
