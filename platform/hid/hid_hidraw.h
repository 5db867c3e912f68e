#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid_transport.h"

struct udev;

namespace torvik {

// Vendor and product from a HID device's HID_ID property ("0003:000010C4:0000FCA7": bus, vendor,
// product in hexadecimal); nullopt when the text is not of that form.
[[nodiscard]] std::optional<HidAttributes> parseHidId(std::string_view text);

// The kind of failure an errno from opening a hidraw node stands for.
[[nodiscard]] HidOpenFailure hidOpenFailureFromErrno(int error);

// Reads `<syspath>/device/report_descriptor`; nullopt (with the reason in `error`) on failure.
[[nodiscard]] std::optional<std::vector<uint8_t>> readReportDescriptorFile(
    const std::string& syspath, std::string& error);

// An open hidraw node. Reads from a device without report IDs get a 0 put in front, so every
// buffer starts with the report ID; writes pass the buffer on unchanged (hidraw wants the ID,
// 0 for an unnumbered device, in byte 0). POLLERR/POLLHUP count as "no data": the call then waits
// out its time-out, so a vanished device does not make the caller spin until its removal is seen.
class HidrawConnection final : public HidConnection {
  public:
    // Takes ownership of `fd`.
    HidrawConnection(int fd, bool numbered, HidAttributes attributes, std::string syspath);
    ~HidrawConnection() override;
    HidrawConnection(const HidrawConnection&) = delete;
    HidrawConnection& operator=(const HidrawConnection&) = delete;

    [[nodiscard]] int handle() const override { return fd_; }
    [[nodiscard]] HidAttributes attributes() const override { return attributes_; }
    [[nodiscard]] std::optional<std::vector<uint8_t>> reportDescriptor() override;
    [[nodiscard]] int readReport(uint8_t* buffer, size_t size, uint32_t timeoutMs) override;
    [[nodiscard]] int writeReport(const uint8_t* report, size_t size, uint32_t timeoutMs) override;
    [[nodiscard]] std::string lastError() const override { return lastError_; }

    [[nodiscard]] bool numbered() const { return numbered_; }

  private:
    // Waits for `events`; true when the descriptor is ready, false on time-out, error or hang-up
    // (after waiting out the rest of the time).
    bool waitReady(short events, uint32_t timeoutMs);

    int fd_;
    bool numbered_;
    HidAttributes attributes_;
    std::string syspath_;
    std::string lastError_;
};

// HID interfaces through libudev (subsystem "hidraw"). An interface's path is the hidraw device's
// sysfs path, which contains the HID device name (0003:VVVV:PPPP.nnnn); the /dev node is opened
// from it.
class HidrawTransport final : public HidTransport {
  public:
    HidrawTransport();
    ~HidrawTransport() override;
    HidrawTransport(const HidrawTransport&) = delete;
    HidrawTransport& operator=(const HidrawTransport&) = delete;

    [[nodiscard]] std::vector<std::string> presentInterfaces() override;
    [[nodiscard]] std::unique_ptr<HidConnection> open(const std::string& path) override;
    [[nodiscard]] std::unique_ptr<HidMonitor> monitor() override;
    [[nodiscard]] std::string lastError() const override { return lastError_; }
    [[nodiscard]] HidOpenFailure lastOpenFailure() const override { return lastOpenFailure_; }

    // The process-wide instance the USB port uses by default.
    static HidrawTransport& instance();

  private:
    struct udev* udev_ = nullptr;
    std::string lastError_;
    HidOpenFailure lastOpenFailure_ = HidOpenFailure::None;
};

}  // namespace torvik
