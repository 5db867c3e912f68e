// Checks of the system's HID layer that run inside torvik-virtual-adapter (test_vadapter starts
// them there, with an ESC behind the adapter that echoes every byte): enumeration through
// libudev, the node's ioctls, reads and writes through the real hidraw backend and USBDevice,
// blocking and interrupted reads, and the removal and arrival events of a replug.
// TORVIK_VADAPTER_LAYOUT says which layout the adapter was given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <thread>

#include "link/usb_device.h"
#include "platform/hid/hid_hidraw.h"
#include "sim/fake_hid_adapter.h"

namespace torvik {
namespace {

using Bytes = std::vector<uint8_t>;
using Layout = sim::FakeHidAdapter::Layout;

// An unset variable, or any text other than exactly "unnumbered", gives the numbered layout.
Layout layout() {
    const char* text = std::getenv("TORVIK_VADAPTER_LAYOUT");
    return text && std::strcmp(text, "unnumbered") == 0 ? Layout::Unnumbered : Layout::Numbered;
}

bool numbered() {
    return layout() == Layout::Numbered;
}

// The adapter's interface among those present.
std::string adapterPath(HidTransport& transport) {
    // Returns the first present interface whose path holds bus 0003 with vendor 10C4 and product
    // FCA7. It returns an empty string when none matches, which every caller asserts against.
    for (const auto& path : transport.presentInterfaces()) {
        if (path.find("0003:10C4:FCA7") != std::string::npos)
            return path;
    }
    return {};
}

// Sends `bytes` through the port and reads until as many came back (the ESC echoes).
Bytes echo(USBDevice& port, const Bytes& bytes) {
    // Writes in a loop until every byte is accepted, and gives up with an empty result on any
    // write that takes nothing.
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = port.write(bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if (n <= 0)
            return {};
        sent += static_cast<size_t>(n);
    }
    Bytes back;
    uint8_t buffer[PortBase::kReadBufferSize];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reading stops once as many bytes as were sent have arrived or after 5 s. A short or empty
    // result then fails the caller's comparison with the input instead of hanging.
    while (back.size() < bytes.size() && std::chrono::steady_clock::now() < deadline) {
        const int n = port.read(buffer);
        back.insert(back.end(), buffer, buffer + n);
    }
    return back;
}

// 256 bytes holding 0 through 255 in order, so every byte value is carried once.
Bytes everyByteValue() {
    Bytes bytes(256);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// The start report and one data report with `payload`, written to a raw node.
void startAndSend(int fd, const Bytes& payload) {
    // A numbered report is 64 bytes with its report ID in byte 0. An unnumbered one is written as
    // 65 bytes led by a 0. The start report carries ID 3 and 1 in bytes 1 and 2. The data report
    // carries ID 1, the payload length in byte 1 and the payload from byte 2. For example, 62
    // bytes fill a numbered report exactly: 2 + 62 = 64.
    const size_t length = numbered() ? 64 : 65;
    Bytes start(length, 0);
    start[0] = numbered() ? 3 : 0;
    start[1] = 1;
    start[2] = 1;
    // A failing ASSERT here returns only from this function, and the calling test goes on.
    ASSERT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(length));
    Bytes data(length, 0);
    data[0] = numbered() ? 1 : 0;
    data[1] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), data.begin() + 2);
    ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(length));
}

TEST(Inside, EnumeratesTheAdapterAsTheKernelShowsIt) {
    HidrawTransport transport;
    const std::string path = adapterPath(transport);
    ASSERT_FALSE(path.empty()) << "the adapter is not listed";

    // Walks the libudev tree from the hidraw node up through its hid, usb_interface and usb_device
    // parents and checks what each reports. The parents belong to the child device, so only the
    // hidraw device and the context are unreferenced at the end.
    udev* context = udev_new();
    udev_device* hidraw = udev_device_new_from_syspath(context, path.c_str());
    ASSERT_NE(hidraw, nullptr);
    EXPECT_STREQ(udev_device_get_subsystem(hidraw), "hidraw");
    const std::string node = udev_device_get_devnode(hidraw);
    EXPECT_EQ(node.rfind("/dev/hidraw", 0), 0u) << node;
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    ASSERT_NE(hid, nullptr);
    EXPECT_STREQ(udev_device_get_property_value(hid, "HID_ID"), "0003:000010C4:0000FCA7");
    udev_device* interface =
        udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface");
    ASSERT_NE(interface, nullptr);
    EXPECT_STREQ(udev_device_get_sysattr_value(interface, "bInterfaceClass"), "03");
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
    ASSERT_NE(usb, nullptr);
    EXPECT_STREQ(udev_device_get_sysattr_value(usb, "idVendor"), "10c4");
    EXPECT_STREQ(udev_device_get_sysattr_value(usb, "idProduct"), "fca7");
    udev_device_unref(hidraw);
    udev_unref(context);

    // The same interface is then opened through the backend. Its IDs, its descriptor and its
    // numbered flag must match the fake adapter's for this layout.
    auto connection = transport.open(path);
    ASSERT_NE(connection, nullptr) << transport.lastError();
    EXPECT_EQ(connection->attributes().vendorId, 0x10C4);
    EXPECT_EQ(connection->attributes().productId, 0xFCA7);
    const Bytes descriptor = sim::FakeHidAdapter::reportDescriptor(layout());
    EXPECT_EQ(connection->reportDescriptor(), descriptor);
    EXPECT_EQ(static_cast<HidrawConnection&>(*connection).numbered(), numbered());

    // The ioctls, on the node itself.
    const int fd = connection->handle();
    // Bus type 3 is USB. The vendor and product fields are signed 16-bit, so they are cast before
    // comparing, because 0xFCA7 would otherwise read as negative.
    hidraw_devinfo info{};
    ASSERT_EQ(::ioctl(fd, HIDIOCGRAWINFO, &info), 0) << std::strerror(errno);
    EXPECT_EQ(info.bustype, 3u);
    EXPECT_EQ(static_cast<uint16_t>(info.vendor), 0x10C4);
    EXPECT_EQ(static_cast<uint16_t>(info.product), 0xFCA7);
    int size = 0;
    ASSERT_EQ(::ioctl(fd, HIDIOCGRDESCSIZE, &size), 0);
    EXPECT_EQ(size, static_cast<int>(descriptor.size()));
    hidraw_report_descriptor raw{};
    raw.size = static_cast<uint32_t>(size);
    ASSERT_EQ(::ioctl(fd, HIDIOCGRDESC, &raw), 0);
    EXPECT_EQ(Bytes(raw.value, raw.value + size), descriptor);
    // The name exactly fills the 8-byte buffer, so the ioctl returns 8 and no terminator is
    // copied.
    char name[8] = {};
    EXPECT_EQ(::ioctl(fd, HIDIOCGRAWNAME(sizeof name), name), static_cast<int>(sizeof name));
    EXPECT_EQ(std::string(name, sizeof name), "Torvik U");
    // Asking for feature report 1 fails with EPIPE, because the adapter answers no feature
    // requests.
    uint8_t feature[8] = {1};
    EXPECT_EQ(::ioctl(fd, HIDIOCGFEATURE(sizeof feature), feature), -1);
    EXPECT_EQ(errno, EPIPE);
}

TEST(Inside, CarriesEveryByteValueThroughTheUsbPort) {
    USBDevice port;
    ASSERT_TRUE(port.open()) << port.lastError();
    // USBDevice takes its report lengths from the node: 64 for the numbered layout and 65 for the
    // unnumbered one.
    const uint16_t length = numbered() ? 64 : 65;
    EXPECT_EQ(port.inputReportLength, length);
    EXPECT_EQ(port.outputReportLength, length);
    const Bytes bytes = everyByteValue();
    EXPECT_EQ(echo(port, bytes), bytes);
    port.close();
}

TEST(Inside, OneInputReportPerReadBlockingOrNot) {
    HidrawTransport transport;
    const std::string path = adapterPath(transport);
    ASSERT_FALSE(path.empty());
    udev* context = udev_new();
    udev_device* device = udev_device_new_from_syspath(context, path.c_str());
    ASSERT_NE(device, nullptr);
    const std::string node = udev_device_get_devnode(device);
    udev_device_unref(device);
    udev_unref(context);

    // Two files are opened on the same node. The non-blocking one shows that a read with nothing
    // queued fails with EAGAIN and that poll reports only POLLOUT.
    const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const int quiet = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(quiet, 0);
    uint8_t buffer[256];
    EXPECT_EQ(::read(quiet, buffer, sizeof buffer), -1);
    EXPECT_EQ(errno, EAGAIN);
    pollfd p{quiet, POLLIN | POLLOUT, 0};
    ASSERT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_EQ(p.revents, POLLOUT) << "always writable, nothing to read";

    // The echo comes back as one report, which one read takes whole.
    Bytes more(62);
    // The payload holds 1 through 62, which fits one data report.
    std::iota(more.begin(), more.end(), uint8_t{1});
    startAndSend(fd, more);
    // A read that never returned would hang the test: an alarm ends it (EINTR) instead.
    struct sigaction alarmAction {};
    // The empty handler is installed without SA_RESTART, so the alarm makes a stuck read fail with
    // EINTR instead of restarting it.
    alarmAction.sa_handler = [](int) {};
    ASSERT_EQ(::sigaction(SIGALRM, &alarmAction, nullptr), 0);
    ::alarm(10);
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::alarm(0);
    // A 256-byte read takes exactly one 64-byte report. The echo comes back with ID 2 in byte 0,
    // the count 62 in byte 1 and the payload after it.
    ASSERT_EQ(got, 64) << "blocks until the echo comes";
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(buffer[1], 62);
    EXPECT_EQ(Bytes(buffer + 2, buffer + 64), more);
    p = {quiet, POLLIN, 0};
    // The non-blocking file is handed the same report, since every open file keeps its own queue.
    EXPECT_EQ(::poll(&p, 1, 2000), 1) << "every open file gets the report";
    ::close(quiet);

    // A blocked read ends with EINTR when its thread gets a signal.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, nullptr), 0);
    // A read result of 0 is taken to mean "still running". The loop below ends on any other value.
    std::atomic<ssize_t> result{0};  // 0 while the read runs
    std::atomic<int> error{0};
    std::thread reader([&] {
        uint8_t b[64];
        result = ::read(fd, b, sizeof b);
        error = errno;
    });
    // Until the thread is blocked in its read, a signal only runs the handler; so again and again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A signal sent before the thread blocks is lost in the handler. So the signal is resent every
    // 20 ms until the read returns or 10 s pass.
    while (result.load() == 0 && std::chrono::steady_clock::now() < deadline) {
        pthread_kill(reader.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(error.load(), EINTR);
    ::close(fd);
}

// Run with --unplug-after and --replug-after: the first open starts the clock.
TEST(Plug, RemovalAndArrivalAsUdevAnnouncesThem) {
    // The monitor is created before the port opens, and the adapter's clock starts at the first
    // open. So the removal event cannot come before anyone is listening.
    HidrawTransport transport;
    auto monitor = transport.monitor();
    ASSERT_NE(monitor, nullptr) << transport.lastError();
    const std::string first = adapterPath(transport);
    ASSERT_FALSE(first.empty());
    USBDevice port(transport);
    ASSERT_TRUE(port.open()) << port.lastError();

    // Waits up to 10 s for one udev event and yields nullopt on timeout, which the following
    // ASSERTs turn into a failure.
    const auto next = [&]() -> std::optional<HidDeviceChange> {
        pollfd p{monitor->fd(), POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return std::nullopt;
        return monitor->receive();
    };
    const auto removed = next();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->change, HidChange::Removed);
    EXPECT_TRUE(port.isDevicePath(removed->path)) << removed->path;
    EXPECT_TRUE(adapterPath(transport).empty()) << "no longer listed";
    uint8_t buffer[PortBase::kReadBufferSize];
    // After removal the port's read and write both return 0, and the raw handle polls with POLLHUP
    // set.
    EXPECT_EQ(port.read(buffer), 0);
    const uint8_t byte = 0x42;
    EXPECT_EQ(port.write(&byte, 1), 0);
    pollfd p{port.handle.load(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 0), 1);
    EXPECT_NE(p.revents & POLLHUP, 0) << "the node hangs up";

    const auto added = next();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->change, HidChange::Added);
    EXPECT_NE(added->path, removed->path) << "a new HID device";
    EXPECT_EQ(adapterPath(transport), added->path);
    // Resetting the state to Closed and pointing devicePath at the newly added interface makes
    // open() use the new node. The echo then proves the link works again.
    port.close();
    port.state = Closed;
    port.devicePath = added->path;
    ASSERT_TRUE(port.open()) << port.lastError();
    const Bytes bytes = everyByteValue();
    EXPECT_EQ(echo(port, bytes), bytes);
}

}  // namespace
}  // namespace torvik
