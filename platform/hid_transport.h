#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvik {

// The seam between the USB port and the operating system's HID layer. The Linux implementation
// is HidrawTransport (libudev + hidraw); tests use a fake adapter.

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// An open HID interface. Report buffers always start with the report ID byte (0 for a device
// without report IDs), whatever the operating system does underneath.
class HidConnection {
  public:
    virtual ~HidConnection() = default;
    // A positive number that identifies the open interface (the descriptor on Linux).
    [[nodiscard]] virtual int handle() const = 0;
    [[nodiscard]] virtual HidAttributes attributes() const = 0;
    // The raw report descriptor; nullopt when it cannot be obtained.
    [[nodiscard]] virtual std::optional<std::vector<uint8_t>> reportDescriptor() = 0;
    // Reads one input report into `buffer`, waiting at most `timeoutMs`; returns its length
    // including the ID byte, or 0 when none arrived (time-out, error or hang-up).
    [[nodiscard]] virtual int readReport(uint8_t* buffer, size_t size, uint32_t timeoutMs) = 0;
    // Writes one output report (ID byte first), waiting at most `timeoutMs` for room; returns the
    // bytes transferred, 0 on time-out or error.
    [[nodiscard]] virtual int writeReport(const uint8_t* report, size_t size,
                                          uint32_t timeoutMs) = 0;
    // The last failure, with the system call's name and errno text.
    [[nodiscard]] virtual std::string lastError() const = 0;
};

// Why an interface could not be opened. NotFound: no such interface (never there, or not a HID
// node); Gone: it was there but vanished while being opened (unplugged); AccessDenied: present,
// but this user may not open it; Busy: present, but taken by someone else.
enum class HidOpenFailure { None, NotFound, AccessDenied, Busy, Gone, Other };

enum class HidChange { Added, Removed };

struct HidDeviceChange {
    HidChange change = HidChange::Added;
    std::string path;  // interface path, as the transport lists it
};

// Arrival and removal of HID interfaces. The owner watches fd() for readability (on the window's
// thread) and then calls receive() until it returns nothing.
class HidMonitor {
  public:
    virtual ~HidMonitor() = default;
    [[nodiscard]] virtual int fd() const = 0;
    [[nodiscard]] virtual std::optional<HidDeviceChange> receive() = 0;
};

class HidTransport {
  public:
    virtual ~HidTransport() = default;
    // Paths of the HID interfaces present now, in a stable order.
    [[nodiscard]] virtual std::vector<std::string> presentInterfaces() = 0;
    // Opens an interface for reading and writing, non-blocking; null on failure (see lastError
    // and lastOpenFailure).
    [[nodiscard]] virtual std::unique_ptr<HidConnection> open(const std::string& path) = 0;
    // Registration for arrival and removal notifications; null on failure (see lastError).
    [[nodiscard]] virtual std::unique_ptr<HidMonitor> monitor() = 0;
    [[nodiscard]] virtual std::string lastError() const = 0;
    // The kind of the last open() failure; None after a successful open().
    [[nodiscard]] virtual HidOpenFailure lastOpenFailure() const = 0;
};

}  // namespace torvik
