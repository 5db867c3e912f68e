#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/tcp_adapter.h"

namespace torvik {

// What the command line of torvik-panel asks for.
struct PanelOptions {
    // --adapter tcp:HOST[:PORT]: the link adapter is reached over TCP instead of USB.
    std::optional<TcpAdapter> tcpAdapter;
    bool help = false;
    bool version = false;
    // Testing aid: close the main window as soon as it is shown.
    bool quitAfterStart = false;
    // Testing aid: the automatic update may write a build's stand-in images (to the simulator).
    bool allowStandInFirmware = false;
    // --firmware-db URL: the firmware database instead of the built-in address.
    std::optional<std::string> firmwareDbUrl;

    bool operator==(const PanelOptions&) const = default;
};

// Exit status of a command line that cannot be used.
inline constexpr int kUsageExitStatus = 2;

[[nodiscard]] const std::string& PanelUsage();

// "torvik-panel <version>", the answer to --version.
[[nodiscard]] std::string PanelVersion();

// Why options that each parse cannot go together (for --help and --version nothing matters);
// nullopt when they can. The stand-in images are for the simulator, reached over TCP alone.
[[nodiscard]] std::optional<std::string> PanelOptionsConflict(const PanelOptions& options);

// The arguments after the program name, once Qt has taken its own. nullopt with `error` set when
// an argument is not understood.
[[nodiscard]] std::optional<PanelOptions> ParsePanelArguments(const std::vector<std::string>& args,
                                                              std::string& error);

}  // namespace torvik
