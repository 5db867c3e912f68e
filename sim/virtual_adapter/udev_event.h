#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvik::sim {

// A device event as udev broadcasts it once its rules have run: what libudev's monitor receives
// from the "udev" netlink group.
struct UdevEvent {
    std::string action;   // add, remove, change, bind, unbind
    std::string devpath;  // below /sys, starting with /devices/
    std::string subsystem;
    std::string devtype;  // may be empty
    // Further properties in order (DRIVER, DEVNAME, MAJOR, MINOR, HID_ID, ...).
    std::vector<std::pair<std::string, std::string>> properties;
    // Tags (as udev rules set them: uaccess, seat, ...).
    std::vector<std::string> tags;
};

// MurmurHash2 with seed 0, as udev hashes subsystem, device type and tags for the socket filters
// of its listeners.
[[nodiscard]] uint32_t udevStringHash(std::string_view text);

// The netlink message: the "libudev" header (magic, filter hashes, tag bloom filter) and the
// properties as NUL-terminated KEY=value strings, ACTION, DEVPATH, SUBSYSTEM and SEQNUM among them.
[[nodiscard]] std::vector<uint8_t> udevMessage(const UdevEvent& event, uint64_t seqnum);

// Sends events to udev's netlink group in the calling thread's network namespace. Sending to the
// group needs CAP_NET_ADMIN; listeners accept only messages from root.
class UdevBroadcaster {
  public:
    UdevBroadcaster();
    ~UdevBroadcaster();
    UdevBroadcaster(const UdevBroadcaster&) = delete;
    UdevBroadcaster& operator=(const UdevBroadcaster&) = delete;

    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Why the socket could not be made, or the last send failed.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] bool send(const UdevEvent& event);

  private:
    int fd_ = -1;
    uint64_t seqnum_ = 0;
    std::string error_;
};

}  // namespace torvik::sim
