#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "link/data_block.h"
#include "link/device_identity.h"
#include "link/link_base.h"
#include "link/usb_device.h"
#include "link/wifi_device.h"
#include "platform/hid_transport.h"

namespace torvik {

// Firmware container layout (little-endian): block size, header length, then with a header of 8
// or more the two info words (model code and marker 0xA8; version letter and version x 10), with
// a header of 9 the block count, then the image.
struct FirmwareContainer {
    static constexpr size_t kMinHeaderLength = 4;
    static constexpr size_t kInfoHeaderLength = 8;
    static constexpr size_t kCountHeaderLength = 9;
    static constexpr uint16_t kEmbeddedBlockSize = 1028;
    // The most a container can use: the longest header and 255 blocks of the largest size.
    static constexpr size_t kMaxBytes = 0xFFFF + size_t{0xFF} * 0xFFFF;
};

// The link object: the engine with its two ports, the blocks that travel over the link and the
// requests that move them. Requests only start a transfer; outcomes arrive as link events.
class TorvikLinkCore final : public LinkBase {
  public:
    explicit TorvikLinkCore(HidTransport& transport, Clock& clock = SteadyClock::instance());
    ~TorvikLinkCore() override;

    // Copies the identity words into paramBlock.info and posts IdentityReceived, while
    // reportIdentity.
    void onIdentity() override;

    // The identity words of the last announced identification, read under the engine's lock
    // (the worker writes them again at every poll of a device it keeps announcing).
    [[nodiscard]] DeviceIdentity identity() const;
    // Whether the USB port is not closed and `path` names its adapter (under the port lock).
    [[nodiscard]] bool isUsbAdapterPath(const std::string& path) const;
    [[nodiscard]] bool usesWifiPort() const { return activePort() == &wifiPort; }
    // The adapter and port the link goes through: "tcp:HOST:PORT", or "usb:" and the USB
    // adapter's device path (empty while none was found).
    [[nodiscard]] std::string adapterName() const;

    bool requestParamBlock(uint8_t code);
    bool requestBlackBox(uint8_t code);
    // The block a BlackBox request of `code` (head, data or reset) reads into, its code set.
    [[nodiscard]] DataBlock& blackBoxBlock(uint8_t code);

    // Reads a firmware container from `memory` (when not null) or from `file`, `size` bytes in
    // all, into `block`. Returns the image bytes loaded, 0 when the container is rejected; a
    // rejected container leaves the block as it was.
    [[nodiscard]] size_t loadImage(std::FILE* file, size_t size, DataBlock& block,
                                   const uint8_t* memory);
    // Convenience forms of the above.
    [[nodiscard]] size_t loadImage(const std::vector<uint8_t>& container, DataBlock& block) {
        return loadImage(nullptr, container.size(), block, container.data());
    }
    // A regular file of at most FirmwareContainer::kMaxBytes; `error` (when given) says why
    // nothing was loaded.
    [[nodiscard]] size_t loadImageFile(const std::string& path, DataBlock& block,
                                       std::string* error = nullptr);

    // Makes the TCP port the active port, connecting to `address`:`port` (before the worker
    // starts). The USB port stays constructed but unused.
    [[nodiscard]] bool useWifiPort(const std::string& address, uint16_t port);

    USBDevice usbPort;
    WiFiDevice wifiPort;
    DataBlock paramBlock;
    DataBlock attribTableBlock;
    DataBlock blackBoxHead;
    DataBlock blackBoxData;
};

}  // namespace torvik
