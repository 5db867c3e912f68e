#include "app/command_line.h"

#include <arpa/inet.h>

#include "torvik/build_config.h"

namespace torvik {

namespace {

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr size_t kMaxPortDigits = 5;
constexpr unsigned long kMaxPort = 65535;

std::optional<uint16_t> parsePort(std::string_view text) {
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

std::string_view PanelUsage() {
    return "usage: torvik-panel [--adapter usb|tcp:HOST[:PORT]]\n"
           "  --adapter tcp:HOST[:PORT]  reach the link adapter over TCP at the IPv4 address\n"
           "                             HOST (port 8800 unless given), e.g. torvik-esc-sim\n"
           "  --adapter usb              the USB link adapter (the default)\n";
}

std::optional<TcpAdapter> ParseTcpAdapter(std::string_view value) {
    if (!value.starts_with(kTcpPrefix))
        return std::nullopt;
    std::string_view rest = value.substr(kTcpPrefix.size());
    TcpAdapter adapter{.host = {}, .port = build::kWifiPort};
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

std::optional<PanelOptions> ParsePanelArguments(const std::vector<std::string>& args,
                                                std::string& error) {
    constexpr std::string_view kAdapter = "--adapter";
    PanelOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        std::optional<std::string_view> value;
        if (arg == kAdapter) {
            if (i + 1 >= args.size()) {
                error = "--adapter needs a value";
                return std::nullopt;
            }
            value = args[++i];
        } else if (arg.starts_with(kAdapter) && arg.size() > kAdapter.size() &&
                   arg[kAdapter.size()] == '=') {
            value = arg.substr(kAdapter.size() + 1);
        } else {
            error = "unknown argument: " + std::string(arg);
            return std::nullopt;
        }
        if (*value == "usb") {
            options.tcpAdapter.reset();
        } else if (auto tcp = ParseTcpAdapter(*value)) {
            options.tcpAdapter = std::move(tcp);
        } else {
            error = "bad --adapter value: " + std::string(*value);
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace torvik
