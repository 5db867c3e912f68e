#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace torvik {

enum class TcpProbeOutcome {
    NoAnswer,   // no connection (refused, unreachable, timed out, or not an IPv4 address)
    Closed,     // connected, but the adapter closed the connection before the ESC spoke
    Silent,     // connected, but no ESC announced itself within the time-out
    Announced,  // the ESC announced itself (0x13, or 0xA3)
};

struct TcpProbeResult {
    TcpProbeOutcome outcome = TcpProbeOutcome::NoAnswer;
    std::string detail;  // the failing call and its error text
};

// Connects to a Wi-Fi link adapter and listens, sending nothing, until the ESC behind it
// announces itself or `timeoutMs` (on `clock`, connecting included) has passed.
[[nodiscard]] TcpProbeResult probeTcpAdapter(const std::string& address, uint16_t port,
                                             uint32_t timeoutMs, Clock& clock);

}  // namespace torvik
