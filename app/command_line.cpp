#include "app/command_line.h"

#include <string>

#include "diagnose/build_report.h"
#include "torvik/build_config.h"

namespace torvik {

const std::string& PanelUsage() {
    static const std::string usage =
        "usage: torvik-panel [--adapter usb|tcp:HOST[:PORT]]\n"
        "  --adapter tcp:HOST[:PORT]  reach the link adapter over TCP at the IPv4 address\n"
        "                             HOST (port " +
        std::to_string(defaultTcpPort()) +
        " unless given), e.g. torvik-esc-sim\n"
        "  --adapter usb              the USB link adapter (the default)\n"
        "  --firmware-db URL          the firmware database (https://) instead of\n"
        "                             " +
        std::string(build::kFirmwareDbUrl) +
        "\n"
        "  --quit-after-start         close the window as soon as it is shown (for tests)\n"
        "  --allow-stand-in-firmware  testing aid: a build without real firmware images may\n"
        "                             write its stand-in images in the automatic update (only\n"
        "                             with --adapter tcp:..., for torvik-esc-sim; never with\n"
        "                             a real ESC)\n"
        "  --version                  print the version and exit\n"
        "  --help                     print this help and exit\n";
    return usage;
}

std::string PanelVersion() {
    return versionReport("torvik-panel");
}

std::optional<std::string> PanelOptionsConflict(const PanelOptions& options) {
    if (options.help || options.version)
        return std::nullopt;
    if (options.allowStandInFirmware && !options.tcpAdapter)
        return "--allow-stand-in-firmware works only with --adapter tcp:HOST[:PORT] "
               "(torvik-esc-sim), never with the USB adapter";
    return std::nullopt;
}

std::optional<PanelOptions> ParsePanelArguments(const std::vector<std::string>& args,
                                                std::string& error) {
    constexpr std::string_view kAdapter = "--adapter";
    constexpr std::string_view kFirmwareDb = "--firmware-db";
    PanelOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--quit-after-start") {
            options.quitAfterStart = true;
            continue;
        }
        if (arg == "--allow-stand-in-firmware") {
            options.allowStandInFirmware = true;
            continue;
        }
        if (arg == kFirmwareDb || arg.starts_with(std::string(kFirmwareDb) + "=")) {
            if (arg == kFirmwareDb && i + 1 >= args.size()) {
                error = "--firmware-db needs a value";
                return std::nullopt;
            }
            options.firmwareDbUrl =
                arg == kFirmwareDb ? args[++i] : std::string(arg.substr(kFirmwareDb.size() + 1));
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
        } else if (auto tcp = parseTcpAdapter(*value)) {
            options.tcpAdapter = std::move(tcp);
        } else {
            error = "bad --adapter value: " + std::string(*value);
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace torvik
