// Arbitrary host byte streams fed to the simulated device, which also recognises a firmware
// container taken from the input (as torvik-esc-sim reads one from a file).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "sim/esc_simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    torvik::sim::EscSimulator device;
    device.setBlock(0x83, std::vector<uint8_t>(data[0], 0x11));
    device.setWriteLength(0x81, static_cast<uint16_t>(data[1] % 40));
    device.setWriteLength(0x88, static_cast<uint16_t>(data[1] % 40));
    device.faults().rejectFirstBlocks = data[1] >> 6;
    const size_t containerSize = std::min<size_t>(data[2], size - 3);
    (void)device.addKnownFirmware({data + 3, data + 3 + containerSize});
    device.powerUp();
    device.receive(data + 3 + containerSize, size - 3 - containerSize);
    (void)device.takeOutput();
    return 0;
}
