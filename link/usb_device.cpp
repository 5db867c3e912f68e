/*
 * Drives the link adapter as a HID device. open() walks the transport's interface paths and keeps
 * the first whose path and attributes carry the adapter's vendor and product ids and whose report
 * descriptor gives usable report lengths. It then sends a start byte under the start report id.
 * After that, write() wraps bytes in one output report (report id, count byte, zero padding), and
 * read() unwraps numbered or unnumbered input reports. openFailure_ ranks why nothing opened.
 */
#include "link/usb_device.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/hid/hid_hidraw.h"
#include "platform/hid/hid_report_descriptor.h"

namespace torvik {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Four lowercase hex digits, most significant first: 0x1A2B gives "1a2b", to be matched against a
// lowercased path.
std::string hex4(uint16_t id) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, id = static_cast<uint16_t>(id >> 4))
        text[i] = kDigits[id & 0xF];
    return text;
}

}  // namespace

USBDevice::USBDevice() : USBDevice(HidrawTransport::instance()) {}

USBDevice::USBDevice(HidTransport& transport) : transport_(transport) {
    keepAliveEnabled = true;
}

USBDevice::~USBDevice() {
    if (connection_)
        close();
}

bool USBDevice::findInterface(int index) {
    if (index < 0 || index >= kMaxInterfaces)
        return false;
    // A path already chosen is accepted for any index without enumerating. open() therefore clears
    // devicePath after each rejected candidate, so the next index looks up a fresh path.
    if (!devicePath.empty())
        return true;
    const auto paths = transport_.presentInterfaces();
    if (static_cast<size_t>(index) >= paths.size())
        return false;
    devicePath = paths[static_cast<size_t>(index)];
    return true;
}

std::unique_ptr<HidConnection> USBDevice::openMatching() {
    // The path text must contain both ids before anything is opened. The opened device's
    // attributes are checked again below.
    const std::string path = lowerCase(devicePath);
    if (path.find(hex4(kVendorId)) == std::string::npos ||
        path.find(hex4(kProductId)) == std::string::npos)
        return nullptr;
    auto connection = transport_.open(devicePath);
    if (!connection) {
        lastError_ = transport_.lastError();
        noteOpenFailure(transport_.lastOpenFailure());
        return nullptr;
    }
    const HidAttributes attributes = connection->attributes();
    if (attributes.vendorId != kVendorId || attributes.productId != kProductId) {
        lastError_ = devicePath + ": not the link adapter (vendor " + hex4(attributes.vendorId) +
                     ", product " + hex4(attributes.productId) + ")";
        return nullptr;
    }
    return connection;
}

void USBDevice::noteOpenFailure(HidOpenFailure kind) {
    // Denied access is what the user can act on, so it outranks whatever else failed.
    if (openFailure_ == HidOpenFailure::NotFound || kind == HidOpenFailure::AccessDenied)
        openFailure_ = kind;
}

bool USBDevice::open() {
    if (state.load() == Open)
        return true;
    if (hasHandle())
        close();

    openFailure_ = HidOpenFailure::NotFound;
    for (int index = 0; findInterface(index); ++index) {
        auto candidate = openMatching();
        if (!candidate) {
            devicePath.clear();
            continue;
        }
        const auto descriptor = candidate->reportDescriptor();
        if (!descriptor) {
            lastError_ = candidate->lastError();
            noteOpenFailure(HidOpenFailure::Other);
            devicePath.clear();
            continue;
        }
        // The lengths are saved so that a candidate with unusable lengths leaves them as they
        // were. A descriptor that fails to parse, or gives zero for a length, keeps the earlier
        // value.
        const uint16_t before[3] = {inputReportLength, outputReportLength, featureReportLength};
        const auto parsed = parseHidReportDescriptor(descriptor->data(), descriptor->size());
        if (parsed.layout) {
            const HidReportLengths lengths = hidReportLengths(*parsed.layout);
            if (lengths.input != 0)
                inputReportLength = lengths.input;
            if (lengths.output != 0)
                outputReportLength = lengths.output;
            if (lengths.feature != 0)
                featureReportLength = lengths.feature;
        } else {
            lastError_ = devicePath + ": report descriptor: " + parsed.error;
        }
        // The port needs room for one payload byte out, and input reports that fit the engine's
        // receive buffer; anything else is not an adapter it can drive.
        if (outputReportLength < kMinOutputReportLength || inputReportLength > kReadBufferSize) {
            lastError_ = devicePath + ": unusable report lengths (input " +
                         std::to_string(inputReportLength) + ", output " +
                         std::to_string(outputReportLength) + ")";
            inputReportLength = before[0];
            outputReportLength = before[1];
            featureReportLength = before[2];
            noteOpenFailure(HidOpenFailure::Other);
            devicePath.clear();
            continue;
        }
        connection_ = std::move(candidate);
        break;
    }
    if (!connection_) {
        handle = kNoHandle;
        lastOpenFailure_ = openFailure_;
        return false;
    }
    lastOpenFailure_ = HidOpenFailure::None;
    handle = connection_->handle();

    ioBufSize = outputReportLength;
    ioBuf.assign(ioBufSize, 0);

    // Only the start byte goes out under kStartReportId; its result is not checked, and every
    // later write uses kDataReportId. state becomes Open only after this.
    reportId = kStartReportId;
    (void)write(&startByte, 1);
    reportId = kDataReportId;

    state = Open;
    return true;
}

bool USBDevice::close() {
    // The lengths go back to zero, so the next open() takes them from the new adapter's
    // descriptor. state is left to the owner.
    connection_.reset();
    handle = kNoHandle;
    inputReportLength = 0;
    outputReportLength = 0;
    featureReportLength = 0;
    return true;
}

int USBDevice::write(const uint8_t* bytes, int count) {
    if (!connection_ || ioBuf.size() < kMinOutputReportLength)
        return 0;
    // The count travels in one byte.
    const int room = std::min<int>(static_cast<int>(ioBuf.size()) - 2, 0xFF);
    const int n = bytes ? std::clamp(count, 0, room) : 0;
    std::fill(ioBuf.begin(), ioBuf.end(), uint8_t{0});
    ioBuf[0] = unnumberedLayout() ? 0 : reportId;
    ioBuf[1] = static_cast<uint8_t>(n);
    if (n > 0)
        std::memcpy(ioBuf.data() + 2, bytes, static_cast<size_t>(n));
    // The whole report is written, padding included, and the result is capped at n so the caller
    // sees only payload bytes.
    const int transferred = connection_->writeReport(ioBuf.data(), ioBuf.size(), kWriteWaitMs);
    if (transferred <= 0)
        return 0;
    return std::min(transferred, n);
}

int USBDevice::read(uint8_t* buffer) {
    if (!connection_ || !buffer)
        return 0;
    const size_t length = std::min<size_t>(inputReportLength, kReadBufferSize);
    const uint32_t wait = std::min(kReadWaitMs, readWaitLimit.load());
    const int got =
        std::clamp(connection_->readReport(buffer, length, wait), 0, static_cast<int>(length));
    if (got < 2)
        return 0;
    // Numbered form: report id, count, payload. Example: 64 bytes received with count 200 give 62
    // bytes, moved to the buffer's start with memmove because the ranges overlap.
    if (buffer[0] == kInputReportId) {
        // A count beyond the report's end is cut to what arrived.
        const int n = std::min<int>(buffer[1], got - 2);
        std::memmove(buffer, buffer + 2, static_cast<size_t>(n));
        return n;
    }
    // Unnumbered form: a zero, the marker, the count, then the payload. Any other report is
    // returned raw.
    if (buffer[0] == 0 && buffer[1] == kUnnumberedMarker) {
        if (got < 3)
            return 0;
        const int n = std::min<int>(buffer[2], got - 3);
        std::memmove(buffer, buffer + 3, static_cast<size_t>(n));
        return n;
    }
    return got;
}

bool USBDevice::registerNotifications() {
    notifyHandle = transport_.monitor();
    if (!notifyHandle)
        lastError_ = transport_.lastError();
    return notifyHandle != nullptr;
}

bool USBDevice::samePath(const std::string& path, const std::string& known) {
    // Case is ignored, and an empty known path never matches.
    return !known.empty() && lowerCase(path) == lowerCase(known);
}

bool USBDevice::isDevicePath(const std::string& path) const {
    return samePath(path, devicePath);
}

}  // namespace torvik
