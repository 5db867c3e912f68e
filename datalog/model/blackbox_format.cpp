/*
 * Turns a BlackBox head into a record layout and reads channel values out of records.
 * ParseBlackBoxHead places the channels end to end, so each offset and the record size come only
 * from ChannelWidth. WholeRecords uses that size to trim a data buffer, and RawChannelValue reads
 * a channel at its offset within one record.
 */
#include "datalog/model/blackbox_format.h"

#include <algorithm>

namespace torvik::datalog {

uint8_t ChannelWidth(uint8_t type) {
    switch (type) {
        case ChannelNone:
            return 0;
        case ChannelSpeed:
        case ChannelAux8:
        case ChannelAux9:
            return 2;
        default:
            return 1;
    }
}

BlackBoxLayout ParseBlackBoxHead(std::span<const uint8_t> head) {
    BlackBoxLayout layout;
    if (head.size() < kHeadPrefix)
        return layout;
    layout.sampleRate = head[0];
    // The count byte is capped by the type bytes actually present: head {10, 5, 3, 4} gives count
    // min(5, 2) = 2.
    const size_t count = std::min<size_t>(head[1], head.size() - kHeadPrefix);
    layout.channels.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t type = head[kHeadPrefix + i];
        const uint8_t width = ChannelWidth(type);
        // Each channel starts where the previous ones end. Types 1, 4, 3 give offsets 0, 1 and 3
        // and a record size of 4.
        layout.channels.push_back({type, layout.recordSize, width});
        layout.recordSize += width;
    }
    return layout;
}

std::span<const uint8_t> WholeRecords(const BlackBoxLayout& layout, std::span<const uint8_t> data,
                                      size_t length) {
    if (layout.recordSize == 0)
        return {};
    const size_t usable = std::min(length, data.size());
    // With usable = 10 and recordSize = 4, the partial trailing record is dropped and 8 bytes
    // remain.
    return data.first(usable - usable % layout.recordSize);
}

uint16_t RawChannelValue(const Channel& channel, const uint8_t* record) {
    const uint8_t* p = record + channel.offset;
    switch (channel.width) {
        case 0:
            return 0;
        case 1:
            return p[0];
        default:
            // Little-endian: the byte at the offset is the low half.
            return static_cast<uint16_t>(p[0] | p[1] << 8);
    }
}

}  // namespace torvik::datalog
