#include "diagnose/tcp_probe.h"

#include <vector>

#include "link/link_base.h"
#include "link/wifi_device.h"

namespace torvik {

namespace {

// Between two looks at the socket the probe sleeps on the clock, so a manual clock runs the
// time-out through at once.
constexpr uint32_t kPollStepMs = 10;

}  // namespace

TcpProbeResult probeTcpAdapter(const std::string& address, uint16_t port, uint32_t timeoutMs,
                               Clock& clock) {
    TcpProbeResult result;
    WiFiDevice device;
    if (!device.setPeer(address, port)) {
        result.detail = device.lastError();
        return result;
    }
    uint32_t start = clock.now();
    if (!device.open()) {
        result.detail = device.lastError();
        return result;
    }
    device.setReadWaitLimit(0);
    std::vector<uint8_t> buffer(PortBase::kReadBufferSize);
    for (;;) {
        const int n = device.read(buffer.data());
        for (int i = 0; i < n; ++i) {
            if (buffer[static_cast<size_t>(i)] == proto::Announce ||
                buffer[static_cast<size_t>(i)] == proto::Next) {
                result.outcome = TcpProbeOutcome::Announced;
                return result;
            }
        }
        if (device.closed()) {
            result.outcome = TcpProbeOutcome::Closed;
            result.detail = device.lastError();
            return result;
        }
        const auto elapsed = ticksSince(start, clock.now());
        if (!elapsed) {
            start = clock.now();  // the tick count wrapped: measure again
        } else if (*elapsed >= timeoutMs) {
            result.outcome = TcpProbeOutcome::Silent;
            return result;
        }
        if (n == 0)
            clock.sleep(kPollStepMs);
    }
}

}  // namespace torvik
