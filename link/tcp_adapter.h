#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvik {

// A link adapter reached over TCP (a Wi-Fi adapter, or torvik-esc-sim) instead of USB.
struct TcpAdapter {
    std::string host;  // IPv4 address text
    uint16_t port = 0;

    bool operator==(const TcpAdapter&) const = default;
};

// The Wi-Fi adapter's TCP port (a build setting); the port of "tcp:HOST" without one.
[[nodiscard]] uint16_t defaultTcpPort();

// "tcp:HOST[:PORT]" with an IPv4 address and a port from 1 to 65535 (defaultTcpPort() when none
// is given); nullopt for anything else.
[[nodiscard]] std::optional<TcpAdapter> parseTcpAdapter(std::string_view value);

}  // namespace torvik
