/*
 * A poll loop serves one TCP client at a time on the thread that calls run(). listen() opens a
 * nonblocking IPv4 socket and records the bound port. run() then waits on an eventfd that stop()
 * writes to, on the listening socket and, while a client exists, on the client. Each handler
 * callback returns bytes that sendAll writes out whole. A failed send, a closed peer or a stop
 * closes the client through dropClient, which calls onDisconnect each time.
 */
#include "platform/tcp/tcp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace torvik {

namespace {

// How long sendAll waits, after EAGAIN, for the socket to become writable before it gives up on
// the client.
constexpr int kSendWaitMs = 1000;
// Bytes read per recv; a longer burst reaches onReceive over several calls, split wherever the
// stream happens to split.
constexpr size_t kReceiveChunk = 4096;

std::string sysError(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

std::string peerText(const sockaddr_in& addr) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(addr.sin_port));
}

}  // namespace

// The eventfd is created here so that stop() works before and during run(). When it fails, error_
// is set and listen() and run() return false.
TcpServer::TcpServer() : stopFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (stopFd_ < 0)
        error_ = sysError("eventfd");
}

TcpServer::~TcpServer() {
    if (clientFd_ >= 0)
        ::close(clientFd_);
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (stopFd_ >= 0)
        ::close(stopFd_);
}

bool TcpServer::listen(const std::string& address, uint16_t port) {
    if (stopFd_ < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
        error_ = "inet_pton: not an IPv4 address: " + address;
        return false;
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        error_ = sysError("socket");
        return false;
    }
    const int on = 1;
    if (setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0) {
        error_ = sysError("setsockopt SO_REUSEADDR");
        return false;
    }
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0) {
        error_ = sysError("bind");
        return false;
    }
    // The backlog only bounds connections waiting to be accepted; run() accepts each one and
    // closes any beyond the first client.
    if (::listen(listenFd_, 4) < 0) {
        error_ = sysError("listen");
        return false;
    }
    // Reads back the bound address, so that with port 0 port_ holds the port the kernel picked.
    socklen_t len = sizeof addr;
    if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) < 0) {
        error_ = sysError("getsockname");
        return false;
    }
    port_ = ntohs(addr.sin_port);
    return true;
}

void TcpServer::stop() {
    if (stopFd_ < 0)
        return;
    const uint64_t one = 1;
    // Async-signal-safe; a full counter still wakes run().
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
}

bool TcpServer::sendAll(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE.
        const ssize_t n = ::send(clientFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The client socket is nonblocking, so a full send buffer gives EAGAIN. One poll of up to
        // kSendWaitMs decides whether to retry. A zero return, a timeout or any other error ends
        // in failure.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{clientFd_, POLLOUT, 0};
            if (::poll(&p, 1, kSendWaitMs) > 0 && (p.revents & POLLOUT))
                continue;
        }
        error_ = sysError("send");
        return false;
    }
    return true;
}

void TcpServer::dropClient(Handler& handler) {
    ::close(clientFd_);
    // Reset before onDisconnect, so the loop sees no client from here on, whatever the handler
    // does.
    clientFd_ = -1;
    handler.onDisconnect();
}

bool TcpServer::run(Handler& handler) {
    if (listenFd_ < 0 || stopFd_ < 0)
        return false;
    std::vector<uint8_t> chunk(kReceiveChunk);
    for (;;) {
        // The client entry is always filled in but only passed to poll when count is 3, so
        // fds[2].revents is read only while clientFd_ >= 0.
        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {clientFd_, POLLIN, 0}};
        const nfds_t count = clientFd_ >= 0 ? 3 : 2;
        // Without a client, poll waits indefinitely, as it also does for a negative tickMs().
        // Example: with tickMs() 250 and a silent client, onTick runs after each 250 ms with no
        // event.
        const int ready = ::poll(fds, count, clientFd_ >= 0 ? handler.tickMs() : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            error_ = sysError("poll");
            return false;
        }
        if (ready == 0) {
            if (clientFd_ >= 0 && !sendAll(handler.onTick()))
                dropClient(handler);
            continue;
        }
        // A stop wins over client data and new connections from the same round. The read resets
        // the eventfd counter, and the client is dropped before run() returns true.
        if (fds[0].revents != 0) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(stopFd_, &value, sizeof value);
            if (clientFd_ >= 0)
                dropClient(handler);
            return true;
        }
        if (clientFd_ >= 0 && fds[2].revents != 0) {
            // A zero result is an orderly close by the peer. EAGAIN or EINTR keep the client for
            // the next round, and any other error drops it.
            const ssize_t n = ::recv(clientFd_, chunk.data(), chunk.size(), 0);
            if (n > 0) {
                if (!sendAll(handler.onReceive(chunk.data(), static_cast<size_t>(n))))
                    dropClient(handler);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                dropClient(handler);
            }
        }
        if (fds[1].revents != 0) {
            sockaddr_in addr{};
            socklen_t len = sizeof addr;
            const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            // A failed accept is skipped, and the loop polls again.
            if (fd < 0)
                continue;
            // Only one client at a time: a newcomer is accepted just to be closed, and the handler
            // is told its address.
            if (clientFd_ >= 0) {
                ::close(fd);
                handler.onRejected(peerText(addr));
                continue;
            }
            clientFd_ = fd;
            const int on = 1;
            // Small replies then leave at once instead of being held back for batching; a failure
            // to set this is ignored.
            setsockopt(clientFd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            if (!sendAll(handler.onConnect(peerText(addr))))
                dropClient(handler);
        }
    }
}

}  // namespace torvik
