/*
 * Turns the state around a firmware write into verdicts and status-log text without touching a
 * device. checkFlashedFirmware compares what a returned ESC reports with the written image's
 * header; imageFitRefusal decides whether an image may go to an ESC; decideJournalEntry maps an
 * open journal entry and a newly identified ESC to Check, Resume or nothing. decideJournalEntry
 * ends in imageFitRefusal, so a resumed write meets the same fit rule as a first one, and the
 * embedded case of that rule asks chooseEmbeddedFirmware.
 */
#include "firmware/model/flash_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"

namespace torvik {

namespace {

// Texts made here are ASCII.
std::u16string ascii(std::string_view text) {
    // Each byte becomes one UTF-16 unit of the same value, which matches the text only while it is
    // ASCII.
    return {text.begin(), text.end()};
}

std::u16string hexCode(uint8_t code) {
    char text[8];
    // Example: 0xFE gives "0xFE"; 8 bytes hold its four characters and the terminator.
    std::snprintf(text, sizeof text, "0x%02X", code);
    return ascii(text);
}

std::u16string model(uint8_t code) {
    return u"model " + hexCode(code);
}

std::u16string version(const DeviceIdentity& id) {
    return firmwareVersionText(id.versionLetter, id.versionNumber);
}

std::u16string version(const ImageIdentity& id) {
    return firmwareVersionText(id.versionLetter, id.versionNumber);
}

bool sameVersion(const DeviceIdentity& device, const ImageIdentity& image) {
    return device.versionLetter == image.versionLetter &&
           device.versionNumber == image.versionNumber;
}

// The identity bytes an ESC reports (the reserved byte is not read).
bool sameIdentity(const DeviceIdentity& a, const DeviceIdentity& b) {
    // decideJournalEntry uses this to tell that an ESC still reports exactly what it reported
    // before the write.
    return a.modelCode == b.modelCode && a.identityMarker == b.identityMarker &&
           a.versionLetter == b.versionLetter && a.versionNumber == b.versionNumber &&
           a.featureLevel == b.featureLevel && a.subVersionLetter == b.subVersionLetter &&
           a.subVersionNumber == b.subVersionNumber;
}

std::u16string describe(const DeviceIdentity& id) {
    return model(id.modelCode) + u" " + version(id) + u" at level " +
           ascii(std::to_string(id.featureLevel));
}

// Whether the selection gives the ESC this image, as its first or its second stage.
bool inSelectionRow(uint16_t imageId, const DeviceIdentity& device) {
    // Both flag values are tried, so an image counts if it is either stage of the ESC's current
    // row. Example: 'X' below kTwoStageFeatureLevel accepts 164 and 180 but not 181.
    for (const bool secondStage : {false, true})
        if (chooseEmbeddedFirmware(device.modelCode, device.featureLevel, secondStage).imageId ==
            imageId)
            return true;
    return false;
}

}  // namespace

std::u16string firmwareVersionText(uint8_t letter, uint8_t number) {
    // C0 controls (below 0x20) and 0x7F to 0x9F print as U+FFFD; any other byte becomes the code
    // point of the same value.
    const bool control = letter < 0x20 || (letter >= 0x7F && letter < 0xA0);
    char text[16];
    // Tenths with one decimal: 37 gives "3.7", 255 gives "25.5", so a letter 'V' with 37 reads
    // "V3.7".
    std::snprintf(text, sizeof text, "%0.1f",
                  static_cast<double>(static_cast<float>(number) / 10.0f));
    return std::u16string(1, control ? u'\uFFFD' : static_cast<char16_t>(letter)) + ascii(text);
}

FirmwareCheck checkFlashedFirmware(const DeviceIdentity& reported, const ImageIdentity& written,
                                   const DeviceIdentity& before) {
    const std::u16string want = version(written);
    const std::u16string got = version(reported);
    const std::u16string notTaken = u": the update did not take.";
    FirmwareCheck check;
    std::u16string& line = check.line;
    line = u"Firmware check: ";
    // Loader, other model and recovery mode are tested before the version, so an ESC with a
    // matching version still fails while any of them holds.
    if (reported.modelCode == kRecoveryModelCode) {
        line += u"the ESC reports the recovery loader (" + hexCode(kRecoveryModelCode) +
                u"), not " + want + notTaken;
    } else if (reported.modelCode != written.modelCode) {
        line += u"the ESC reports " + model(reported.modelCode) + u" " + got + u", not " +
                model(written.modelCode) + u" " + want + notTaken;
    } else if (reported.featureLevel == kRecoveryModeLevel) {
        line += u"the ESC is in recovery mode (it reports " + got + u"), not running " + want +
                notTaken;
    } else if (sameVersion(reported, written)) {
        // The only passing path: same model, not a loader, not in recovery mode, same letter and
        // number; sub-version is not compared.
        check.passed = true;
        line += u"the ESC reports " + want + u", as written.";
    } else if (before.modelCode == reported.modelCode &&
               before.versionLetter == reported.versionLetter &&
               before.versionNumber == reported.versionNumber) {
        // The word "still" marks an ESC that reports the same model and version as before the
        // write, meaning the write changed nothing visible.
        line += u"the ESC still reports " + got + u", not " + want + notTaken;
    } else {
        line += u"the ESC reports " + got + u", not " + want + notTaken;
    }
    return check;
}

std::u16string imageFitRefusal(const FlashImage& image, const DeviceIdentity& device,
                               uint8_t forcedOntoModel) {
    // An embedded image is judged by the selection row alone, so neither its model code nor a
    // forced flag can put it on an ESC the chooser does not give it to.
    if (image.source == ImageSource::Embedded) {
        if (inSelectionRow(image.embeddedId, device))
            return {};
        return u"embedded image " + ascii(std::to_string(image.embeddedId)) +
               u" is not one the automatic update chooses for " + model(device.modelCode) +
               u" at level " + ascii(std::to_string(device.featureLevel));
    }
    // image.forced alone is not enough: the ESC must also report forcedOntoModel, so a forced file
    // fits one model besides its own and loaders.
    if (device.modelCode == kRecoveryModelCode || image.identity.modelCode == device.modelCode ||
        (image.forced && device.modelCode == forcedOntoModel))
        return {};
    return u"the image is for " + model(image.identity.modelCode) + u", the ESC is " +
           model(device.modelCode);
}

JournalDecision decideJournalEntry(const FlashEntry& entry, const DeviceIdentity& device,
                                   std::string_view port) {
    JournalDecision d;
    const ImageIdentity& image = entry.image.identity;
    // A closed entry asks for nothing; the reason names its state.
    if (!entry.open()) {
        d.reason = u"the write has ended (" + ascii(flashStateName(entry.state)) + u")";
        return d;
    }
    // Compared as exact text, as flashPortKey() gives it.
    const bool samePort = port == entry.port;
    const bool loader = device.modelCode == kRecoveryModelCode;
    // Either the model the ESC had before the write or the one the image makes of it, so an ESC
    // whose model code the first stage changed is still recognised.
    const bool knownModel =
        device.modelCode == entry.esc.modelCode || device.modelCode == image.modelCode;
    const std::u16string otherPort = u"the ESC is on another port than the write (" + ascii(port) +
                                     u", not " + ascii(entry.port) + u")";
    // A finished write only asks for a check by an ESC on the same port that is a known model or a
    // loader; a loader will then fail checkFlashedFirmware with the recovery-loader line.
    if (entry.state == FlashState::Written) {
        if (samePort && (knownModel || loader)) {
            d.action = JournalAction::Check;
        } else {
            d.reason = samePort ? u"the ESC on this port (" + describe(device) +
                                      u") is not the one written to (" + describe(entry.esc) + u")"
                                : otherPort;
        }
        return d;
    }
    // The last block may have gone through before the program or the link stopped: the ESC
    // then runs the image normally.
    const bool reportsImage = !loader && device.featureLevel != kRecoveryModeLevel &&
                              device.featureLevel != kRecoveringLevel &&
                              device.modelCode == image.modelCode && sameVersion(device, image);
    // An ESC running the image on another port is not checked here and falls through to the
    // identity tests below.
    if (reportsImage && samePort) {
        d.action = JournalAction::Check;
        return d;
    }
    // unchanged: the ESC reports exactly what it did before. recovery: any loader, or a known
    // model in recovery mode or recovering.
    const bool unchanged = sameIdentity(device, entry.esc);
    const bool recovery =
        loader ||
        ((device.featureLevel == kRecoveryModeLevel || device.featureLevel == kRecoveringLevel) &&
         knownModel);
    if (!unchanged && !recovery) {
        d.reason = u"the connected ESC (" + describe(device) +
                   u") is not the ESC the write was for (" + describe(entry.esc) +
                   u") and is not in recovery";
        return d;
    }
    // An unchanged ESC may resume on any port because it matches the recorded identity field by
    // field; a changed, recovering identity must be on the write's port.
    if (!unchanged && !samePort) {
        d.reason = otherPort;
        return d;
    }
    // The model the ESC had before the write is the forced target, so a forced file resumes only
    // onto that model, its own model or a loader.
    d.reason = imageFitRefusal(entry.image, device, entry.esc.modelCode);
    if (d.reason.empty())
        d.action = JournalAction::Resume;
    return d;
}

}  // namespace torvik
