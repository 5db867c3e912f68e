#pragma once

#include <cstdint>

#include "link/device_codes.h"

namespace torvik {

class TorvikLinkCore;
struct DataBlock;

// The embedded image an automatic update writes, and whether it is a stage-one image after which
// the device needs its second, final image.
struct EmbeddedChoice {
    uint16_t imageId = 0;
    bool setsSecondStage = false;

    bool operator==(const EmbeddedChoice&) const = default;
};

// Chooses the embedded image for a device from its model code and feature level and the
// window's secondStage flag.
[[nodiscard]] EmbeddedChoice chooseEmbeddedFirmware(uint8_t modelCode, uint8_t featureLevel,
                                                    bool secondStage);

// Whether embedded image `id` is a stage-one image, after which the device needs its second.
[[nodiscard]] bool isStageOneImage(uint16_t id);

// Loads the embedded image `id` into `block` with the link's container parser; false when the
// program carries none.
bool LoadEmbeddedImage(TorvikLinkCore& link, uint16_t id, DataBlock& block);

// Loads the chosen embedded image into `block` and sets secondStage (the window flag) when the
// image is a stage-one image. Returns the id of the image loaded.
uint16_t LoadEmbeddedFirmware(TorvikLinkCore& link, uint8_t modelCode, uint8_t featureLevel,
                              uint32_t& secondStage, DataBlock& block);

}  // namespace torvik
