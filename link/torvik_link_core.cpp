/*
 * Ties the link engine to its USB and Wi-Fi ports and to the blocks that travel over the link. The
 * constructor makes the USB port active and the parameter block the write target. The request
 * methods set a block's code and pass the block to beginRead, and onIdentity copies identity words
 * into the parameter block. Firmware containers are read through a bounds-checked reader, over
 * memory or a file, into a DataBlock that gets a length, count, info words and image.
 */
#include "link/torvik_link_core.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/file_io.h"

namespace torvik {

TorvikLinkCore::TorvikLinkCore(HidTransport& transport, Clock& clock)
    : LinkBase(clock), usbPort(transport) {
    paramBlock.count = 1;
    attribTableBlock.count = 1;
    blackBoxHead.count = 1;
    blackBoxData.count = 1;
    setPort(&usbPort);
    setWriteBlock(&paramBlock);
}

TorvikLinkCore::~TorvikLinkCore() {
    // The worker calls onIdentity() and touches the blocks: stop it before they go.
    runWorker(false);
}

void TorvikLinkCore::onIdentity() {
    // Outside an identity report the words are left alone. Inside one they are copied even when no
    // owner window is there to be told.
    if (!reportsIdentity())
        return;
    for (int i = 0; i < 4; ++i)
        paramBlock.info[static_cast<size_t>(i)] = identityWord(i);
    if (ownerWindow())
        post(IdentityReceived);
}

DeviceIdentity TorvikLinkCore::identity() const {
    const std::lock_guard lock(stateLock());
    return DeviceIdentity::FromBlock(paramBlock);
}

bool TorvikLinkCore::isUsbAdapterPath(const std::string& path) const {
    // Also false on the Wi-Fi port. The match ignores case and never succeeds while no device path
    // has been seen.
    if (usesWifiPort() || usbPort.state.load() == Closed)
        return false;
    return USBDevice::samePath(path, devicePathSeen());
}

std::string TorvikLinkCore::adapterName() const {
    if (usesWifiPort())
        return "tcp:" + wifiPort.peerText();
    return "usb:" + devicePathSeen();
}

bool TorvikLinkCore::requestParamBlock(uint8_t code) {
    paramBlock.code = code;
    return beginRead(paramBlock);
}

bool TorvikLinkCore::requestBlackBox(uint8_t code) {
    return beginRead(blackBoxBlock(code));
}

DataBlock& TorvikLinkCore::blackBoxBlock(uint8_t code) {
    // Every call resets blackBoxData's code to the data read, so a reset code is never left behind
    // for a later data request. Any code other than reset or data selects the head block.
    blackBoxData.code = CmdReadBlackBoxData;
    if (code == CmdResetBlackBox) {
        blackBoxData.code = CmdResetBlackBox;
        return blackBoxData;
    }
    if (code == CmdReadBlackBoxData)
        return blackBoxData;
    blackBoxHead.code = CmdReadBlackBoxHead;
    return blackBoxHead;
}

bool TorvikLinkCore::useWifiPort(const std::string& address, uint16_t tcpPort) {
    if (!wifiPort.setPeer(address, tcpPort))
        return false;
    setPort(&wifiPort);
    return true;
}

namespace {

// Reads the container sequentially from memory or from a file, never past `size` bytes.
class ContainerReader {
  public:
    ContainerReader(std::FILE* file, size_t size, const uint8_t* memory)
        : file_(file), size_(size), memory_(memory) {}

    // pos_ never exceeds size_, so n > size_ - pos_ cannot wrap. Memory, when given, is used
    // instead of the file.
    bool read(uint8_t* out, size_t n) {
        if (n > size_ - pos_)
            return false;
        if (memory_) {
            std::memcpy(out, memory_ + pos_, n);
        } else if (!file_ || std::fread(out, 1, n, file_) != n) {
            return false;
        }
        pos_ += n;
        return true;
    }
    bool u16(uint16_t& value) {
        uint8_t b[2];
        if (!read(b, 2))
            return false;
        value = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    // Moves forward by reading pieces of up to 16 bytes, so a file is consumed rather than seeked.
    // An offset already passed needs nothing.
    bool skipTo(size_t offset) {
        uint8_t scratch[16];
        while (pos_ < offset) {
            if (!read(scratch, std::min(sizeof scratch, offset - pos_)))
                return false;
        }
        return true;
    }

  private:
    std::FILE* file_;
    size_t size_;
    const uint8_t* memory_;
    size_t pos_ = 0;
};

}  // namespace

size_t TorvikLinkCore::loadImage(std::FILE* file, size_t size, DataBlock& block,
                                 const uint8_t* memory) {
    ContainerReader in(file, size, memory);
    uint16_t blockSize = 0;
    uint16_t headerLength = 0;
    if (!in.u16(blockSize) || blockSize == 0 || blockSize > size)
        return 0;
    if (!in.u16(headerLength) || headerLength > size ||
        headerLength < FirmwareContainer::kMinHeaderLength)
        return 0;
    std::array<uint16_t, 2> info{};
    if (headerLength >= FirmwareContainer::kInfoHeaderLength &&
        (!in.u16(info[0]) || !in.u16(info[1])))
        return 0;
    // A header of 5 to 7 bytes gives only the two sizes, and a header above 9 bytes gives no
    // count. skipTo then passes over whatever is left of the header.
    uint8_t count = 0;
    if (headerLength == FirmwareContainer::kCountHeaderLength && !in.read(&count, 1))
        return 0;
    const size_t available = size - headerLength;
    // Example: a 9-byte header, block size 1028, count 2 and 2066 bytes after the header take 2056
    // image bytes and ignore the last 10.
    size_t imageLength = count != 0 ? size_t{count} * blockSize : available;
    // A declared count that needs more bytes than the container holds is rejected.
    if (imageLength > available)
        return 0;
    // Example: with no count, 3084 bytes after the header and block size 1028 give count 3. 3000
    // bytes, or more than 255 blocks, are rejected.
    if (count == 0) {
        // Without a count the image must be whole blocks; the count is taken from its length so
        // that such an image uploads like any other.
        if (imageLength % blockSize != 0 || imageLength / blockSize > 0xFF)
            return 0;
        count = static_cast<uint8_t>(imageLength / blockSize);
    }
    if (!in.skipTo(headerLength))
        return 0;
    std::vector<uint8_t> image(imageLength);
    if (imageLength > 0 && !in.read(image.data(), imageLength))
        return 0;  // short file: rejected
    // The block is written only after every read has succeeded.
    block.length = blockSize;
    block.info[0] = info[0];
    block.info[1] = info[1];
    block.count = count;
    block.data = std::move(image);
    return imageLength;
}

size_t TorvikLinkCore::loadImageFile(const std::string& path, DataBlock& block,
                                     std::string* error) {
    std::string bytes;
    // An empty reason from readRegularFile means the bytes were read. When error is given it is
    // always assigned, so a successful load leaves it empty.
    std::string why = readRegularFile(path, FirmwareContainer::kMaxBytes, bytes);
    size_t loaded = 0;
    if (why.empty()) {
        loaded =
            loadImage(nullptr, bytes.size(), block, reinterpret_cast<const uint8_t*>(bytes.data()));
        if (loaded == 0)
            why = path + ": not a usable firmware container";
    }
    if (error != nullptr)
        *error = std::move(why);
    return loaded;
}

}  // namespace torvik
