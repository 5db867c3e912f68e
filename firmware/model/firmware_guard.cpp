/*
 * Decides whether a firmware image may be written to the connected ESC, and tracks a two-stage
 * embedded write across a reconnect. firmwareWriteRefusal checks that an image is loaded and that
 * the recorded consent fits this connection, ESC and image. It then applies the rule kind:
 * matching model code, forced write, the embedded image chosen for the ESC, or a rewrite of the
 * image written earlier. An empty string allows the write; any other string is the reason for
 * refusal. pendingAfter records the second image at the first stage, and continuesSecondStage
 * recognises the ESC when it comes back.
 */
#include "firmware/model/firmware_guard.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "firmware/model/flash_journal.h"
#include "link/device_codes.h"
#include "link/torvik_link_core.h"
#include "platform/utf8_text.h"

namespace torvik {

namespace {

// Whether `image` holds exactly the embedded item `id` (its header words and every byte).
bool holdsEmbeddedItem(const DataBlock& image, uint16_t id) {
    const std::span<const uint8_t> item = embeddedFirmware(id);
    // An item shorter than the count header never matches, and this includes the empty span
    // returned for an unknown id.
    if (item.size() < FirmwareContainer::kCountHeaderLength)
        return false;
    // Header words are little-endian: bytes 0x34 0x12 give 0x1234. Bytes 4 and 5 form info[0], and
    // bytes 6 and 7 form info[1].
    const auto word = [&](size_t at) {
        return static_cast<uint16_t>(item[at] | item[at + 1] << 8);
    };
    const std::span<const uint8_t> payload = item.subspan(FirmwareContainer::kCountHeaderLength);
    // The four-iterator std::equal also requires equal lengths, so an image with extra or missing
    // bytes fails.
    return image.info[0] == word(4) && image.info[1] == word(6) &&
           std::equal(payload.begin(), payload.end(), image.data.begin(), image.data.end());
}

}  // namespace

bool isSameEsc(const EmbeddedWrite& write, const DeviceIdentity& device,
               const std::string& adapter) {
    // The ESC counts as the same whether it reports the model code it had before the write or the
    // written image's code.
    return adapter == write.adapter &&
           (device.modelCode == write.escModel || device.modelCode == write.imageModel);
}

PendingSecondStage pendingAfter(const EmbeddedWrite& firstStage, uint8_t featureLevel) {
    // The second image is chosen now from the first stage's ESC model with the second-stage flag
    // set, for continuesSecondStage to compare with later.
    return {firstStage, chooseEmbeddedFirmware(firstStage.escModel, featureLevel, true).imageId};
}

bool continuesSecondStage(const PendingSecondStage& pending, const DeviceIdentity& device,
                          const std::string& adapter) {
    if (adapter != pending.firstStage.adapter)
        return false;
    // On the same adapter, an ESC reporting the recovery model code or the recovering feature
    // level is accepted without a model match.
    const bool recovering =
        device.modelCode == kRecoveryModelCode || device.featureLevel == kRecoveringLevel;
    if (!recovering && !isSameEsc(pending.firstStage, device, adapter))
        return false;
    // The write continues only if the choice made for the ESC as it now reports itself lands on
    // the same second image.
    return chooseEmbeddedFirmware(device.modelCode, device.featureLevel, true).imageId ==
           pending.secondImageId;
}

ConsentImage ConsentImage::embedded(uint16_t id) {
    ConsentImage image;
    image.embeddedId = id;
    return image;
}

ConsentImage ConsentImage::of(const DataBlock& image) {
    ConsentImage named;
    named.info = image.info;
    named.blocks = image.count;
    // A named image is pinned by its info words, block count and payload hash; an embedded consent
    // stores only the id.
    named.payloadSha256 = sha256Hex(image.data);
    return named;
}

bool ConsentImage::matches(const DataBlock& image) const {
    // An embedded consent compares the image byte for byte with the linked item. Any other consent
    // needs equal info, block count and payload SHA-256, and an empty image never matches.
    if (embeddedId != 0)
        return holdsEmbeddedItem(image, embeddedId);
    return !image.data.empty() && image.info == info && image.count == blocks &&
           sha256Hex(image.data) == payloadSha256;
}

namespace {

std::string consentRefusal(const DataBlock& image, const WriteTarget& target,
                           const FirmwareConsent* consent) {
    if (!consent)
        return "no answer of the user on this connection allows a firmware write";
    // The checks run from broadest to narrowest: any consent, then the same connection, then the
    // same ESC and adapter, then the same image.
    if (consent->connection != target.connection)
        return "the answer that allowed it was given for an ESC connected before; this "
               "connection has not been asked";
    if (consent->escModel != target.device.modelCode || consent->adapter != target.adapter)
        return "the answer that allowed it was given for another ESC";
    if (!consent->image.matches(image))
        return "the answer that allowed it was given for another image";
    return {};
}

}  // namespace

std::string firmwareWriteRefusal(const DataBlock& image, const FirmwareRule& rule,
                                 const WriteTarget& target, const FirmwareConsent* consent) {
    if (image.data.empty())
        return "no image is loaded";
    // Consent is checked before the rule, so consent is non-null in every case below; the Forced
    // case depends on this when it reads otherModel.
    if (std::string why = consentRefusal(image, target, consent); !why.empty())
        return why;
    const DeviceIdentity& device = target.device;
    const std::string& adapter = target.adapter;
    const uint8_t imageModel = imageModelCode(image);
    switch (rule.kind) {
        case FirmwareRule::Kind::DeviceModel:
            // Under this rule, an ESC reporting the recovery model code takes any image.
            if (device.modelCode == kRecoveryModelCode || imageModel == device.modelCode)
                return {};
            return "the image is for model code " + hexByte(imageModel) + ", the ESC is " +
                   hexByte(device.modelCode);
        case FirmwareRule::Kind::Forced:
            if (!consent->otherModel)
                return "an image for model code " + hexByte(imageModel) +
                       " goes to another model's ESC only on an order given for this write";
            return {};
        case FirmwareRule::Kind::EmbeddedRow: {
            // Link adapters are refused before any image is chosen.
            if (isLinkAdapter(device.modelCode))
                return "a link adapter takes no ESC firmware";
            // The required id comes from the ESC's reported model and feature level with the
            // rule's stage flag.
            const uint16_t row =
                chooseEmbeddedFirmware(device.modelCode, device.featureLevel, rule.secondStage)
                    .imageId;
            if (!holdsEmbeddedItem(image, row))
                return "the loaded image is not image " + std::to_string(row) +
                       ", the one chosen for model code " + hexByte(device.modelCode);
            return {};
        }
        case FirmwareRule::Kind::Rewrite:
            if (!rule.written)
                return "no image was written to this ESC in this session";
            // A rewrite needs the same adapter and an ESC whose code is either the earlier write's
            // ESC model or its image model.
            if (isLinkAdapter(device.modelCode) || !isSameEsc(*rule.written, device, adapter))
                return "the connected ESC is not the one that took image " +
                       std::to_string(rule.written->imageId);
            if (!holdsEmbeddedItem(image, rule.written->imageId))
                return "the loaded image is not image " + std::to_string(rule.written->imageId) +
                       ", the one written to this ESC";
            return {};
    }
    // Reached only for a kind value outside those handled above.
    return "unknown rule";
}

}  // namespace torvik
