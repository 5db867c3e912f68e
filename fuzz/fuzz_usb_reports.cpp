// What a USB adapter hands the port: its report descriptor (the report lengths come from it) and
// its input reports. The port must stay inside its buffers and return at most what fits the
// engine's receive buffer. First byte: bit 0 selects the descriptor or the reports, bit 1 the
// report layout; then length-prefixed pieces (two bytes, little-endian).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/usb_device.h"
#include "platform/clock.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"

namespace {

using torvik::PortBase;
using torvik::USBDevice;
using torvik::sim::FakeHidAdapter;

std::vector<std::vector<uint8_t>> pieces(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> out;
    size_t pos = 0;
    while (pos + 2 <= size && out.size() < 64) {
        const size_t length = data[pos] | (size_t{data[pos + 1]} << 8);
        pos += 2;
        const size_t n = length < size - pos ? length : size - pos;
        out.emplace_back(data + pos, data + pos + n);
        pos += n;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool descriptorMode = (data[0] & 1) == 0;
    const auto layout =
        (data[0] & 2) ? FakeHidAdapter::Layout::Unnumbered : FakeHidAdapter::Layout::Numbered;
    torvik::ManualClock clock;
    torvik::sim::EscSimulator device;
    FakeHidAdapter adapter(device, clock, {.layout = layout});
    USBDevice port(adapter);
    const auto parts = pieces(data + 1, size - 1);

    if (descriptorMode) {
        // An interface that names the adapter's IDs, with the fuzzed descriptor, listed first.
        const std::vector<uint8_t> descriptor = parts.empty() ? std::vector<uint8_t>{} : parts[0];
        adapter.addInterface(
            {"/sys/devices/f/0003:10C4:FCA7.0009/hidraw/hidraw9", {0x10C4, 0xFCA7}, descriptor},
            true);
        if (!port.open())
            std::abort();  // the real adapter is always there to fall back on
        if (port.outputReportLength < USBDevice::kMinOutputReportLength ||
            port.inputReportLength > PortBase::kReadBufferSize ||
            port.ioBuf.size() != port.outputReportLength)
            std::abort();
    } else {
        if (!port.open())
            std::abort();
        for (const auto& report : parts)
            adapter.injectInputReport(report);
    }

    // Exactly the engine's receive buffer, so ASan sees any write past it.
    std::vector<uint8_t> buffer(PortBase::kReadBufferSize);
    for (size_t i = 0; i < parts.size() + 2; ++i) {
        const int n = port.read(buffer.data());
        if (n < 0 || n > PortBase::kReadBufferSize)
            std::abort();
    }
    for (const auto& piece : parts) {
        const int taken = port.write(piece.data(), static_cast<int>(piece.size()));
        if (taken < 0 || taken > static_cast<int>(piece.size()) ||
            taken > port.outputReportLength - 2)
            std::abort();
    }
    return 0;
}
