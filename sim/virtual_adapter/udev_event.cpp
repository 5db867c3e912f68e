/*
 * Builds and sends the netlink messages that libudev's monitor takes as udev's own device events,
 * so that listeners see a device come, change and go. udevMessage writes the KEY=value properties
 * and puts a 40-byte header in front of them. The header's subsystem and device-type hashes and
 * its tag bloom filter come from udevStringHash, the values the listeners' socket filters compare.
 * UdevBroadcaster owns one bound NETLINK_KOBJECT_UEVENT socket. Each send stamps a copy of the
 * event with USEC_INITIALIZED and the next sequence number, then passes it through udevMessage to
 * udev's group. Callers check valid() after construction and the result of each send(), and read
 * error() for the last failure.
 */
#include "sim/virtual_adapter/udev_event.h"

#include <endian.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace torvik::sim {

namespace {

// udev's netlink group (the kernel's own is 1).
constexpr uint32_t kUdevGroup = 2;
// Written big-endian into the header's magic field by udevMessage.
constexpr uint32_t kUdevMagic = 0xfeedcafe;

// The header udev puts in front of the properties; the filter fields and the magic are in network
// byte order, as the listeners' socket filters read them.
struct MonitorHeader {
    // Holds "libudev" with its terminating NUL, eight bytes in all.
    char prefix[8];
    uint32_t magic;
    // headerSize and propertiesOffset are both 40 here and, unlike the hashes and the magic, stay
    // in host byte order.
    uint32_t headerSize;
    uint32_t propertiesOffset;
    uint32_t propertiesLength;
    uint32_t subsystemHash;
    uint32_t devtypeHash;
    // The 64-bit tag bloom filter, split into two 32-bit halves, each big-endian.
    uint32_t tagBloomHigh;
    uint32_t tagBloomLow;
};
// 8 bytes of prefix plus eight 4-byte fields leave no padding, so sizeof is the size on the wire.
static_assert(sizeof(MonitorHeader) == 40);

// Takes four 6-bit slices of the tag's hash, each choosing one of 64 bits; for a hash of 0x41 the
// slices are 1, 1, 0 and 0, giving bits 0 and 1, the value 3.
uint64_t tagBloom(std::string_view tag) {
    const uint32_t hash = udevStringHash(tag);
    uint64_t bits = 0;
    for (int shift : {0, 6, 12, 18})
        bits |= uint64_t{1} << ((hash >> shift) & 63);
    return bits;
}

// Appends key=value and a NUL; for ACTION and add that is 11 bytes.
void addProperty(std::vector<uint8_t>& out, std::string_view key, std::string_view value) {
    out.insert(out.end(), key.begin(), key.end());
    out.push_back('=');
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0);
}

// Reads errno at once, so it must be called right after the failing call, before anything else can
// change errno.
std::string sysError(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

}  // namespace

// Mixes four bytes at a time into a value seeded with the length, then folds in the 1 to 3
// leftover bytes and finishes with shifts and multiplies.
uint32_t udevStringHash(std::string_view text) {
    constexpr uint32_t m = 0x5bd1e995;
    constexpr int r = 24;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    size_t len = text.size();
    uint32_t h = static_cast<uint32_t>(len);
    while (len >= 4) {
        // Native byte order, as udev reads it.
        uint32_t k = 0;
        std::memcpy(&k, data, 4);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        len -= 4;
    }
    // Only the 0 to 3 bytes left after the 4-byte blocks reach here; none leaves h unchanged
    // before the final mix.
    switch (len) {
        case 3:
            h ^= uint32_t{data[2]} << 16;
            [[fallthrough]];
        case 2:
            h ^= uint32_t{data[1]} << 8;
            [[fallthrough]];
        case 1:
            h ^= data[0];
            h *= m;
            break;
        default:
            break;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// Properties go in a fixed order: ACTION, DEVPATH, SUBSYSTEM, DEVTYPE if set, the caller's
// properties, SEQNUM, then TAGS and CURRENT_TAGS if any tags.
std::vector<uint8_t> udevMessage(const UdevEvent& event, uint64_t seqnum) {
    std::vector<uint8_t> properties;
    addProperty(properties, "ACTION", event.action);
    addProperty(properties, "DEVPATH", event.devpath);
    addProperty(properties, "SUBSYSTEM", event.subsystem);
    if (!event.devtype.empty())
        addProperty(properties, "DEVTYPE", event.devtype);
    for (const auto& [key, value] : event.properties)
        addProperty(properties, key, value);
    addProperty(properties, "SEQNUM", std::to_string(seqnum));
    uint64_t bloom = 0;
    if (!event.tags.empty()) {
        // Tags are joined with a colon before, between and after, so uaccess and seat give
        // :uaccess:seat:.
        std::string tags = ":";
        for (const auto& tag : event.tags) {
            tags += tag + ":";
            bloom |= tagBloom(tag);
        }
        addProperty(properties, "TAGS", tags);
        addProperty(properties, "CURRENT_TAGS", tags);
    }

    MonitorHeader header{};
    std::memcpy(header.prefix, "libudev", 8);
    header.magic = htobe32(kUdevMagic);
    header.headerSize = sizeof header;
    header.propertiesOffset = sizeof header;
    header.propertiesLength = static_cast<uint32_t>(properties.size());
    header.subsystemHash = htobe32(udevStringHash(event.subsystem));
    // With no device type the hash field is 0 and no DEVTYPE property is written.
    header.devtypeHash = event.devtype.empty() ? 0 : htobe32(udevStringHash(event.devtype));
    header.tagBloomHigh = htobe32(static_cast<uint32_t>(bloom >> 32));
    header.tagBloomLow = htobe32(static_cast<uint32_t>(bloom & 0xffffffff));

    // The header goes first and the properties follow at offset 40, matching propertiesOffset.
    std::vector<uint8_t> message(sizeof header + properties.size());
    std::memcpy(message.data(), &header, sizeof header);
    std::copy(properties.begin(), properties.end(), message.begin() + sizeof header);
    return message;
}

// On any failure fd_ ends at -1, so valid() is false and error() tells the failing call.
UdevBroadcaster::UdevBroadcaster() {
    fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd_ < 0) {
        error_ = sysError("socket NETLINK_KOBJECT_UEVENT");
        return;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // nl_pid 0 lets the kernel assign the socket's address.
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        error_ = sysError("bind NETLINK_KOBJECT_UEVENT");
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Sequence numbers after the kernel's own would be; any increasing run does.
    seqnum_ = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

UdevBroadcaster::~UdevBroadcaster() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Returns false without trying when the socket was never made; the caller's event is copied, so it
// stays unchanged.
bool UdevBroadcaster::send(const UdevEvent& event) {
    if (fd_ < 0)
        return false;
    UdevEvent initialized = event;
    const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    initialized.properties.emplace_back("USEC_INITIALIZED", std::to_string(usec.count()));
    // Pre-increment: the first event sent carries the start value plus one, and each later one a
    // higher number.
    const auto message = udevMessage(initialized, ++seqnum_);
    sockaddr_nl group{};
    group.nl_family = AF_NETLINK;
    // Group 2 is udev's, as kUdevGroup notes, not the kernel's.
    group.nl_groups = kUdevGroup;
    if (::sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&group),
                 sizeof group) < 0) {
        error_ = sysError("sendto udev netlink group");
        return false;
    }
    return true;
}

}  // namespace torvik::sim
