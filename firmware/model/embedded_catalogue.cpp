/*
 * Serves firmware images from the item table the build links in, scanning it linearly by id.
 */
#include "firmware/model/embedded_catalogue.h"

#include "firmware/model/embedded_items.h"

namespace torvik {

std::span<const uint8_t> embeddedFirmware(uint16_t id) {
    for (size_t i = 0; i < detail::kEmbeddedItemCount; ++i) {
        const auto& item = detail::kEmbeddedItems[i];
        // The first item with a matching id wins; no match gives an empty span.
        if (item.id == id)
            return {item.begin, item.end};
    }
    return {};
}

std::vector<uint16_t> embeddedFirmwareIds() {
    std::vector<uint16_t> ids;
    for (size_t i = 0; i < detail::kEmbeddedItemCount; ++i)
        ids.push_back(detail::kEmbeddedItems[i].id);
    return ids;
}

bool embeddedFirmwareIsStandIn() {
    return detail::kEmbeddedItemsAreStandIns;
}

}  // namespace torvik
