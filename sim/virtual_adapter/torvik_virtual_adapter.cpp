// torvik-virtual-adapter: the USB link adapter without one. Runs a command in private mount and
// network namespaces where the adapter is plugged in (a hidraw node, its sysfs entries and udev's
// events), with a TCP ESC (torvik-esc-sim, a Wi-Fi adapter) behind it.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "link/tcp_adapter.h"
#include "sim/virtual_adapter/virtual_adapter.h"

namespace {

using namespace torvik;

// The largest delay the three timing options accept, in seconds: one day, which is 86,400,000 ms
// after conversion and so fits the uint32_t that milliseconds() returns.
constexpr double kMaxSeconds = 86400;

// Converts an optional delay in seconds to whole milliseconds, rounding to nearest with halves
// away from zero; an absent option stays absent. For example 1.5 s gives 1500 and 0.0004 s gives
// 0, so a delay that small becomes immediate.
std::optional<uint32_t> milliseconds(const std::optional<double>& seconds) {
    if (!seconds)
        return std::nullopt;
    return static_cast<uint32_t>(std::lround(*seconds * 1000));
}

}  // namespace

// Parses the options, checks the options that need each other, and hands a filled
// VirtualAdapterOptions to runVirtualAdapter, whose status becomes the process's.
int main(int argc, char** argv) {
    CLI::App app{
        "Runs COMMAND where the USB link adapter (10c4:fca7) is plugged in, with a TCP ESC behind "
        "it: a hidraw node served by FUSE, its sysfs entries and udev's arrival and removal "
        "events, in private mount and network namespaces (needs root).",
        "torvik-virtual-adapter"};
    std::string esc;
    std::string layout = "numbered";
    uint32_t paceMs = 0;
    bool denyAccess = false;
    std::optional<double> grantAfter;
    std::optional<double> unplugAfter;
    std::optional<double> replugAfter;
    bool verbose = false;
    std::vector<std::string> command;

    app.add_option("--esc", esc,
                   "the ESC: tcp:HOST[:PORT] (an IPv4 address; port " +
                       std::to_string(defaultTcpPort()) + " unless given)")
        ->required()
        ->check(CLI::Validator(
            [](std::string& value) {
                // CLI11 takes an empty string as success and any other string as the error text,
                // so the value is accepted only when parseTcpAdapter yields one.
                return parseTcpAdapter(value) ? std::string()
                                              : "expected tcp:HOST[:PORT] with an IPv4 address";
            },
            "tcp:HOST[:PORT]"));
    app.add_option("--layout", layout,
                   "report layout: numbered (report IDs) or unnumbered "
                   "(65-byte reports)")
        ->check(CLI::IsMember({"numbered", "unnumbered"}));
    // 0 turns pacing off; CLI::Range allows no more than 1000.
    app.add_option("--pace-ms", paceMs,
                   "one report per frame of this many ms in each direction, as a full-speed "
                   "adapter with 1 (default 0: as fast as the host reads and writes)")
        ->check(CLI::Range(0, 1000));
    app.add_flag("--deny-access", denyAccess, "opening the node fails with EACCES");
    app.add_option("--grant-after", grantAfter,
                   "with --deny-access: access is granted S seconds after the first refused open")
        ->type_name("S")
        ->check(CLI::Range(0.0, kMaxSeconds));
    app.add_option("--unplug-after", unplugAfter,
                   "the adapter is unplugged S seconds after it was first opened")
        ->type_name("S")
        ->check(CLI::Range(0.0, kMaxSeconds));
    app.add_option("--replug-after", replugAfter,
                   "with --unplug-after: plugged in again S seconds after the unplug")
        ->type_name("S")
        ->check(CLI::Range(0.0, kMaxSeconds));
    app.add_flag("--verbose", verbose, "tell every connection to the ESC and count the reports");
    // Positional and required: everything after -- lands here, and the first word is the program
    // to run.
    app.add_option("command", command, "the command to run, after --")->required();
    app.footer(
        "The adapter relays the payload of its reports to and from the ESC; each session the host "
        "starts (its start report) connects to the ESC anew. COMMAND runs in a private network "
        "namespace with only its own loopback; the ESC is reached from the host's.\n"
        "Exit status: COMMAND's (128 + the signal that ended it), 2 on a usage error, 69 when "
        "this machine does not allow the namespaces or FUSE, 70 when the adapter could not be "
        "set up, 126/127 when COMMAND cannot be run.");

    try {
        app.parse(argc, argv);
        // These checks need both options parsed, so they run after parse; CLI::ValidationError
        // derives from CLI::ParseError and goes to the same handler.
        if (grantAfter && !denyAccess)
            throw CLI::ValidationError("--grant-after", "needs --deny-access");
        if (replugAfter && !unplugAfter)
            throw CLI::ValidationError("--replug-after", "needs --unplug-after");
    } catch (const CLI::ParseError& e) {
        // app.exit prints the message and returns 0 for --help, which is kept; every other parse
        // error becomes kExitUsage (2), not CLI11's own code.
        const int status = app.exit(e);
        return status == 0 ? 0 : sim::kExitUsage;
    }

    sim::VirtualAdapterOptions options;
    // The --esc validator already accepted this value, so parseTcpAdapter yields a value here.
    options.esc = *parseTcpAdapter(esc);
    // IsMember limits --layout to the two names, so anything but unnumbered here is numbered, the
    // default.
    options.layout = layout == "unnumbered" ? sim::FakeHidAdapter::Layout::Unnumbered
                                            : sim::FakeHidAdapter::Layout::Numbered;
    options.paceMs = paceMs;
    options.denyAccess = denyAccess;
    // The grant, unplug and replug delays, in that order, each absent unless its option was given.
    options.schedule = {milliseconds(grantAfter), milliseconds(unplugAfter),
                        milliseconds(replugAfter)};
    options.verbose = verbose;
    options.command = command;
    return sim::runVirtualAdapter(options);
}
