/*
 * Turns the flash journal's entries into what the panel does once an ESC is identified.
 * journalFollowUp walks the open entries and sorts each one, using decideJournalEntry, into
 * entries to check now and at most one write to offer again. resumeOfferText words that offer
 * through flashImageName, and resumeRule builds the fit rule the resumed image is held to.
 */
#include "session/flash_followup.h"

#include <cstdio>
#include <filesystem>

#include "firmware/model/firmware_selection.h"
#include "firmware/model/flash_check.h"
#include "platform/utf8_text.h"

namespace torvik {

JournalFollowUp journalFollowUp(const std::vector<FlashEntry>& entries,
                                const DeviceIdentity& device, std::string_view port) {
    JournalFollowUp out;
    // Newest first: only the latest unfinished write is offered.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!it->open())
            continue;
        switch (decideJournalEntry(*it, device, port).action) {
            case JournalAction::Check:
                out.checks.insert(out.checks.begin(), *it);
                break;
            case JournalAction::Resume:
                // The first Resume met is the newest one. Older unfinished writes of the same ESC
                // are not offered.
                if (out.resume.empty())
                    out.resume.push_back(*it);
                break;
            case JournalAction::None:
                break;
        }
    }
    return out;
}

std::u16string flashImageName(const FlashImage& image) {
    std::string what;
    if (image.source == ImageSource::Embedded)
        what = "embedded image " + std::to_string(image.embeddedId);
    else if (image.source == ImageSource::LocalFile)
        what = std::filesystem::path(image.origin).filename().string();
    else
        what = image.origin;
    // The model code prints as at least two hex digits, so 0x58 gives " (model 0x58 ". The version
    // text and ")" then close the parenthesis.
    char model[32];
    std::snprintf(model, sizeof model, " (model 0x%02X ", image.identity.modelCode);
    return utf8ToUtf16(what + model) +
           firmwareVersionText(image.identity.versionLetter, image.identity.versionNumber) + u")";
}

std::u16string resumeOfferText(const FlashEntry& entry) {
    return u"The firmware update of this ESC did not finish: the write of " +
           flashImageName(entry.image) + u" stopped after " +
           utf8ToUtf16(std::to_string(entry.blocksDone)) + u" of " +
           utf8ToUtf16(std::to_string(entry.blocksTotal)) + u" blocks (started " +
           utf8ToUtf16(entry.startedAt) + u").";
}

FirmwareRule resumeRule(const FlashEntry& entry, const DeviceIdentity& device) {
    // The entry's own record of a forced write is no order: another model's image needs one
    // given for this write (torvik-cli --force), which the caller makes the rule itself.
    FirmwareRule rule;
    // Only an embedded image gets a row rule; any other source keeps a default FirmwareRule.
    // secondStage is set when chooseEmbeddedFirmware, given this device's model, feature level and
    // true, picks the entry's own embedded id.
    if (entry.image.source == ImageSource::Embedded) {
        rule.kind = FirmwareRule::Kind::EmbeddedRow;
        rule.secondStage =
            chooseEmbeddedFirmware(device.modelCode, device.featureLevel, true).imageId ==
            entry.image.embeddedId;
    }
    return rule;
}

}  // namespace torvik
