#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "link/port_base.h"
#include "platform/hid_transport.h"

namespace torvik {

// The port to the USB link adapter, a HID device (vendor 0x10C4, product 0xFCA7) that carries the
// byte stream inside reports:
//   output: report ID (reportId, or 0 when both report lengths are 65), n, n payload bytes, zeros
//   input:  2, n, payload                (numbered)
//           0, 2, n, payload             (unnumbered, 65-byte reports)
// Any other input report is handed on whole. Reads wait at most 50 ms, writes 150 ms.
class USBDevice final : public PortBase {
  public:
    static constexpr uint16_t kVendorId = 0x10C4;
    static constexpr uint16_t kProductId = 0xFCA7;
    static constexpr uint8_t kDataReportId = 1;
    static constexpr uint8_t kInputReportId = 2;
    static constexpr uint8_t kStartReportId = 3;
    static constexpr uint8_t kUnnumberedMarker = 2;
    static constexpr uint16_t kUnnumberedReportLength = 65;
    static constexpr uint32_t kReadWaitMs = 50;
    static constexpr uint32_t kWriteWaitMs = 150;
    static constexpr int kMaxInterfaces = 64;
    // Smallest output report that carries a byte: ID, count, one payload byte.
    static constexpr uint16_t kMinOutputReportLength = 3;

    // On the system's HID interfaces (hidraw).
    USBDevice();
    // The transport must outlive the port.
    explicit USBDevice(HidTransport& transport);
    ~USBDevice() override;

    [[nodiscard]] bool open() override;
    bool close() override;
    [[nodiscard]] int write(const uint8_t* bytes, int count) override;
    [[nodiscard]] int read(uint8_t* buffer) override;

    // Supplies devicePath for interface `index`: true at once when a path is already set (the
    // arrival notification's), else the index-th present interface; false when there is none.
    [[nodiscard]] bool findInterface(int index);
    // Opens devicePath when it names the adapter's IDs (as hexadecimal digits, any letter case)
    // and the opened interface reports them too; null otherwise.
    [[nodiscard]] std::unique_ptr<HidConnection> openMatching();

    // Registers for interface arrival and removal (kept in notifyHandle); false on failure.
    [[nodiscard]] bool registerNotifications();
    // Whether `path` names the interface `known` (letter case is ignored); never an empty one.
    [[nodiscard]] static bool samePath(const std::string& path, const std::string& known);
    // Whether `path` names this port's interface (letter case is ignored).
    [[nodiscard]] bool isDevicePath(const std::string& path) const;
    // The last failure, with the system call's name and errno text.
    [[nodiscard]] const std::string& lastError() const { return lastError_; }
    // Why the last open() failed: None after a success, NotFound when no adapter interface was
    // there, else the transport's kind for the adapter (AccessDenied before any other kind when
    // several adapters failed; Other for one that opened but is unusable). Safe from any thread.
    [[nodiscard]] HidOpenFailure lastOpenFailure() const { return lastOpenFailure_.load(); }

    uint8_t startByte = 1;
    uint8_t reportId = kDataReportId;
    // Arrival and removal notifications, watched by the window; released with the port.
    std::unique_ptr<HidMonitor> notifyHandle;
    uint16_t inputReportLength = 0;
    uint16_t outputReportLength = 0;
    uint16_t featureReportLength = 0;

  private:
    void noteOpenFailure(HidOpenFailure kind);
    [[nodiscard]] bool unnumberedLayout() const {
        return inputReportLength == kUnnumberedReportLength &&
               outputReportLength == kUnnumberedReportLength;
    }

    HidTransport& transport_;
    std::unique_ptr<HidConnection> connection_;
    std::string lastError_;
    std::atomic<HidOpenFailure> lastOpenFailure_{HidOpenFailure::None};
    // Failure of the adapter interfaces tried during the current open().
    HidOpenFailure openFailure_ = HidOpenFailure::NotFound;
};

}  // namespace torvik
