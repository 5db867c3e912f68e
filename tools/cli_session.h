#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/tcp_adapter.h"
#include "tools/cli.h"
#include "tools/cli_blackbox.h"

namespace torvik::cli {

// One profile of a settings file into a slot of the connected ESC, both 0-based.
struct ProfileCopy {
    unsigned from = 0;
    unsigned to = 0;
};

// What a command that talks to the ESC needs from the command line.
struct DeviceCommand {
    std::string command;
    std::optional<TcpAdapter> tcp;
    int timeoutSeconds = 5;
    std::string file;  // the command's FILE
    bool basic = false;
    bool force = false;
    bool noBackup = false;
    bool resume = false;
    bool yes = false;
    bool byRow = false;  // load-settings: write a file of another layout by row
    std::optional<ProfileCopy> profile;
    BlackBoxOutput blackBox;
};

// Runs a command that needs the ESC: it connects, waits for the identity, then runs the
// session's link jobs (the same the panel runs). Returns the exit status.
int runDeviceCommand(const DeviceCommand& command, const Environment& env);

}  // namespace torvik::cli
