#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/model/firmware_db_entry.h"
#include "link/device_identity.h"

namespace torvik {

// The window's firmware update flags as an identification arrives.
struct UpdateFlags {
    bool updateAccepted = false;
    bool secondStage = false;
    // The automatic update may write the embedded images: they are real, or stand-ins were
    // allowed for testing against the simulator.
    bool embeddedImagesUsable = true;
};

// What the main window makes of an identified device: the texts it shows, what it enables and
// which firmware write it starts.
struct IdentifyOutcome {
    enum class Kind {
        Rejected,     // no valid marker: the link starts a new handshake, nothing is shown
        Adapter,      // a link adapter, or an ESC in its recovery loader: no settings
        Unsupported,  // not in the support list: reported again at every poll
        Esc,          // a Zentra model, a database model or a new model
    };
    // What follows an accepted update when the device comes back.
    enum class Continuation {
        None,
        ReadParams,    // level 255: the plain parameter read (0x82)
        RewriteImage,  // level 11: the embedded image once more with 0x88
    };
    enum class FirmwareWrite {
        None,
        Embedded,  // the image of LoadEmbeddedFirmware with 0x81
        NoImages,  // would be Embedded, but this build may not write its images
    };

    Kind kind = Kind::Rejected;
    std::u16string statusLine;  // empty: the status line stays as it is
    std::u16string logLine;
    // An ESC's model name as the status line shows it ("Zentra GT", "New Model").
    std::u16string modelName;
    // The device counts as ready and is not announced again.
    bool deviceReady = false;
    bool settingsBlocked = false;
    // The settings pages are taken down (controls destroyed) before anything else is offered.
    bool destroyControls = false;
    bool dataLogEnabled = false;
    bool firmwareEnabled = false;
    // ESC Setup and Reset Profile are offered on fresh pages.
    bool settingsOffered = false;

    Continuation continuation = Continuation::None;
    // The level the window keeps for the device: 17 after an accepted update.
    uint8_t featureLevel = 0;
    // The update notice is shown; answerUpdateNotice() completes the outcome with its answer. A
    // recovering ESC (0xF0) that no first stage of this session left so is asked too: its
    // second stage is a firmware write like any other.
    bool updateNotice = false;
    FirmwareWrite write = FirmwareWrite::None;
    // The window's flags after this identification.
    bool updateAccepted = false;
    bool secondStage = false;

    // Completes the outcome with the answer to the update notice (OK or anything else).
    void answerUpdateNotice(bool ok);

  private:
    friend IdentifyOutcome identifyDevice(const DeviceIdentity&,
                                          const std::vector<FirmwareDbEntry>&, const UpdateFlags&);
    void decideWrite();
    void decideSettings();

    bool imagesUsable_ = true;
    // The device takes embedded images: ESC models and the recovery loader, not adapters.
    bool takesFirmware_ = false;
    // After a declined update the settings stay available only at levels 12 to 239.
    bool declinedBlocksSettings_ = false;
    // The notice asks for the second stage of a recovering ESC that no first stage written in
    // this session left so.
    bool secondStageAsked_ = false;
};

// The identification decision. `firmwareDb` is the online firmware database (row 0 is its header
// row and names no model).
[[nodiscard]] IdentifyOutcome identifyDevice(const DeviceIdentity& id,
                                             const std::vector<FirmwareDbEntry>& firmwareDb,
                                             const UpdateFlags& flags);

// What the window does when a firmware write (0x81) completes.
struct FirmwareCompletion {
    bool clearSecondStage = false;
    bool completionBox = false;
    // The device restarts into its new firmware: keep-alive off, "Upgrade in progress..."
    bool upgradeInProgress = false;

    bool operator==(const FirmwareCompletion&) const = default;
};

[[nodiscard]] FirmwareCompletion firmwareWriteCompleted(bool secondStage, bool updateAccepted,
                                                        uint8_t featureLevel);

}  // namespace torvik
