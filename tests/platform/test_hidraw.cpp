// The hidraw layer without hardware: report buffers through a connection whose descriptor is a
// datagram socket pair (it keeps report boundaries as a hidraw node does), the HID_ID property,
// the report descriptor file and the checks of the libudev transport.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/hid/hid_hidraw.h"

namespace torvik {
namespace {

using Bytes = std::vector<uint8_t>;

struct SocketPair {
    SocketPair() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0) {
            ours = fds[0];
            device = fds[1];
        }
    }
    ~SocketPair() {
        if (device >= 0)
            ::close(device);
    }
    void sendFromDevice(const Bytes& report) const {
        ASSERT_EQ(::send(device, report.data(), report.size(), 0),
                  static_cast<ssize_t>(report.size()));
    }
    Bytes receiveOnDevice() const {
        Bytes buffer(256);
        const ssize_t n = ::recv(device, buffer.data(), buffer.size(), MSG_DONTWAIT);
        buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return buffer;
    }
    int ours = -1;  // handed to the connection, which closes it
    int device = -1;
};

TEST(Hidraw, UnnumberedReportsGetAZeroInFront) {
    SocketPair pair;
    ASSERT_GE(pair.ours, 0);
    HidrawConnection connection(pair.ours, false, {0x10C4, 0xFCA7}, "");
    Bytes report(64, 0);
    report[0] = 2;
    report[1] = 1;
    report[2] = 0x13;
    pair.sendFromDevice(report);
    Bytes buffer(65, 0xEE);
    ASSERT_EQ(connection.readReport(buffer.data(), buffer.size(), 50), 65);
    Bytes expected(report.size() + 1, 0);  // a zero in front of the report
    std::copy(report.begin(), report.end(), expected.begin() + 1);
    EXPECT_EQ(buffer, expected);

    // Writes go out as they are: hidraw takes the report ID (0 here) from byte 0.
    Bytes out(65, 0);
    out[1] = 1;
    out[2] = 0xA3;
    EXPECT_EQ(connection.writeReport(out.data(), out.size(), 150), 65);
    EXPECT_EQ(pair.receiveOnDevice(), out);
}

TEST(Hidraw, NumberedReportsPassUnchanged) {
    SocketPair pair;
    ASSERT_GE(pair.ours, 0);
    HidrawConnection connection(pair.ours, true, {}, "");
    pair.sendFromDevice({2, 2, 0xA3, 0xA5});
    Bytes buffer(64, 0);
    ASSERT_EQ(connection.readReport(buffer.data(), buffer.size(), 50), 4);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{2, 2, 0xA3, 0xA5}));
    // A report longer than the buffer is cut to the buffer.
    pair.sendFromDevice(Bytes(100, 7));
    EXPECT_EQ(connection.readReport(buffer.data(), buffer.size(), 50), 64);
}

TEST(Hidraw, NothingAndHangUpCountAsNoData) {
    SocketPair pair;
    ASSERT_GE(pair.ours, 0);
    HidrawConnection connection(pair.ours, false, {}, "");
    Bytes buffer(65, 0);
    EXPECT_EQ(connection.readReport(buffer.data(), buffer.size(), 1), 0);
    EXPECT_EQ(connection.readReport(buffer.data(), 1, 1), 0);  // no room after the ID byte
    ::close(pair.device);
    pair.device = -1;
    EXPECT_EQ(connection.readReport(buffer.data(), buffer.size(), 1), 0);
    EXPECT_NE(connection.lastError().find("hang-up"), std::string::npos) << connection.lastError();
    EXPECT_EQ(connection.writeReport(buffer.data(), buffer.size(), 1), 0);
}

TEST(Hidraw, HidIdProperty) {
    struct Case {
        const char* text;
        std::optional<HidAttributes> expected;
    };
    const Case cases[] = {
        {"0003:000010C4:0000FCA7", HidAttributes{0x10C4, 0xFCA7}},
        {"0005:0000046d:0000b01a", HidAttributes{0x046D, 0xB01A}},
        {"", std::nullopt},
        {"0003:000010C4", std::nullopt},
        {"0003:000010G4:0000FCA7", std::nullopt},
        {"0003:000110C4:0000FCA7", std::nullopt},  // vendor beyond 16 bits
        {"0003:000010C4:0000FCA7:1", std::nullopt},
        {"0003::0000FCA7", std::nullopt},
        {"0003:0000000010C4:0000FCA7", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parseHidId(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->vendorId, c.expected->vendorId);
            EXPECT_EQ(got->productId, c.expected->productId);
        }
    }
}

TEST(Hidraw, ReportDescriptorFile) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("torvik-hidraw-" + std::to_string(getpid()));
    fs::create_directories(root / "device");
    const Bytes descriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0xC0};
    std::ofstream(root / "device" / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(descriptor.data()),
               static_cast<std::streamsize>(descriptor.size()));
    std::string error;
    EXPECT_EQ(readReportDescriptorFile(root.string(), error), descriptor);
    EXPECT_FALSE(readReportDescriptorFile((root / "missing").string(), error));
    EXPECT_NE(error.find("open "), std::string::npos);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    fs::remove_all(root);
}

// A node that exists but may not be opened is told apart from one that is missing or going away.
TEST(Hidraw, OpenFailureKindFromErrno) {
    const struct {
        int error;
        HidOpenFailure kind;
    } cases[] = {
        {0, HidOpenFailure::None},
        {EACCES, HidOpenFailure::AccessDenied},
        {EPERM, HidOpenFailure::AccessDenied},
        {EBUSY, HidOpenFailure::Busy},
        {ENODEV, HidOpenFailure::Gone},
        {ENXIO, HidOpenFailure::Gone},
        {ENOENT, HidOpenFailure::Gone},
        {EIO, HidOpenFailure::Other},
        {EMFILE, HidOpenFailure::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hidOpenFailureFromErrno(c.error), c.kind) << std::strerror(c.error);
}

TEST(Hidraw, TransportOpensOnlyHidrawDevices) {
    HidrawTransport transport;
    for (const std::string& path : transport.presentInterfaces())
        EXPECT_NE(path.find("/hidraw"), std::string::npos);
    EXPECT_EQ(transport.open("/sys/devices/virtual/net/lo"), nullptr);
    EXPECT_NE(transport.lastError().find("not a hidraw device"), std::string::npos)
        << transport.lastError();
    EXPECT_EQ(transport.lastOpenFailure(), HidOpenFailure::NotFound);
    EXPECT_EQ(transport.open("/sys/devices/no/such/device"), nullptr);
    EXPECT_FALSE(transport.lastError().empty());
    EXPECT_EQ(transport.lastOpenFailure(), HidOpenFailure::NotFound);
    // A monitor needs a netlink socket, which a container may refuse; then the reason is given.
    auto monitor = transport.monitor();
    if (monitor) {
        EXPECT_GE(monitor->fd(), 0);
        EXPECT_FALSE(monitor->receive());
    } else {
        EXPECT_FALSE(transport.lastError().empty());
    }
}

}  // namespace
}  // namespace torvik
