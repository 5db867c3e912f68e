// Arbitrary host byte streams fed to the simulated device.
#include <cstddef>
#include <cstdint>

#include "sim/esc_simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    torvik::sim::EscSimulator device;
    device.setBlock(0x83, std::vector<uint8_t>(data[0], 0x11));
    device.setWriteLength(0x81, static_cast<uint16_t>(data[1] % 40));
    device.faults().rejectFirstBlocks = data[1] >> 6;
    device.powerUp();
    device.receive(data + 2, size - 2);
    (void)device.takeOutput();
    return 0;
}
