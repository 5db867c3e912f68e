// WiFiDevice against a real TCP server on loopback (an ephemeral port).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/wifi_device.h"
#include "tests/support/link_harness.h"
#include "tests/support/recording_sink.h"
#include "torvik/build_config.h"

namespace torvik {
namespace {

using Bytes = std::vector<uint8_t>;

// A listening socket on 127.0.0.1 and the one connection it accepted.
struct Listener {
    // Binds port 0 on loopback so the system picks a free port, then reads that port back with
    // getsockname. If any step fails, `port` stays 0, which WifiFixture's check catches.
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
            ::listen(fd, 4) < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) < 0)
            return;
        port = ntohs(addr.sin_port);
    }
    // Closes the accepted connection and the listener, skipping whichever one is -1.
    ~Listener() {
        if (client >= 0)
            ::close(client);
        if (fd >= 0)
            ::close(fd);
    }
    // Blocks until a connection is queued, so call it only after the port's open() has connected.
    bool accept() {
        client = ::accept(fd, nullptr, nullptr);
        return client >= 0;
    }
    [[nodiscard]] bool pendingConnection() const {
        // A zero timeout makes this a non-blocking check for a connection waiting to be accepted.
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    Bytes receive(size_t count) const {
        Bytes bytes(count);
        size_t got = 0;
        // recv may return fewer bytes than asked, so the call loops. A return of 0 (the peer
        // closed) or an error ends the loop, and the shorter vector is returned.
        while (got < count) {
            const ssize_t n = ::recv(client, bytes.data() + got, count - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    void closeClient() {
        ::close(client);
        client = -1;
    }
    int fd = -1;
    int client = -1;
    uint16_t port = 0;
};

// The bytes change with position, so a reordered or dropped chunk shows up in comparisons. For
// example, i = 1 gives 7, and i = 37 gives 259, which is stored as 3.
Bytes pattern(size_t n) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return v;
}

struct WifiFixture {
    WifiFixture() {
        EXPECT_NE(server.port, 0);
        EXPECT_TRUE(port.setPeer("127.0.0.1", server.port));
    }
    // open() is tried first; if it fails, && skips accept(), which would otherwise block with
    // nothing to accept.
    bool connect() { return port.open() && server.accept(); }

    Listener server;
    WiFiDevice port;
};

TEST(WifiDevice, ConstructedState) {
    WiFiDevice port;
    // Unlike the USB port, this port is opened by hand and sends no keep-alives.
    EXPECT_TRUE(port.manualOpen);
    EXPECT_FALSE(port.keepAliveEnabled.load());
    EXPECT_EQ(port.state.load(), Closed);
    EXPECT_FALSE(port.hasHandle());
    EXPECT_EQ(port.socket, -1);
    EXPECT_EQ(port.lastSelect, -1);
    EXPECT_TRUE(port.ioBuf.empty());
    EXPECT_EQ(port.peerText(),
              std::string(build::kWifiAddress) + ":" + std::to_string(build::kWifiPort));
    // A host name is rejected, and the build-time peer stays in place.
    EXPECT_FALSE(port.setPeer("adapter.local", 8800));
    EXPECT_EQ(port.peerText(),
              std::string(build::kWifiAddress) + ":" + std::to_string(build::kWifiPort));
    uint8_t buffer[PortBase::kReadBufferSize];
    EXPECT_EQ(port.read(buffer), 0);
    EXPECT_EQ(port.write(buffer, 1), 0);
}

TEST(WifiDevice, RefusedConnectionFailsOpen) {
    uint16_t freePort = 0;
    {
        // Binding and then closing again leaves a port that nobody listens on, so the connect is
        // refused.
        Listener unused;  // bound and closed again: nobody listens there now
        freePort = unused.port;
    }
    WiFiDevice port;
    ASSERT_TRUE(port.setPeer("127.0.0.1", freePort));
    EXPECT_FALSE(port.open());
    EXPECT_FALSE(port.hasHandle());
    EXPECT_EQ(port.socket, -1);
    EXPECT_EQ(port.state.load(), Closed);
    EXPECT_NE(port.lastError().find("Connection refused"), std::string::npos) << port.lastError();
}

TEST(WifiDevice, OpenOnAnOpenPortDoesNotReconnect) {
    WifiFixture f;
    ASSERT_TRUE(f.connect()) << f.port.lastError();
    EXPECT_EQ(f.port.state.load(), Open);
    // The port handles 1280 bytes per pass, the cap that the write and read tests below rely on.
    EXPECT_EQ(f.port.ioBufSize, 1280);
    const int socket = f.port.socket;
    EXPECT_TRUE(f.port.open());
    EXPECT_EQ(f.port.socket, socket);
    // No second connection attempt is waiting at the listener.
    EXPECT_FALSE(f.server.pendingConnection());
}

TEST(WifiDevice, LongWriteIsSentOverTwoPasses) {
    WifiFixture f;
    ASSERT_TRUE(f.connect());
    const Bytes data = pattern(2000);
    // A single write takes at most 1280 bytes.
    EXPECT_EQ(f.port.write(data.data(), 2000), 1280);
    EXPECT_EQ(f.server.receive(1280), Bytes(data.begin(), data.begin() + 1280));

    // The engine keeps what the port did not take and sends it on its next pass.
    ManualClock clock;
    testing::TestLink link(clock);
    link.setPort(&f.port);
    // The test link's transmit buffer holds all 2000 bytes. Each worker pass sends what the port
    // takes: 1280 bytes, then the remaining 720.
    std::copy(data.begin(), data.end(), LinkBaseTestAccess(link).txBuf.begin());
    LinkBaseTestAccess(link).txCount = 2000;
    LinkBaseTestAccess(link).workerPass();
    EXPECT_EQ(LinkBaseTestAccess(link).txCount, 720);
    LinkBaseTestAccess(link).workerPass();
    EXPECT_EQ(LinkBaseTestAccess(link).txCount, 0);
    // The server receives the second copy whole, because the first 1280 bytes were already read
    // above.
    EXPECT_EQ(f.server.receive(2000), data);
}

TEST(WifiDevice, ReadTakesAtMost1280BytesAPass) {
    WifiFixture f;
    ASSERT_TRUE(f.connect());
    const Bytes data = pattern(3000);
    // 3000 bytes need at least three reads of 1280, 1280 and 440 bytes. The bound of 100 lets
    // reads that return 0 while data is still in flight be retried.
    ASSERT_EQ(::send(f.server.client, data.data(), data.size(), 0), 3000);
    Bytes got;
    Bytes buffer(PortBase::kReadBufferSize);
    for (int i = 0; i < 100 && got.size() < data.size(); ++i) {
        const int n = f.port.read(buffer.data());
        ASSERT_LE(n, 1280);
        got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
    EXPECT_EQ(got, data);
}

TEST(WifiDevice, PeerClosingClosesThePortAndTheLinkPostsLinkLost) {
    WifiFixture f;
    ManualClock clock;
    RecordingSink sink;
    testing::TestLink link(clock);
    link.setPort(&f.port);
    link.setOwnerWindow(&sink);
    link.resetLink();
    // workerStart opens the port, so the accept below finds a connection.
    LinkBaseTestAccess(link).workerStart();  // opens the port
    ASSERT_TRUE(f.server.accept());
    ASSERT_TRUE(f.port.hasHandle());
    // A 1 ms read limit keeps each pass short on the real socket.
    f.port.setReadWaitLimit(1);
    LinkBaseTestAccess(link).workerPass();  // nothing read: the link waits for the device
    EXPECT_EQ(LinkBaseTestAccess(link).linkState.load(), WaitDevice);

    f.server.closeClient();
    // The end of the stream closes the port by itself, before the link reacts.
    LinkBaseTestAccess(link).workerPass();  // the read sees the end of the stream
    EXPECT_EQ(f.port.state.load(), Closed);
    EXPECT_NE(f.port.lastError().find("closed the connection"), std::string::npos);
    // The next pass notices the closed port, posts LinkLost once and resets the link.
    LinkBaseTestAccess(link).workerPass();
    EXPECT_EQ(sink.linkCodes(), (std::vector<uint32_t>{LinkLost}));
    EXPECT_FALSE(f.port.hasHandle());
    EXPECT_EQ(LinkBaseTestAccess(link).linkState.load(), Reset);
    LinkBaseTestAccess(link).workerPass();
    EXPECT_EQ(sink.linkCodes().size(), 1u);  // once
}

TEST(WifiDevice, SendToAClosedPeerClosesThePort) {
    WifiFixture f;
    ASSERT_TRUE(f.connect());
    f.server.closeClient();
    // The first send may still be taken; the peer's reset makes a later one fail. A send must
    // never raise SIGPIPE.
    const uint8_t byte = 0x15;
    // The loop stops at the first write that closes the port, and 50 tries bound it.
    for (int i = 0; i < 50 && f.port.state.load() == Open; ++i)
        (void)f.port.write(&byte, 1);
    EXPECT_EQ(f.port.state.load(), Closed);
    // lastError names the send call that failed.
    EXPECT_NE(f.port.lastError().find("send: "), std::string::npos) << f.port.lastError();
}

}  // namespace
}  // namespace torvik
