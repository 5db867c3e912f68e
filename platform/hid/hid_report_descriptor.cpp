/*
 * Walks a HID report descriptor item by item, keeping the global Report Size, Report Count and
 * Report ID, which Push and Pop save and restore. For every Input, Output or Feature item it adds
 * size × count bits to the running total of the current report ID in that direction.
 * hidReportLengths then turns those per-ID totals into the byte length of each direction's longest
 * report, plus one byte for the ID.
 */
#include "platform/hid/hid_report_descriptor.h"

#include <algorithm>
#include <vector>

namespace torvik {

namespace {

// Item types and tags (HID 1.11, 6.2.2).
constexpr uint8_t kTypeMain = 0;
constexpr uint8_t kTypeGlobal = 1;
constexpr uint8_t kLongItemPrefix = 0xFE;

constexpr uint8_t kMainInput = 0x8;
constexpr uint8_t kMainOutput = 0x9;
constexpr uint8_t kMainFeature = 0xB;

constexpr uint8_t kGlobalReportSize = 0x7;
constexpr uint8_t kGlobalReportId = 0x8;
constexpr uint8_t kGlobalReportCount = 0x9;
constexpr uint8_t kGlobalPush = 0xA;
constexpr uint8_t kGlobalPop = 0xB;

constexpr size_t kMaxPushDepth = 16;
constexpr uint64_t kMaxReportBits = uint64_t{kMaxHidReportBytes} * 8;

struct GlobalState {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

HidDescriptorResult failure(std::string why) {
    return {std::nullopt, std::move(why)};
}

}  // namespace

HidDescriptorResult parseHidReportDescriptor(const uint8_t* data, size_t size) {
    if (!data && size != 0)
        return failure("no descriptor data");
    HidReportLayout layout;
    GlobalState global;
    std::vector<GlobalState> stack;
    size_t pos = 0;
    while (pos < size) {
        // In a short item's prefix, bits 0–1 give the data size (3 means 4 bytes), bits 2–3 the
        // type and bits 4–7 the tag. For example, 0x75 0x08 is size 1, type 1 (global), tag 7:
        // Report Size = 8.
        const uint8_t prefix = data[pos];
        if (prefix == kLongItemPrefix) {
            // Long item: prefix, data size, tag, data. No long items are defined; skip them.
            if (size - pos < 3)
                return failure("truncated long item at offset " + std::to_string(pos));
            const size_t length = data[pos + 1];
            if (size - pos - 3 < length)
                return failure("truncated long item at offset " + std::to_string(pos));
            pos += 3 + length;
            continue;
        }
        const size_t length = (prefix & 3) == 3 ? 4 : (prefix & 3);
        const uint8_t type = (prefix >> 2) & 3;
        const uint8_t tag = prefix >> 4;
        // pos < size here, so size - pos - 1 cannot wrap.
        if (size - pos - 1 < length)
            return failure("truncated item at offset " + std::to_string(pos));
        uint32_t value = 0;
        // Item data is little-endian and read unsigned, so 0x95 0x40 gives a Report Count of 64.
        for (size_t i = 0; i < length; ++i)
            value |= uint32_t{data[pos + 1 + i]} << (8 * i);
        pos += 1 + length;

        if (type == kTypeGlobal) {
            switch (tag) {
                case kGlobalReportSize:
                    global.reportSize = value;
                    break;
                case kGlobalReportCount:
                    global.reportCount = value;
                    break;
                case kGlobalReportId:
                    // Report ID 0 is not allowed as a declared ID, and data of 2 or 4 bytes can
                    // exceed 0xFF.
                    if (value == 0 || value > 0xFF)
                        return failure("invalid report ID " + std::to_string(value));
                    global.reportId = static_cast<uint8_t>(value);
                    layout.numbered = true;
                    break;
                case kGlobalPush:
                    if (stack.size() >= kMaxPushDepth)
                        return failure("Push nested too deeply");
                    // Push saves the whole global state, so Pop also restores the Report ID in
                    // effect at the Push.
                    stack.push_back(global);
                    break;
                case kGlobalPop:
                    if (stack.empty())
                        return failure("Pop without Push");
                    global = stack.back();
                    stack.pop_back();
                    break;
                default:
                    break;
            }
        } else if (type == kTypeMain) {
            std::map<uint8_t, uint32_t>* reports = nullptr;
            if (tag == kMainInput)
                reports = &layout.inputBits;
            if (tag == kMainOutput)
                reports = &layout.outputBits;
            if (tag == kMainFeature)
                reports = &layout.featureBits;
            if (!reports)
                continue;  // Collection, End Collection
            // The product is computed in 64 bits, so two 32-bit values cannot overflow, and total
            // + bits is likewise 64-bit, so the limit is checked before anything is stored. For
            // example, size 8 × count 64 adds 512 bits. operator[] creates the entry even for a
            // 0-bit item, so that ID then counts as present.
            const uint64_t bits = uint64_t{global.reportSize} * global.reportCount;
            uint32_t& total = (*reports)[global.reportId];
            if (bits > kMaxReportBits || total + bits > kMaxReportBits)
                return failure("report " + std::to_string(global.reportId) + " larger than " +
                               std::to_string(kMaxHidReportBytes) + " bytes");
            total = static_cast<uint32_t>(total + bits);
        }
        // Local items (usages, designators, strings) do not change report lengths.
    }
    return {std::move(layout), {}};
}

HidReportLengths hidReportLengths(const HidReportLayout& layout) {
    // Rounds each direction's largest bit total up to whole bytes and adds the ID byte: 512 bits
    // gives 65, 12 bits gives 3, and an empty map gives 0. The parser's 16384-byte cap keeps the
    // result within uint16_t.
    auto longest = [](const std::map<uint8_t, uint32_t>& reports) -> uint16_t {
        uint32_t bits = 0;
        for (const auto& [id, n] : reports)
            bits = std::max(bits, n);
        if (reports.empty())
            return 0;
        return static_cast<uint16_t>((bits + 7) / 8 + 1);
    };
    HidReportLengths lengths;
    lengths.input = longest(layout.inputBits);
    lengths.output = longest(layout.outputBits);
    lengths.feature = longest(layout.featureBits);
    lengths.numbered = layout.numbered;
    return lengths;
}

}  // namespace torvik
