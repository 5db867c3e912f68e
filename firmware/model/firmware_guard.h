#pragma once

#include <array>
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

// Which image an answer of the user names: an embedded item, or the image bytes as they were
// loaded (header words, block count and a digest of the payload).
struct ConsentImage {
    uint16_t embeddedId = 0;  // 0: not an embedded item
    std::array<uint16_t, 4> info{};
    uint16_t blocks = 0;
    std::string payloadSha256;

    [[nodiscard]] static ConsentImage embedded(uint16_t id);
    [[nodiscard]] static ConsentImage of(const DataBlock& image);
    // Whether `image` is the very image named.
    [[nodiscard]] bool matches(const DataBlock& image) const;
    bool operator==(const ConsentImage&) const = default;
};

// The answer a firmware write goes out under.
enum class ConsentSource : uint8_t {
    UpdateNotice,  // OK in UPDATE NOTICE: the automatic update's image, and its 0x88 rewrite
    UpdateDialog,  // a choice confirmed in the Firmware Update dialog
    ResumeAnswer,  // Yes in FIRMWARE UPDATE NOT FINISHED
    FirstStage,    // the completed first stage of this update to this ESC: its second stage only
    Command,       // torvik-cli's flash command line
};

// A user's answer that lets one image go to one ESC, given on one connection. It is used up by
// the write it was given for; a connection that ends takes it along.
struct FirmwareConsent {
    ConsentSource source = ConsentSource::UpdateNotice;
    unsigned connection = 0;
    ConsentImage image;
    uint8_t escModel = 0;  // the ESC as identified when the answer was given
    std::string adapter;
    // The user chose an image made for another model on purpose (torvik-cli --force, given
    // anew for this write).
    bool otherModel = false;
};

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

// Where a write goes: the ESC as identified, its adapter and port, and the connection it is on.
struct WriteTarget {
    DeviceIdentity device;
    std::string adapter;
    unsigned connection = 0;
};

// The check right before every firmware write: empty when `image` may go to the target by `rule`
// under `consent`, otherwise why not, for the status log. The consent must have been given on the
// target's connection, for this ESC and this very image. A file or a download fits an ESC of its
// model code, or any ESC in its recovery loader (0xFE), unless the consent takes another model
// on purpose; an embedded image is written only as the very image its rule names, never to a
// link adapter.
[[nodiscard]] std::string firmwareWriteRefusal(const DataBlock& image, const FirmwareRule& rule,
                                               const WriteTarget& target,
                                               const FirmwareConsent* consent);

}  // namespace torvik
