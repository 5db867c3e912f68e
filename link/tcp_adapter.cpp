/*
 * Turns adapter text of the form "tcp:HOST[:PORT]" into a TcpAdapter. It accepts only a dotted
 * IPv4 address and a decimal port from 1 to 65535, and uses the build's Wi-Fi port when no port
 * follows the host.
 */
#include "link/tcp_adapter.h"

#include <arpa/inet.h>

#include "torvik/build_config.h"

namespace torvik {

namespace {

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr size_t kMaxPortDigits = 5;
constexpr unsigned long kMaxPort = 65535;

std::optional<uint16_t> parsePort(std::string_view text) {
    // At most five digits keeps value below 100000, so the sum cannot overflow. "70000" and "0"
    // pass the digit test but fail the range test.
    if (text.empty() || text.size() > kMaxPortDigits)
        return std::nullopt;
    unsigned long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > kMaxPort)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

bool isIpv4(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

}  // namespace

uint16_t defaultTcpPort() {
    return build::kWifiPort;
}

std::optional<TcpAdapter> parseTcpAdapter(std::string_view value) {
    if (!value.starts_with(kTcpPrefix))
        return std::nullopt;
    std::string_view rest = value.substr(kTcpPrefix.size());
    TcpAdapter adapter{.host = {}, .port = defaultTcpPort()};
    if (const size_t colon = rest.find(':'); colon != std::string_view::npos) {
        const auto port = parsePort(rest.substr(colon + 1));
        if (!port)
            return std::nullopt;
        adapter.port = *port;
        rest = rest.substr(0, colon);
    }
    adapter.host = std::string(rest);
    if (!isIpv4(adapter.host))
        return std::nullopt;
    return adapter;
}

}  // namespace torvik
