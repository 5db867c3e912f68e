/*
 * Turns torvik-panel's arguments into PanelOptions with CLI11, and supplies the help and version
 * texts. ParsePanelArguments rejects a bare "--", parses so that each option's last value wins,
 * and rewords CLI11's errors through errorText. PanelOptionsConflict is a separate, later check
 * for options that each parse but cannot be combined, so callers parse first and check conflicts
 * only on success.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <string>

#include "diagnose/build_report.h"
#include "platform/http/http_client.h"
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
        urlWithoutUserInfo(build::kFirmwareDbUrl) +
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

namespace {

// CLI11's errors in this command line's own words.
std::string errorText(const CLI::Error& e, const CLI::App& app) {
    const std::string what = e.what();
    // For an extra argument, the message names the first argument CLI11 left over, or falls back
    // to CLI11's own text when none remains.
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const auto remaining = app.remaining();
        return "unknown argument: " + (remaining.empty() ? what : remaining.front());
    }
    // Both cases below need the "OPTION: " prefix: for example, "--adapter: 1 required TEXT
    // missing" becomes "--adapter needs a value". Without the ": " separator the raw text is
    // returned.
    const size_t colon = what.find(": ");
    // "--adapter: 1 required TEXT missing"
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && colon != std::string::npos)
        return what.substr(0, colon) + " needs a value";
    // "--adapter: bad --adapter value: ..." from the check below
    if (dynamic_cast<const CLI::ValidationError*>(&e) && colon != std::string::npos)
        return what.substr(colon + 2);
    return what;
}

}  // namespace

std::optional<std::string> PanelOptionsConflict(const PanelOptions& options) {
    // The program answers --help and --version and ends before any other option matters.
    if (options.help || options.version)
        return std::nullopt;
    if (options.allowStandInFirmware && !options.tcpAdapter)
        return "--allow-stand-in-firmware works only with --adapter tcp:HOST[:PORT] "
               "(torvik-esc-sim), never with the USB adapter";
    return std::nullopt;
}

std::optional<PanelOptions> ParsePanelArguments(const std::vector<std::string>& args,
                                                std::string& error) {
    PanelOptions options;
    std::string adapter;
    std::string firmwareDb;
    CLI::App app{"", "torvik-panel"};
    // With CLI11's built-in help flag removed, -h/--help is an ordinary flag, so a line with an
    // invalid argument fails instead of printing help.
    app.set_help_flag();  // --help is an option like the others; it answers only a valid line
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("--adapter", adapter)
        ->check(CLI::Validator(
            [](std::string& value) {
                return value == "usb" || parseTcpAdapter(value) ? std::string()
                                                                : "bad --adapter value: " + value;
            },
            ""));
    // Kept so that count() can tell a given --firmware-db, even one with an empty value, from no
    // option at all.
    const CLI::Option* db = app.add_option("--firmware-db", firmwareDb);
    app.add_flag("-h,--help", options.help);
    app.add_flag("--version", options.version);
    app.add_flag("--quit-after-start", options.quitAfterStart);
    app.add_flag("--allow-stand-in-firmware", options.allowStandInFirmware);
    // CLI11 takes "--" as the end of the options; this command line has no other arguments.
    for (const std::string& arg : args)
        if (arg == "--") {
            error = "unknown argument: --";
            return std::nullopt;
        }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::Error& e) {
        error = errorText(e, app);
        return std::nullopt;
    }
    // The validator has already accepted the value, so anything besides "usb" parses as TCP. An
    // absent option and "usb" both leave tcpAdapter unset, which means USB.
    if (!adapter.empty() && adapter != "usb")
        options.tcpAdapter = parseTcpAdapter(adapter);
    if (db->count() > 0)
        options.firmwareDbUrl = firmwareDb;
    return options;
}

}  // namespace torvik
