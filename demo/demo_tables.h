#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "demo/table_encoder.h"

namespace torvik::demo {

// The three ESC models the demo mode shows without a device.
enum class DemoModel { ZentraGT, ZentraMini, ZentraXL };

inline constexpr std::array<DemoModel, 3> kDemoModels = {DemoModel::ZentraGT, DemoModel::ZentraMini,
                                                         DemoModel::ZentraXL};

inline constexpr size_t kDemoAttribTableSize = 2048;
inline constexpr size_t kDemoParamBlockSize = 1024;

// Ids of the program's "BIN" data items that hold the demo tables.
inline constexpr int kBinGtAttribTable = 133;
inline constexpr int kBinGtParamBlock = 134;
inline constexpr int kBinXlAttribTable = 140;
inline constexpr int kBinMiniAttribTable = 141;
inline constexpr int kBinXlParamBlock = 142;
inline constexpr int kBinMiniParamBlock = 143;
inline constexpr std::array<int, 6> kDemoBinIds = {kBinGtAttribTable, kBinGtParamBlock,
                                                   kBinXlAttribTable, kBinMiniAttribTable,
                                                   kBinXlParamBlock,  kBinMiniParamBlock};

struct DemoModelInfo {
    DemoModel model;
    uint8_t modelCode;      // the code the demo menu item passes
    uint8_t alternateCode;  // the model's second code, which a device may identify with
    int attribTableId;      // "BIN" item of the AttribTable
    int paramBlockId;       // "BIN" item of the ParamBlock
    std::string_view name;  // "Zentra GT", ...
    std::string_view key;   // short name for command lines: "gt", "mini", "xl"
};

[[nodiscard]] const DemoModelInfo& demoModelInfo(DemoModel model);
// The model whose tables a model code selects: 'X' the Mini, 'j' the XL, any other the GT.
[[nodiscard]] DemoModel demoModelForCode(uint8_t modelCode);
// The model a device identifies as with either of its codes; nothing for any other code.
[[nodiscard]] std::optional<DemoModel> demoModelOfDevice(uint8_t modelCode);
// "gt", "mini" or "xl"; nothing for any other text.
[[nodiscard]] std::optional<DemoModel> demoModelFromKey(std::string_view key);

// The readable descriptions the blocks are made from.
[[nodiscard]] const AttribTableDesc& demoAttribDesc(DemoModel model);
[[nodiscard]] const ParamBlockDesc& demoParamDesc(DemoModel model);

// The encoded blocks: 2048 and 1024 bytes (empty only if a description were broken).
[[nodiscard]] std::vector<uint8_t> demoAttribTable(DemoModel model);
[[nodiscard]] std::vector<uint8_t> demoParamBlock(DemoModel model);

// The "BIN" item with this id; empty for an id that is not a demo table.
[[nodiscard]] std::vector<uint8_t> binResource(int id);

}  // namespace torvik::demo
