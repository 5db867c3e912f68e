/*
 * Maps a device's model code, feature level and second-stage flag to one embedded image id, and
 * marks which ids need a second image afterwards. isStageOneImage answers that for an id alone by
 * asking the same chooser, so the table lives only in the switch below. LoadEmbeddedFirmware
 * chooses an image, loads it through the link's container parser, and raises the caller's flag so
 * that the next call picks the second image.
 */
#include "firmware/model/firmware_selection.h"

#include "firmware/model/embedded_catalogue.h"
#include "link/torvik_link_core.h"

namespace torvik {

EmbeddedChoice chooseEmbeddedFirmware(uint8_t modelCode, uint8_t featureLevel, bool secondStage) {
    // Only 'X', 'Y' and 'Z' read this; every other case chooses by the flag alone, whatever the
    // level.
    const bool twoStage = featureLevel >= kTwoStageFeatureLevel;
    switch (modelCode) {
        case 'B':
            return secondStage ? EmbeddedChoice{184, false} : EmbeddedChoice{183, true};
        case 'X':
        case 'Y':
            if (secondStage)
                return {180, false};
            // Example: 'X' below kTwoStageFeatureLevel gets 164 with no second stage; at or above
            // it, it gets 181 and then 180 as its second stage.
            return twoStage ? EmbeddedChoice{181, true} : EmbeddedChoice{164, false};
        case 'Z':
            if (secondStage)
                return {166, false};
            return twoStage ? EmbeddedChoice{128, true} : EmbeddedChoice{137, false};
        case 'j':
        case 'k':
            return secondStage ? EmbeddedChoice{176, false} : EmbeddedChoice{175, true};
        default:
            // '[' and a device in recovery mode (0xFE) included.
            return secondStage ? EmbeddedChoice{166, false} : EmbeddedChoice{182, true};
    }
}

// Asks the chooser for the first stage of every model code at levels 0 and kTwoStageFeatureLevel.
// Each first-stage id appears with one flag only in the switch, so whichever match comes first
// gives the same answer.
bool isStageOneImage(uint16_t id) {
    for (unsigned model = 0; model <= 0xFF; ++model) {
        for (const uint8_t level : {uint8_t{0}, kTwoStageFeatureLevel}) {
            const EmbeddedChoice choice =
                chooseEmbeddedFirmware(static_cast<uint8_t>(model), level, false);
            if (choice.imageId == id)
                return choice.setsSecondStage;
        }
    }
    // An id that is only a second stage, such as 166, or that the chooser never gives, ends here
    // as false.
    return false;
}

// False when the program carries no item for the id or the link's parser returns 0 for it.
bool LoadEmbeddedImage(TorvikLinkCore& link, uint16_t id, DataBlock& block) {
    const std::span<const uint8_t> bytes = embeddedFirmware(id);
    // Every item is checked at build time, so a carried container always loads.
    return !bytes.empty() && link.loadImage(nullptr, bytes.size(), block, bytes.data()) != 0;
}

uint16_t LoadEmbeddedFirmware(TorvikLinkCore& link, uint8_t modelCode, uint8_t featureLevel,
                              uint32_t& secondStage, DataBlock& block) {
    const EmbeddedChoice choice = chooseEmbeddedFirmware(modelCode, featureLevel, secondStage != 0);
    (void)LoadEmbeddedImage(link, choice.imageId, block);
    // The flag is only raised here, never cleared; a second-stage choice has setsSecondStage false
    // and leaves it at 1.
    if (choice.setsSecondStage)
        secondStage = 1;
    return choice.imageId;
}

}  // namespace torvik
