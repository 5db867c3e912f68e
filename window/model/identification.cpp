#include "window/model/identification.h"

#include <optional>

#include "demo/demo_tables.h"

namespace torvik {

namespace {

// Feature levels (unsigned byte comparisons).
constexpr uint8_t kLevelUnsupported = 0xFF;
constexpr uint8_t kLevelRecoveryMode = 0xF8;
constexpr uint8_t kLevelRecovering = 0xF0;
constexpr uint8_t kLevelCurrent = 17;  // below it the firmware needs an update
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
    out.statusLine = u"ESC Online " + name + u" ";
    out.statusLine += !zentra && id.hasSubVersion() ? id.longVersion() : version;
    if (id.featureLevel == kLevelRecoveryMode) {
        out.statusLine = u"ESC Recovery Mode (" + version + u")";
        out.settingsBlocked = true;
    } else if (id.featureLevel == kLevelRecovering) {
        // The second-stage image is written by the firmware update flow.
        out.statusLine = u"ESC Firmware Recovering...";
        out.settingsBlocked = true;
    }
    out.deviceReady = true;
    const bool dataLogLevel =
        id.featureLevel >= kLevelDataLogFirst && id.featureLevel <= kLevelDataLogLast;
    out.dataLogEnabled = dataLogLevel;

    // Outdated firmware: the update notice and the automatic update belong to the firmware
    // update flow. Until it offers them here, the offer counts as declined, which leaves the
    // settings available only at levels 12 to 239.
    const bool needsUpdate =
        id.featureLevel == kLevelUnsupported || id.featureLevel < kLevelCurrent ||
        (id.featureLevel == kLevelRecoveryMode && id.versionNumber < kRecoveryCurrentVersion);
    if (needsUpdate) {
        out.destroyControls = true;
        out.updateDeclined = true;
        out.settingsBlocked = !dataLogLevel;
    }
    return out;
}

}  // namespace

IdentifyOutcome identifyDevice(const DeviceIdentity& id,
                               const std::vector<FirmwareDbEntry>& firmwareDb,
                               bool updateAccepted) {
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
    if (out.updateDeclined)
        updateAccepted = false;
    out.settingsOffered =
        !out.settingsBlocked && id.featureLevel < kLevelRecovering && !updateAccepted;
    return out;
}

}  // namespace torvik
