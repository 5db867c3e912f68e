#pragma once

// A TCP handler served on 127.0.0.1 at a free port by a thread of its own, for as long as the
// object lives; and a Wi-Fi adapter that accepts connections but never says anything.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp/tcp_server.h"

namespace torvik::test {

struct ServedOnLoopback {
    explicit ServedOnLoopback(TcpServer::Handler& handler) {
        listening = server.listen("127.0.0.1", 0);
        serving = std::thread([this, &handler] { server.run(handler); });
    }
    ~ServedOnLoopback() {
        server.stop();
        serving.join();
    }
    TcpServer server;
    bool listening = false;
    std::thread serving;
};

struct SilentAdapter final : TcpServer::Handler {
    std::vector<uint8_t> onConnect(const std::string&) override { return {}; }
    std::vector<uint8_t> onReceive(const uint8_t*, size_t) override { return {}; }
};

}  // namespace torvik::test
