// The one-client TCP server that torvik-esc-sim is built on, on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/tcp/tcp_server.h"

namespace torvik {
namespace {

using Bytes = std::vector<uint8_t>;

// Greets every client with "hi", answers each chunk with its bytes plus one, and sends "t" once
// on the first tick.
class Echo final : public TcpServer::Handler {
  public:
    Bytes onConnect(const std::string&) override {
        ++connects;
        return {'h', 'i'};
    }
    Bytes onReceive(const uint8_t* data, size_t size) override {
        Bytes out(data, data + size);
        for (auto& b : out)
            ++b;
        return out;
    }
    [[nodiscard]] int tickMs() const override { return ticked ? -1 : 1; }
    Bytes onTick() override {
        ticked = true;
        return {'t'};
    }
    void onDisconnect() override { ++disconnects; }
    void onRejected(const std::string&) override { ++rejected; }

    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> rejected{0};
    std::atomic<bool> ticked{false};
};

int connectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

Bytes receive(int fd, size_t count) {
    Bytes bytes(count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd, bytes.data() + got, count - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

TEST(TcpServer, ServesOneClientAtATimeAndStops) {
    Echo echo;
    TcpServer server;
    ASSERT_TRUE(server.listen("127.0.0.1", 0)) << server.error();
    ASSERT_NE(server.port(), 0);
    std::thread serving([&] { EXPECT_TRUE(server.run(echo)); });

    const int first = connectTo(server.port());
    ASSERT_GE(first, 0);
    EXPECT_EQ(receive(first, 3), (Bytes{'h', 'i', 't'}));
    ASSERT_EQ(::send(first, "ab", 2, 0), 2);
    EXPECT_EQ(receive(first, 2), (Bytes{'b', 'c'}));

    // A second client is closed at once; the first goes on.
    const int second = connectTo(server.port());
    ASSERT_GE(second, 0);
    EXPECT_EQ(receive(second, 1), Bytes{});
    ::close(second);
    ASSERT_EQ(::send(first, "x", 1, 0), 1);
    EXPECT_EQ(receive(first, 1), Bytes{'y'});

    // When the first leaves, the next one is served.
    ::close(first);
    for (int i = 0; i < 100000 && echo.disconnects.load() == 0; ++i)
        std::this_thread::yield();
    ASSERT_EQ(echo.disconnects.load(), 1);
    const int third = connectTo(server.port());
    ASSERT_GE(third, 0);
    EXPECT_EQ(receive(third, 2), (Bytes{'h', 'i'}));

    server.stop();
    serving.join();
    EXPECT_EQ(receive(third, 1), Bytes{});  // the server let it go
    ::close(third);
    EXPECT_EQ(echo.connects.load(), 2);
    EXPECT_EQ(echo.rejected.load(), 1);
    EXPECT_EQ(echo.disconnects.load(), 2);
}

TEST(TcpServer, ListenErrorsNameTheCall) {
    TcpServer server;
    EXPECT_FALSE(server.listen("localhost", 0));
    EXPECT_NE(server.error().find("inet_pton"), std::string::npos);
    TcpServer first;
    ASSERT_TRUE(first.listen("127.0.0.1", 0));
    TcpServer second;
    EXPECT_FALSE(second.listen("127.0.0.1", first.port()));
    EXPECT_NE(second.error().find("bind: Address already in use"), std::string::npos)
        << second.error();
}

}  // namespace
}  // namespace torvik
