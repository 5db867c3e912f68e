#pragma once

#include <string>
#include <vector>

#include "link/tcp_adapter.h"
#include "sim/fake_hid_adapter.h"
#include "sim/virtual_adapter/esc_relay.h"

namespace torvik::sim {

struct VirtualAdapterOptions {
    TcpAdapter esc;
    FakeHidAdapter::Layout layout = FakeHidAdapter::Layout::Numbered;
    uint32_t paceMs = 0;
    bool denyAccess = false;
    PlugSchedule schedule;
    bool verbose = false;
    std::vector<std::string> command;
};

// Exit statuses of torvik-virtual-adapter's own (otherwise it exits as the command did).
inline constexpr int kExitUsage = 2;
// The machine does not allow the namespaces or FUSE (not root, a container's limits, no FUSE).
inline constexpr int kExitUnavailable = 69;
inline constexpr int kExitSetupFailed = 70;
inline constexpr int kExitCannotRun = 126;
inline constexpr int kExitNotFound = 127;

// Runs the command in private mount and network namespaces where the USB link adapter is plugged
// in, with the ESC at `options.esc` behind it; returns the command's exit status (128 + the signal
// when a signal ended it) or one of the statuses above.
[[nodiscard]] int runVirtualAdapter(const VirtualAdapterOptions& options);

}  // namespace torvik::sim
