#pragma once

#include <cstdint>
#include <string>

namespace torvik {

// A link adapter reached over TCP (a Wi-Fi adapter, or torvik-esc-sim) instead of USB.
struct TcpAdapter {
    std::string host;  // IPv4 address text
    uint16_t port = 0;

    bool operator==(const TcpAdapter&) const = default;
};

}  // namespace torvik
