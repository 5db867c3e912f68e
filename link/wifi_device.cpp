/*
 * Implements the Wi-Fi port as a non-blocking IPv4 TCP client over POSIX sockets. open() creates
 * the socket, starts the connect, waits in poll() for at most kConnectWaitMs and then checks
 * SO_ERROR; only after that does it size ioBuf, set state Open and copy the socket into handle.
 * write() and read() each make one send or receive per call, and a failure of either sets state
 * Closed. Every failure stores the call's name and errno text through fail(), and closeSocket() is
 * where the descriptor is released.
 */
#include "link/wifi_device.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "torvik/build_config.h"

namespace torvik {

// Construction never fails: an unusable build address only leaves a message in lastError_, and
// peer keeps its value-initialized address.
WiFiDevice::WiFiDevice() {
    manualOpen = true;
    keepAliveEnabled = false;
    peer.sin_family = AF_INET;
    // sockaddr_in wants the port in network byte order, hence htons here and ntohs in peerText().
    peer.sin_port = htons(build::kWifiPort);
    if (inet_pton(AF_INET, build::kWifiAddress, &peer.sin_addr) != 1)
        lastError_ = std::string("inet_pton: not an IPv4 address: ") + build::kWifiAddress;
}

WiFiDevice::~WiFiDevice() {
    closeSocket();
}

bool WiFiDevice::setPeer(const std::string& address, uint16_t port) {
    // The address is parsed into a local first, so a rejected address leaves peer exactly as it
    // was.
    in_addr addr{};
    if (inet_pton(AF_INET, address.c_str(), &addr) != 1) {
        lastError_ = "inet_pton: not an IPv4 address: " + address;
        return false;
    }
    peer.sin_addr = addr;
    peer.sin_port = htons(port);
    return true;
}

std::string WiFiDevice::peerText() const {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
}

void WiFiDevice::fail(const std::string& call) {
    // strerror(errno) must be read before anything else runs, which is why each failing path calls
    // fail() before closeSocket().
    lastError_ = call + ": " + std::strerror(errno);
}

void WiFiDevice::closeSocket() {
    if (socket >= 0)
        ::close(socket);
    // Resetting to -1 makes a second call a no-op, so the destructor after an explicit close()
    // does not close the descriptor twice.
    socket = -1;
    handle = kNoHandle;
}

bool WiFiDevice::open() {
    if (state.load() == Open)
        return true;
    if (hasHandle())
        close();

    // Non-blocking makes connect() return EINPROGRESS at once instead of blocking, so poll() below
    // can bound the wait; CLOEXEC keeps the descriptor out of child processes.
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socket < 0) {
        fail("socket");
        return false;
    }
    // The protocol is byte by byte, question and answer: never hold a byte back.
    const int on = 1;
    (void)setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    timeout = kConnectWaitMs;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0 &&
        errno != EINPROGRESS) {
        fail("connect " + peerText());
        closeSocket();
        return false;
    }
    pollfd p{socket, POLLIN | POLLOUT, 0};
    do {
        // A retry after EINTR starts over with the full timeout.
        lastSelect = ::poll(&p, 1, static_cast<int>(timeout));
    } while (lastSelect < 0 && errno == EINTR);
    if (lastSelect <= 0) {
        // poll() leaves errno alone on a timeout, so ETIMEDOUT is set to give fail() a meaningful
        // text.
        if (lastSelect == 0)
            errno = ETIMEDOUT;
        fail("poll (connect " + peerText() + ")");
        closeSocket();
        return false;
    }
    // Ready does not mean connected: a refused or unreachable peer makes the socket ready too.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) < 0) {
        fail("getsockopt SO_ERROR");
        closeSocket();
        return false;
    }
    if (error != 0) {
        errno = error;
        fail("connect " + peerText());
        closeSocket();
        return false;
    }

    ioBufSize = kSendBufferSize;
    // write() uses this buffer's size as its cap, so it must be filled before the port counts as
    // open.
    ioBuf.assign(ioBufSize, 0);
    state = Open;
    handle = socket;
    return true;
}

bool WiFiDevice::close() {
    closeSocket();
    return true;
}

int WiFiDevice::write(const uint8_t* bytes, int count) {
    if (!hasHandle() || socket < 0 || !bytes || count <= 0 || ioBuf.empty())
        return 0;
    // Longer writes are cut: count 2000 sends at most 1280 bytes, and the return value is what
    // send() took, which can be less, so the caller must resend the rest.
    const size_t n = std::min<size_t>(static_cast<size_t>(count), ioBuf.size());
    std::memcpy(ioBuf.data(), bytes, n);
    ssize_t sent = 0;
    do {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a
        // SIGPIPE that would end the process.
        sent = ::send(socket, ioBuf.data(), n, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent <= 0) {
        // A send that would block is a failure too: the adapter stopped taking bytes.
        if (sent < 0)
            fail("send");
        if (sent == 0)
            lastError_ = "send: nothing sent";
        state = Closed;
        return 0;
    }
    return static_cast<int>(sent);
}

int WiFiDevice::read(uint8_t* buffer) {
    if (!hasHandle() || socket < 0 || !buffer)
        return 0;
    timeout = readWaitLimit.load();
    pollfd p{socket, POLLIN, 0};
    // The wait is capped at one second: a readWaitLimit of 5000 still returns after 1000 ms with
    // 0.
    lastSelect = ::poll(&p, 1, static_cast<int>(std::min<uint32_t>(timeout, 1000)));
    if (lastSelect <= 0)
        return 0;  // nothing yet (or interrupted)
    ssize_t got = 0;
    do {
        // read() takes no length, so buffer must hold at least the smaller of kSendBufferSize and
        // kReadBufferSize bytes.
        got = ::recv(socket, buffer, std::min<size_t>(kSendBufferSize, kReadBufferSize), 0);
    } while (got < 0 && errno == EINTR);
    // Readiness can be spurious on a non-blocking socket; that case is treated as no data, not as
    // a failure.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (got <= 0) {
        if (got < 0)
            fail("recv");
        if (got == 0)
            lastError_ = "recv: the adapter closed the connection";
        state = Closed;
        return 0;
    }
    return static_cast<int>(got);
}

}  // namespace torvik
