#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnose/seat_session.h"
#include "diagnose/tcp_probe.h"
#include "diagnose/udev_rule.h"
#include "platform/hid_transport.h"

namespace torvik {

struct TcpTarget {
    std::string address;  // IPv4
    uint16_t port = 0;
};

// Everything the doctor looks at, injectable for tests.
struct DoctorEnv {
    // The USB checks: adapters present, and whether each node opens.
    HidTransport* transport = nullptr;
    std::vector<std::string> ruleFolders;
    std::function<SeatSession()> sessionProbe;
    // When set, only the Wi-Fi adapter at this address is checked.
    std::optional<TcpTarget> tcp;
    std::function<TcpProbeResult(const TcpTarget&, uint32_t timeoutMs)> tcpProbe;
    uint32_t timeoutMs = 5000;
};

// The system's HID layer, udev's rule folders, logind, real sockets on the steady clock.
[[nodiscard]] DoctorEnv systemDoctorEnv();

enum class DoctorCheck { Adapter, Node, UdevRule, Session, TcpAddress, TcpEsc };

struct DoctorLine {
    DoctorCheck check = DoctorCheck::Adapter;
    bool ok = false;
    std::string text;
    std::string fix;  // empty when ok

    // "OK       text" or "PROBLEM  text. Fix: fix"
    [[nodiscard]] std::string format() const;
};

[[nodiscard]] std::vector<DoctorLine> runDoctor(const DoctorEnv& env);

// 0 when a device can be reached (an adapter node opens, or the ESC behind the Wi-Fi adapter
// announced itself), 1 otherwise.
[[nodiscard]] int doctorExitStatus(const std::vector<DoctorLine>& lines);

}  // namespace torvik
