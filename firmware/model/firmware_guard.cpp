#include "firmware/model/firmware_guard.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "link/torvik_link_core.h"

namespace torvik {

namespace {

constexpr uint8_t kModelCordex = 0xB1;
constexpr uint8_t kModelSkyvane = 0xB3;
// An ESC left between the two stages of an update.
constexpr uint8_t kLevelRecovering = 0xF0;

bool isLinkAdapter(uint8_t modelCode) {
    return modelCode == kModelCordex || modelCode == kModelSkyvane;
}

std::string hexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// Whether `image` holds exactly the embedded item `id` (its header words and every byte).
bool holdsEmbeddedItem(const DataBlock& image, uint16_t id) {
    const std::span<const uint8_t> item = embeddedFirmware(id);
    if (item.size() < FirmwareContainer::kCountHeaderLength)
        return false;
    const auto word = [&](size_t at) {
        return static_cast<uint16_t>(item[at] | item[at + 1] << 8);
    };
    const std::span<const uint8_t> payload = item.subspan(FirmwareContainer::kCountHeaderLength);
    return image.info[0] == word(4) && image.info[1] == word(6) &&
           std::equal(payload.begin(), payload.end(), image.data.begin(), image.data.end());
}

}  // namespace

bool isSameEsc(const EmbeddedWrite& write, const DeviceIdentity& device,
               const std::string& adapter) {
    return adapter == write.adapter &&
           (device.modelCode == write.escModel || device.modelCode == write.imageModel);
}

PendingSecondStage pendingAfter(const EmbeddedWrite& firstStage, uint8_t featureLevel) {
    return {firstStage, chooseEmbeddedFirmware(firstStage.escModel, featureLevel, true).imageId};
}

bool continuesSecondStage(const PendingSecondStage& pending, const DeviceIdentity& device,
                          const std::string& adapter) {
    if (adapter != pending.firstStage.adapter)
        return false;
    const bool recovering =
        device.modelCode == kRecoveryModelCode || device.featureLevel == kLevelRecovering;
    if (!recovering && !isSameEsc(pending.firstStage, device, adapter))
        return false;
    return chooseEmbeddedFirmware(device.modelCode, device.featureLevel, true).imageId ==
           pending.secondImageId;
}

std::string firmwareWriteRefusal(const DataBlock& image, const FirmwareRule& rule,
                                 const DeviceIdentity& device, const std::string& adapter) {
    if (image.data.empty())
        return "no image is loaded";
    const uint8_t imageModel = imageModelCode(image);
    switch (rule.kind) {
        case FirmwareRule::Kind::DeviceModel:
            if (device.modelCode == kRecoveryModelCode || imageModel == device.modelCode)
                return {};
            return "the image is for model code " + hexByte(imageModel) + ", the ESC is " +
                   hexByte(device.modelCode);
        case FirmwareRule::Kind::Forced:
            return {};
        case FirmwareRule::Kind::EmbeddedRow: {
            if (isLinkAdapter(device.modelCode))
                return "a link adapter takes no ESC firmware";
            const uint16_t row =
                chooseEmbeddedFirmware(device.modelCode, device.featureLevel, rule.secondStage)
                    .imageId;
            if (!holdsEmbeddedItem(image, row))
                return "the loaded image is not image " + std::to_string(row) +
                       ", the one chosen for model code " + hexByte(device.modelCode);
            return {};
        }
        case FirmwareRule::Kind::Rewrite:
            if (!rule.written)
                return "no image was written to this ESC in this session";
            if (isLinkAdapter(device.modelCode) || !isSameEsc(*rule.written, device, adapter))
                return "the connected ESC is not the one that took image " +
                       std::to_string(rule.written->imageId);
            if (!holdsEmbeddedItem(image, rule.written->imageId))
                return "the loaded image is not image " + std::to_string(rule.written->imageId) +
                       ", the one written to this ESC";
            return {};
    }
    return "unknown rule";
}

}  // namespace torvik
