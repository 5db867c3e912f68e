#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid_transport.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

// A HID transport that behaves like the USB link adapter with the simulated ESC behind it.
//
// Numbered layout: output reports 1 (data) and 3 (start, payload 1), input report 2, each
// "ID, n, payload". Unnumbered layout: 65-byte reports (ID byte 0 included); input reports read
// "0, 2, n, payload" and the first output report after opening is the start report. The ESC
// powers up (announces itself) on the start report.
//
// Optional pacing: one report per 1 ms frame in each direction, like a full-speed interrupt
// endpoint, on the injectable clock. Faults: open failure, stall (reads and writes time out),
// unplug (the interface goes away; an open connection then only times out, as a hung-up hidraw
// node does). Waits sleep on the clock, so a manual clock makes them instant.
//
// Thread-safe: the worker uses the connection while a test injects faults.
class FakeHidAdapter final : public HidTransport {
  public:
    enum class Layout { Numbered, Unnumbered };

    struct Options {
        Layout layout = Layout::Numbered;
        bool paced = false;
        // The first n data reports after the start report time out (the adapter is busy).
        int failFirstWrites = 0;
        // The ESC repeats an unanswered announcement after this long (0: never).
        uint32_t reannounceMs = 200;
        // When the ESC restarts (after a firmware update) the adapter goes away as if unplugged,
        // so the link sees the restart as a loss; plug() brings it back.
        bool unplugOnRestart = false;
    };

    // Another HID interface present beside the adapter.
    struct Interface {
        std::string path;
        HidAttributes attributes;
        std::vector<uint8_t> descriptor;
        bool descriptorReadable = true;
    };

    static constexpr const char* kAdapterPath =
        "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:10C4:FCA7.0001/hidraw/hidraw0";
    static constexpr uint8_t kDataReportId = 1;
    static constexpr uint8_t kInputReportId = 2;
    static constexpr uint8_t kStartReportId = 3;

    FakeHidAdapter(EscSimulator& device, Clock& clock) : FakeHidAdapter(device, clock, Options{}) {}
    FakeHidAdapter(EscSimulator& device, Clock& clock, Options options);
    ~FakeHidAdapter() override;

    // The adapter's report descriptor for a layout.
    [[nodiscard]] static std::vector<uint8_t> reportDescriptor(Layout layout);
    // Length of the adapter's reports, ID byte included (64 numbered, 65 unnumbered).
    [[nodiscard]] static uint16_t reportLength(Layout layout);

    // Interfaces listed before the adapter's (at the front) or after it.
    void addInterface(Interface interface, bool front = false);
    void setAdapterPath(std::string path);

    // Opening the (plugged) adapter fails with `kind`; true stands for AccessDenied.
    void setFailOpen(bool fail);
    void setFailOpen(HidOpenFailure kind);
    void setStalled(bool stalled);
    void unplug();
    void plug();
    // Delivers one input report as the connection hands it on (ID byte first).
    void injectInputReport(std::vector<uint8_t> report);
    // Runs `fn` on the device under the adapter's lock.
    void withDevice(const std::function<void(EscSimulator&)>& fn);

    [[nodiscard]] std::vector<std::vector<uint8_t>> outputReports() const;
    [[nodiscard]] int opens() const;
    [[nodiscard]] bool connected() const;

    [[nodiscard]] std::vector<std::string> presentInterfaces() override;
    [[nodiscard]] std::unique_ptr<HidConnection> open(const std::string& path) override;
    [[nodiscard]] std::unique_ptr<HidMonitor> monitor() override;
    [[nodiscard]] std::string lastError() const override;
    [[nodiscard]] HidOpenFailure lastOpenFailure() const override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace torvik::sim
