#include "session/identification.h"

#include <optional>

#include "demo/demo_tables.h"
#include "link/device_codes.h"

namespace torvik {

namespace {

bool isAdapterOrRecovery(uint8_t code) {
    return isLinkAdapter(code) || code == kRecoveryModelCode;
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
    if (id.modelCode == kCordexModelCode) {
        out.statusLine = u"Device Online Cordex V" + versionNumberText(id);
        out.logLine = u"Cordex " + version + u" connected.";
    } else if (id.modelCode == kSkyvaneModelCode) {
        out.statusLine = id.featureLevel == kRecoveryModeLevel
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
    if (id.featureLevel == kRecoveryModeLevel) {
        out.statusLine = u"ESC Recovery Mode (" + version + u")";
        out.settingsBlocked = true;
    } else if (id.featureLevel == kRecoveringLevel) {
        // Left between the two stages of an update: the second stage is written at once.
        out.statusLine = u"ESC Firmware Recovering...";
        out.settingsBlocked = true;
        out.secondStage = true;
    }
    out.deviceReady = true;
    out.dataLogEnabled =
        id.featureLevel >= kSettingsFirstLevel && id.featureLevel <= kSettingsLastLevel;
    return out;
}

bool needsUpdate(uint8_t featureLevel, uint8_t versionNumber) {
    return featureLevel == kUnsupportedLevel || featureLevel < kCurrentLevel ||
           (featureLevel == kRecoveryModeLevel && versionNumber < kRecoveryCurrentVersion);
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
    settingsOffered = !settingsBlocked && featureLevel < kRecoveringLevel && !updateAccepted &&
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
    if (!ok) {
        settingsBlocked = declinedBlocksSettings_;
        // Cancel writes nothing now, not even a second stage owed from before.
        secondStage = false;
    }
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
    } else if (!zentra && id.featureLevel == kUnsupportedLevel) {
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
    out.takesFirmware_ =
        out.kind == IdentifyOutcome::Kind::Esc || id.modelCode == kRecoveryModelCode;

    if (out.kind == IdentifyOutcome::Kind::Esc) {
        // The device is back after an accepted update.
        if (out.updateAccepted) {
            out.updateAccepted = false;
            if (id.featureLevel == kUnsupportedLevel)
                out.continuation = IdentifyOutcome::Continuation::ReadParams;
            else if (id.featureLevel == kRewriteLevel && flags.embeddedImagesUsable)
                out.continuation = IdentifyOutcome::Continuation::RewriteImage;
            out.featureLevel = kCurrentLevel;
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
                out.featureLevel < kSettingsFirstLevel || out.featureLevel > kSettingsLastLevel;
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
    done.upgradeInProgress = featureLevel >= kTwoStageFeatureLevel;
    return done;
}

}  // namespace torvik
