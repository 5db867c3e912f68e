#include "session/identification.h"

#include <optional>

#include "demo/demo_tables.h"

namespace torvik {

namespace {

// Feature levels (unsigned byte comparisons).
constexpr uint8_t kLevelUnsupported = 0xFF;
constexpr uint8_t kLevelRecoveryMode = 0xF8;
constexpr uint8_t kLevelRecovering = 0xF0;
constexpr uint8_t kLevelCurrent = 17;  // below it the firmware needs an update
// Identified again after an accepted update: the image is written once more with 0x88.
constexpr uint8_t kLevelRewrite = 11;
// From this level on, a completed update restarts the device into its new firmware.
constexpr uint8_t kLevelRestartsAfterUpdate = 13;
constexpr uint8_t kLevelDataLogFirst = 12;
constexpr uint8_t kLevelDataLogLast = 239;
// Below kLevelCurrent at 0xF8: the recovery firmware itself needs an update.
constexpr uint8_t kRecoveryCurrentVersion = 17;

// Devices the window names itself.
constexpr uint8_t kModelCordex = 0xB1;
constexpr uint8_t kModelSkyvane = 0xB3;
constexpr uint8_t kModelRecovery = 0xFE;

bool isAdapterOrRecovery(uint8_t code) {
    return code == kModelCordex || code == kModelSkyvane || code == kModelRecovery;
}

// The version number alone, "%0.1f".
std::u16string versionNumberText(const DeviceIdentity& id) {
    return id.shortVersion().substr(1);
}

std::u16string widen(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

IdentifyOutcome adapterOrRecovery(const DeviceIdentity& id) {
    IdentifyOutcome out;
    out.kind = IdentifyOutcome::Kind::Adapter;
    const std::u16string version = id.shortVersion();
    if (id.modelCode == kModelCordex) {
        out.statusLine = u"Device Online Cordex V" + versionNumberText(id);
        out.logLine = u"Cordex " + version + u" connected.";
    } else if (id.modelCode == kModelSkyvane) {
        out.statusLine = id.featureLevel == kLevelRecoveryMode
                             ? u"Device Recovery Mode (" + version + u")"
                             : u"Device Online Skyvane " + version;
        out.logLine = u"Skyvane " + version + u" connected.";
    } else {
        out.statusLine = u"ESC Recovery Mode (" + version + u")";
        out.logLine = u"ESC connected.";
    }
    out.deviceReady = true;
    out.destroyControls = true;
    out.settingsBlocked = true;
    return out;
}

IdentifyOutcome esc(const DeviceIdentity& id, std::optional<demo::DemoModel> zentra,
                    const std::vector<FirmwareDbEntry>& firmwareDb) {
    IdentifyOutcome out;
    out.kind = IdentifyOutcome::Kind::Esc;
    const std::u16string version = id.shortVersion();
    // A Zentra model, else the first database row from row 1 on, else a new model.
    std::u16string name;
    if (zentra) {
        name = widen(demo::demoModelInfo(*zentra).name);
    } else {
        for (size_t row = 1; row < firmwareDb.size() && name.empty(); ++row) {
            if (firmwareDb[row].modelCode == id.modelCode)
                name = firmwareDb[row].name;
        }
    }
    if (!name.empty()) {
        out.logLine = name + u" " + version + u" connected.";
    } else {
        name = u"New Model";
        out.logLine = u"ESC New Model " + version + u" connected.";
    }
    out.modelName = name;
    out.statusLine = u"ESC Online " + name + u" ";
    out.statusLine += !zentra && id.hasSubVersion() ? id.longVersion() : version;
    if (id.featureLevel == kLevelRecoveryMode) {
        out.statusLine = u"ESC Recovery Mode (" + version + u")";
        out.settingsBlocked = true;
    } else if (id.featureLevel == kLevelRecovering) {
        // Left between the two stages of an update: the second stage is written at once.
        out.statusLine = u"ESC Firmware Recovering...";
        out.settingsBlocked = true;
        out.secondStage = true;
    }
    out.deviceReady = true;
    out.dataLogEnabled =
        id.featureLevel >= kLevelDataLogFirst && id.featureLevel <= kLevelDataLogLast;
    return out;
}

bool needsUpdate(uint8_t featureLevel, uint8_t versionNumber) {
    return featureLevel == kLevelUnsupported || featureLevel < kLevelCurrent ||
           (featureLevel == kLevelRecoveryMode && versionNumber < kRecoveryCurrentVersion);
}

}  // namespace

void IdentifyOutcome::decideWrite() {
    write = FirmwareWrite::None;
    // The 0x88 write of the same image runs: the next stage waits for the next identification.
    if (continuation == Continuation::RewriteImage || !takesFirmware_)
        return;
    if (updateAccepted || secondStage)
        write = imagesUsable_ ? FirmwareWrite::Embedded : FirmwareWrite::NoImages;
    if (write == FirmwareWrite::NoImages)
        updateAccepted = false;
}

void IdentifyOutcome::decideSettings() {
    // No settings while an image is being written: the device restarts when it is done.
    settingsOffered = !settingsBlocked && featureLevel < kLevelRecovering && !updateAccepted &&
                      write != FirmwareWrite::Embedded &&
                      continuation != Continuation::RewriteImage;
}

void IdentifyOutcome::answerUpdateNotice(bool ok) {
    if (secondStageAsked_) {
        // A recovering ESC: OK writes its second stage on its own; the update is not one that
        // was accepted (the completion box follows that write).
        secondStage = ok;
        if (!ok)
            settingsBlocked = true;
        decideWrite();
        decideSettings();
        return;
    }
    updateAccepted = ok;
    if (!ok)
        settingsBlocked = declinedBlocksSettings_;
    decideWrite();
    decideSettings();
}

IdentifyOutcome identifyDevice(const DeviceIdentity& id,
                               const std::vector<FirmwareDbEntry>& firmwareDb,
                               const UpdateFlags& flags) {
    if (id.identityMarker != DeviceIdentity::kValidMarker)
        return IdentifyOutcome{};
    const auto zentra = demo::demoModelOfDevice(id.modelCode);
    IdentifyOutcome out;
    if (isAdapterOrRecovery(id.modelCode)) {
        out = adapterOrRecovery(id);
    } else if (!zentra && id.featureLevel == kLevelUnsupported) {
        out.kind = IdentifyOutcome::Kind::Unsupported;
        out.logLine = u"Connected ESC not in support list.";
    } else {
        out = esc(id, zentra, firmwareDb);
    }
    out.firmwareEnabled = out.kind != IdentifyOutcome::Kind::Unsupported;
    out.featureLevel = id.featureLevel;
    out.updateAccepted = flags.updateAccepted;
    out.secondStage = out.secondStage || flags.secondStage;
    out.imagesUsable_ = flags.embeddedImagesUsable;
    // Embedded images are ESC firmware: never for a link adapter or an unknown ESC.
    out.takesFirmware_ = out.kind == IdentifyOutcome::Kind::Esc || id.modelCode == kModelRecovery;

    if (out.kind == IdentifyOutcome::Kind::Esc) {
        // The device is back after an accepted update.
        if (out.updateAccepted) {
            out.updateAccepted = false;
            if (id.featureLevel == kLevelUnsupported)
                out.continuation = IdentifyOutcome::Continuation::ReadParams;
            else if (id.featureLevel == kLevelRewrite && flags.embeddedImagesUsable)
                out.continuation = IdentifyOutcome::Continuation::RewriteImage;
            out.featureLevel = kLevelCurrent;
        }
        if (out.secondStage && !flags.secondStage) {
            // Left between the two stages, but not by a first stage written here: its second
            // stage goes out only on the user's answer.
            out.destroyControls = true;
            if (flags.embeddedImagesUsable) {
                out.secondStageAsked_ = true;
                out.updateNotice = true;
                return out;  // completed by answerUpdateNotice()
            }
        }
        if (needsUpdate(out.featureLevel, id.versionNumber)) {
            out.destroyControls = true;
            out.declinedBlocksSettings_ =
                out.featureLevel < kLevelDataLogFirst || out.featureLevel > kLevelDataLogLast;
            if (flags.embeddedImagesUsable) {
                out.updateNotice = true;
                return out;  // completed by answerUpdateNotice()
            }
            // Nothing to offer: as if the notice was declined.
            out.settingsBlocked = out.declinedBlocksSettings_;
            out.write = IdentifyOutcome::FirmwareWrite::NoImages;
            out.decideSettings();
            return out;
        }
    }
    out.decideWrite();
    out.decideSettings();
    return out;
}

FirmwareCompletion firmwareWriteCompleted(bool secondStage, bool updateAccepted,
                                          uint8_t featureLevel) {
    FirmwareCompletion done;
    if (!updateAccepted) {
        // A second stage written on its own (0xF0) ends the update; any other write ends here.
        done.clearSecondStage = secondStage;
        done.completionBox = secondStage;
        return done;
    }
    // After a stage-one image the device still needs its second stage: no box yet.
    done.completionBox = !secondStage;
    done.upgradeInProgress = featureLevel >= kLevelRestartsAfterUpdate;
    return done;
}

}  // namespace torvik
