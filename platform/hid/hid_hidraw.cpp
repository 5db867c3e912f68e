/*
 * Gives Linux hidraw access: HidrawTransport lists hidraw devices through libudev and opens the
 * /dev node behind a sysfs path without blocking, and HidrawConnection does the reads and writes
 * on the open descriptor. On open, vendor and product come from the parent hid device's HID_ID
 * property, with the HIDIOCGRAWINFO ioctl as fallback. The report descriptor is read from sysfs
 * first and through HIDIOCGRDESC second, and is parsed only to learn whether input reports carry
 * an ID. Each read or write first polls with the caller's time-out. Failures leave their text in
 * lastError_, and failed opens also record a HidOpenFailure kind.
 */
#include "platform/hid/hid_hidraw.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/hid/hid_report_descriptor.h"
#include "platform/hid/udev_monitor.h"

namespace torvik {

namespace {

constexpr const char* kSubsystem = "hidraw";

std::string sysError(const std::string& call) {
    return call + ": " + std::strerror(errno);
}

struct UdevDeviceDeleter {
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
struct UdevEnumerateDeleter {
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeviceDeleter>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevEnumerateDeleter>;

// Accepts 1 to maxDigits hex digits of either case, with no sign or prefix; with maxDigits 8 the
// value always fits uint32_t, so "000010C4" gives 0x10C4, while "" or "12g" gives nullopt.
std::optional<uint32_t> parseHex(std::string_view digits, size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : digits) {
        uint32_t d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = (value << 4) | d;
    }
    return value;
}

// Asks the kernel for the descriptor size and then for the bytes. The size is clamped to
// 0..HID_MAX_DESCRIPTOR_SIZE because hidraw_report_descriptor holds a fixed array of that length,
// so a negative or oversized size cannot make the copy run past it.
std::optional<std::vector<uint8_t>> descriptorFromIoctl(int fd, std::string& error) {
    int size = 0;
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0) {
        error = sysError("ioctl HIDIOCGRDESCSIZE");
        return std::nullopt;
    }
    hidraw_report_descriptor desc{};
    desc.size = static_cast<uint32_t>(std::clamp(size, 0, HID_MAX_DESCRIPTOR_SIZE));
    if (ioctl(fd, HIDIOCGRDESC, &desc) < 0) {
        error = sysError("ioctl HIDIOCGRDESC");
        return std::nullopt;
    }
    return std::vector<uint8_t>(desc.value, desc.value + desc.size);
}

}  // namespace

// Splits on the first two colons, and everything after the second one is the product field, so an
// extra colon makes that field fail as hex. The bus is checked but dropped. A vendor or product
// above 0xFFFF is rejected rather than truncated.
std::optional<HidAttributes> parseHidId(std::string_view text) {
    const size_t first = text.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    const size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto bus = parseHex(text.substr(0, first), 8);
    const auto vendor = parseHex(text.substr(first + 1, second - first - 1), 8);
    const auto product = parseHex(text.substr(second + 1), 8);
    if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF)
        return std::nullopt;
    return HidAttributes{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product)};
}

HidOpenFailure hidOpenFailureFromErrno(int error) {
    switch (error) {
        // errno 0 maps to None, so a value saved after a successful call classifies cleanly.
        case 0:
            return HidOpenFailure::None;
        case EACCES:
        case EPERM:
            return HidOpenFailure::AccessDenied;
        case EBUSY:
            return HidOpenFailure::Busy;
        // The node is listed but its device is being removed (or the node went with it).
        case ENODEV:
        case ENXIO:
        case ENOENT:
            return HidOpenFailure::Gone;
        default:
            return HidOpenFailure::Other;
    }
}

// Reads in 512-byte chunks and stops as soon as the total passes HID_MAX_DESCRIPTOR_SIZE, so at
// most one chunk beyond the limit is held. The loop condition also keeps the last partial chunk:
// read() fails at end of file, but gcount() still counts the bytes it got.
std::optional<std::vector<uint8_t>> readReportDescriptorFile(const std::string& syspath,
                                                             std::string& error) {
    const std::string file = syspath + "/device/report_descriptor";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = sysError("open " + file);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    char chunk[512];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > HID_MAX_DESCRIPTOR_SIZE) {
            error = "read " + file + ": larger than " + std::to_string(HID_MAX_DESCRIPTOR_SIZE) +
                    " bytes";
            return std::nullopt;
        }
    }
    // bad() tells a real read error apart from the failbit and eofbit that every read sets at end
    // of file.
    if (in.bad()) {
        error = sysError("read " + file);
        return std::nullopt;
    }
    return bytes;
}

// ---- connection ---------------------------------------------------------------------------

HidrawConnection::HidrawConnection(int fd, bool numbered, HidAttributes attributes,
                                   std::string syspath)
    : fd_(fd), numbered_(numbered), attributes_(attributes), syspath_(std::move(syspath)) {}

HidrawConnection::~HidrawConnection() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Tries sysfs first and the ioctl second. If both fail, the ioctl's message replaces the sysfs one
// in `error`. lastError_ changes only when both fail.
std::optional<std::vector<uint8_t>> HidrawConnection::reportDescriptor() {
    std::string error;
    if (!syspath_.empty()) {
        if (auto bytes = readReportDescriptorFile(syspath_, error))
            return bytes;
    }
    auto bytes = descriptorFromIoctl(fd_, error);
    if (!bytes)
        lastError_ = error;
    return bytes;
}

// poll takes an int, so the wait is capped at 60000 ms, and a timeoutMs of 0 polls once. EINTR
// returns false without recording an error. On error or hang-up, the sleep runs to start plus the
// full, uncapped timeoutMs, so the caller sees an ordinary time-out instead of an instant return.
bool HidrawConnection::waitReady(short events, uint32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    pollfd p{fd_, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::min<uint32_t>(timeoutMs, 60000)));
    if (r == 0)
        return false;
    if (r < 0) {
        if (errno != EINTR)
            lastError_ = sysError("poll");
        return false;
    }
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        // The device is going away; its removal notification decides. Until then, no data.
        lastError_ = "poll: device reported an error or hang-up";
        std::this_thread::sleep_until(start + std::chrono::milliseconds(timeoutMs));
        return false;
    }
    return (p.revents & events) != 0;
}

int HidrawConnection::readReport(uint8_t* buffer, size_t size, uint32_t timeoutMs) {
    // A device without report IDs delivers reports without an ID byte, so the read lands at
    // buffer+1 and byte 0 is set to 0; such a buffer needs at least 2 bytes. For example, an
    // 8-byte report read into 64 bytes fills buffer[1..8] and returns 9. A return of 0 means
    // time-out, no data or failure.
    const size_t offset = numbered_ ? 0 : 1;
    if (!buffer || size <= offset)
        return 0;
    if (!waitReady(POLLIN, timeoutMs))
        return 0;
    const ssize_t n = ::read(fd_, buffer + offset, size - offset);
    if (n <= 0) {
        // On this non-blocking descriptor, EAGAIN and EINTR are expected even after poll, so they
        // return 0 without error text.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            lastError_ = sysError("read");
        return 0;
    }
    if (!numbered_)
        buffer[0] = 0;
    return static_cast<int>(static_cast<size_t>(n) + offset);
}

// The buffer is passed on unchanged: byte 0 must already hold the report ID (0 when unnumbered).
// Returns the bytes written, or 0 on time-out or failure.
int HidrawConnection::writeReport(const uint8_t* report, size_t size, uint32_t timeoutMs) {
    if (!report || size == 0)
        return 0;
    if (!waitReady(POLLOUT, timeoutMs))
        return 0;
    const ssize_t n = ::write(fd_, report, size);
    if (n <= 0) {
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            lastError_ = sysError("write");
        return 0;
    }
    return static_cast<int>(n);
}

// ---- transport ----------------------------------------------------------------------------

HidrawTransport::HidrawTransport() : udev_(udev_new()) {
    // A failed udev_new leaves udev_ null, and presentInterfaces, open and monitor each check for
    // that before using it.
    if (!udev_)
        lastError_ = sysError("udev_new");
}

HidrawTransport::~HidrawTransport() {
    if (udev_)
        udev_unref(udev_);
}

// A function-local static, built on the first call and destroyed at program exit.
HidrawTransport& HidrawTransport::instance() {
    static HidrawTransport transport;
    return transport;
}

// Returns the sysfs paths of all hidraw devices, sorted so the order is the same between calls. An
// enumeration failure gives an empty list with the reason in lastError_.
std::vector<std::string> HidrawTransport::presentInterfaces() {
    std::vector<std::string> paths;
    if (!udev_)
        return paths;
    UdevEnumeratePtr enumerate(udev_enumerate_new(udev_));
    if (!enumerate) {
        lastError_ = sysError("udev_enumerate_new");
        return paths;
    }
    if (udev_enumerate_add_match_subsystem(enumerate.get(), kSubsystem) < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        lastError_ = sysError("udev_enumerate_scan_devices");
        return paths;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        if (const char* name = udev_list_entry_get_name(entry))
            paths.emplace_back(name);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::unique_ptr<HidConnection> HidrawTransport::open(const std::string& path) {
    if (!udev_) {
        lastOpenFailure_ = HidOpenFailure::Other;
        return nullptr;
    }
    UdevDevicePtr device(udev_device_new_from_syspath(udev_, path.c_str()));
    if (!device) {
        lastError_ = sysError("udev_device_new_from_syspath " + path);
        lastOpenFailure_ = HidOpenFailure::NotFound;
        return nullptr;
    }
    // Only hidraw nodes are opened, whatever path an arrival notification carried.
    const char* subsystem = udev_device_get_subsystem(device.get());
    const char* node = udev_device_get_devnode(device.get());
    if (!subsystem || std::strcmp(subsystem, kSubsystem) != 0 || !node) {
        lastError_ = "open " + path + ": not a hidraw device";
        lastOpenFailure_ = HidOpenFailure::NotFound;
        return nullptr;
    }
    // With O_NONBLOCK neither the open nor later reads and writes wait; waitReady's poll does all
    // the waiting. O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::open(node, O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // errno is saved first because building the error string may change it.
        const int error = errno;
        lastError_ = sysError(std::string("open ") + node);
        lastOpenFailure_ = hidOpenFailureFromErrno(error);
        return nullptr;
    }
    // From here on, open succeeds; the steps below fall back instead of failing.
    lastOpenFailure_ = HidOpenFailure::None;

    std::optional<HidAttributes> attributes;
    if (udev_device* hid =
            udev_device_get_parent_with_subsystem_devtype(device.get(), "hid", nullptr)) {
        if (const char* id = udev_device_get_property_value(hid, "HID_ID"))
            attributes = parseHidId(id);
    }
    // If HID_ID is missing or malformed, HIDIOCGRAWINFO is tried, and if that fails too, vendor
    // and product are 0, so *attributes below always has a value.
    if (!attributes) {
        hidraw_devinfo info{};
        if (ioctl(fd, HIDIOCGRAWINFO, &info) == 0) {
            attributes = HidAttributes{static_cast<uint16_t>(info.vendor),
                                       static_cast<uint16_t>(info.product)};
        } else {
            attributes = HidAttributes{};
        }
    }

    // The descriptor tells whether input reports arrive with their ID in front.
    bool numbered = false;
    std::string error;
    // A descriptor that cannot be read or parsed leaves numbered false, and the device is treated
    // as having no report IDs.
    auto descriptor = readReportDescriptorFile(path, error);
    if (!descriptor)
        descriptor = descriptorFromIoctl(fd, error);
    if (descriptor) {
        const auto parsed = parseHidReportDescriptor(descriptor->data(), descriptor->size());
        if (parsed.layout)
            numbered = parsed.layout->numbered;
    }
    return std::make_unique<HidrawConnection>(fd, numbered, *attributes, path);
}

// The monitor takes its own reference to this transport's udev context. A monitor that failed to
// set up gives nullptr, with its error copied into lastError_.
std::unique_ptr<HidMonitor> HidrawTransport::monitor() {
    if (!udev_)
        return nullptr;
    auto monitor = std::make_unique<UdevHidMonitor>(udev_);
    if (!monitor->valid()) {
        lastError_ = monitor->error();
        return nullptr;
    }
    return monitor;
}

}  // namespace torvik
