#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/data_block.h"
#include "link/device_identity.h"

namespace torvik {

// An embedded image written completely with 0x81: to which ESC, through which adapter.
struct EmbeddedWrite {
    uint16_t imageId = 0;
    uint8_t escModel = 0;    // the model code of the ESC it was written to
    uint8_t imageModel = 0;  // the model code in the image's header: what the ESC restarts as
    std::string adapter;     // the adapter and port (see TorvikLinkCore::adapterName)

    bool operator==(const EmbeddedWrite&) const = default;
};

// Whether `device`, identified through `adapter`, is the ESC that took `write`: the same adapter
// and port, and the model code it had or the one the image makes of it.
[[nodiscard]] bool isSameEsc(const EmbeddedWrite& write, const DeviceIdentity& device,
                             const std::string& adapter);

// The second image an ESC is owed after it took a stage-one image.
struct PendingSecondStage {
    EmbeddedWrite firstStage;
    uint16_t secondImageId = 0;  // the selection's second-stage image for that ESC

    bool operator==(const PendingSecondStage&) const = default;
};

// The pending stage of the ESC that completed `firstStage` at `featureLevel`.
[[nodiscard]] PendingSecondStage pendingAfter(const EmbeddedWrite& firstStage,
                                              uint8_t featureLevel);

// Whether the ESC identified as `device` through `adapter` may take the pending second stage:
// the same adapter and port, the ESC after its first stage (or before it, if the image did not
// take), or its recovery loader (model 0xFE, or level 0xF0), and the selection gives it the
// planned image.
[[nodiscard]] bool continuesSecondStage(const PendingSecondStage& pending,
                                        const DeviceIdentity& device, const std::string& adapter);

// Why an image is written: the rule that chose it.
struct FirmwareRule {
    enum class Kind {
        EmbeddedRow,  // the selection's row for the device, with the secondStage flag below
        Rewrite,      // the image `written` once more (0x88) to the ESC that took it
        DeviceModel,  // a local file or a download: made for the device's model code
        Forced,       // the user wrote a file of another model on purpose (torvik-cli --force)
    };
    Kind kind = Kind::DeviceModel;
    bool secondStage = false;                // EmbeddedRow
    const EmbeddedWrite* written = nullptr;  // Rewrite
};

// The check right before every firmware write: empty when `image` may go to `device` (reached
// through `adapter`) by `rule`, otherwise why not, for the status log. A file or a download fits
// an ESC of its model code, or any ESC in its recovery loader (0xFE); an embedded image is written
// only as the very image its rule names, never to a link adapter.
[[nodiscard]] std::string firmwareWriteRefusal(const DataBlock& image, const FirmwareRule& rule,
                                               const DeviceIdentity& device,
                                               const std::string& adapter);

}  // namespace torvik
