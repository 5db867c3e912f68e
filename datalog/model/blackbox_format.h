#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvik::datalog {

// Channel type codes of the BlackBox head.
enum ChannelType : uint8_t {
    ChannelNone = 0,
    ChannelStatus = 1,
    ChannelAux2 = 2,
    ChannelVoltage = 3,
    ChannelSpeed = 4,
    ChannelEscTemp = 5,
    ChannelMotorTemp = 6,
    ChannelMosfetTemp = 7,
    ChannelAux8 = 8,
    ChannelAux9 = 9,
    ChannelAux10 = 10,
    ChannelAux255 = 255,
};

// The first byte of every record marks it, whatever the first channel is.
inline constexpr uint8_t kEmptyRecord = 0xFF;
inline constexpr uint8_t kRunStartRecord = 0x80;
// Status bit that is set while no motor temperature sensor is connected.
inline constexpr uint8_t kStatusNoMotorSensor = 0x10;

// Head bytes before the channel types: sample rate, channel count.
inline constexpr size_t kHeadPrefix = 2;

// Width in bytes of a channel type. Codes 11 to 254 are not defined by the format; they are
// taken as one byte wide, like every other channel that is not summarised, so the records can
// still be split.
[[nodiscard]] uint8_t ChannelWidth(uint8_t type);

struct Channel {
    uint8_t type = ChannelNone;
    size_t offset = 0;  // from the start of the record
    uint8_t width = 0;
};

struct BlackBoxLayout {
    uint8_t sampleRate = 0;  // records per second; 0 when the head does not say
    std::vector<Channel> channels;
    size_t recordSize = 0;  // 0: no record can be read with this layout
};

// The layout a head describes. A head shorter than its channel count says holds only the
// channels whose type bytes are present; one shorter than two bytes describes no record.
[[nodiscard]] BlackBoxLayout ParseBlackBoxHead(std::span<const uint8_t> head);

// The data bytes that hold whole records: the first `length` bytes (no more than the buffer
// has), cut to a multiple of the record size.
[[nodiscard]] std::span<const uint8_t> WholeRecords(const BlackBoxLayout& layout,
                                                    std::span<const uint8_t> data, size_t length);

// The raw value of a channel: its byte, or its two bytes as little-endian u16. `record` holds
// at least `recordSize` bytes.
[[nodiscard]] uint16_t RawChannelValue(const Channel& channel, const uint8_t* record);

}  // namespace torvik::datalog
