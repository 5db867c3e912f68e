#pragma once

#include <cstddef>
#include <cstdint>

// The embedded firmware items as the build links them in; use embedded_catalogue.h instead.
namespace torvik::detail {

struct EmbeddedItem {
    uint16_t id;
    const uint8_t* begin;
    const uint8_t* end;
};

extern const EmbeddedItem kEmbeddedItems[];
extern const size_t kEmbeddedItemCount;
extern const bool kEmbeddedItemsAreStandIns;

}  // namespace torvik::detail
