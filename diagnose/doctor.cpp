/*
 * Diagnoses why the panel cannot reach an ESC and returns check lines, each OK or a problem with a
 * fix. runDoctor takes one of two paths. With a TCP target it only probes that address. Otherwise
 * it lists HID interfaces whose path carries the adapter's vendor and product IDs, tries to open
 * each one, and then checks the udev rule and the seat session. DoctorEnv carries the transport,
 * rule folders and probe functions; systemDoctorEnv fills in the system ones. doctorExitStatus
 * turns the lines into 0 or 1.
 */
#include "diagnose/doctor.h"

#include <algorithm>
#include <cctype>

#include "diagnose/access_notice.h"
#include "platform/clock.h"
#include "platform/hid/hid_hidraw.h"

namespace torvik {

namespace {

// Lowercase hex, matched against lowercased paths and also quoted in the "not found" message.
constexpr const char* kAdapterVendor = "10c4";
constexpr const char* kAdapterProduct = "fca7";

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The adapter's interfaces carry its IDs in their sysfs path (the HID device name).
bool isAdapterPath(const std::string& path) {
    // Case-insensitive, and both IDs may appear anywhere, so a sysfs path such as
    // ".../0003:10C4:FCA7.0001/hidraw/hidraw2" matches.
    const std::string lower = lowerCase(path);
    return lower.find(kAdapterVendor) != std::string::npos &&
           lower.find(kAdapterProduct) != std::string::npos;
}

// hidraw nodes are named after the sysfs device: .../hidraw/hidrawN is /dev/hidrawN.
std::string nodeOf(const std::string& path) {
    // ".../hidraw/hidraw2" gives "/dev/hidraw2"; a path without a slash is appended whole.
    const size_t slash = path.find_last_of('/');
    return "/dev/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

// OK lines have an empty fix, which format() never prints.
DoctorLine ok(DoctorCheck check, std::string text) {
    return DoctorLine{check, true, std::move(text), {}};
}

DoctorLine problem(DoctorCheck check, std::string text, std::string fix) {
    return DoctorLine{check, false, std::move(text), std::move(fix)};
}

// Actually opening the node is the check; on failure the error text and failure kind choose the
// wording, and only AccessDenied takes its fix from the udev rule status.
DoctorLine nodeLine(HidTransport& transport, const std::string& path, const UdevRuleStatus& rule) {
    const std::string node = nodeOf(path);
    if (transport.open(path))
        return ok(DoctorCheck::Node, node + " opens for reading and writing");
    const std::string error = transport.lastError();
    const std::string why = error.empty() ? std::string() : " (" + error + ")";
    switch (transport.lastOpenFailure()) {
        case HidOpenFailure::AccessDenied:
            return problem(DoctorCheck::Node, node + ": access denied" + why,
                           accessDeniedFix(rule));
        case HidOpenFailure::Busy:
            return problem(DoctorCheck::Node, node + ": busy" + why,
                           "close the other program that holds the adapter, then try again");
        case HidOpenFailure::NotFound:
        // Both mean the node vanished during the open, so they share one message.
        case HidOpenFailure::Gone:
            return problem(DoctorCheck::Node, node + ": went away while being opened" + why,
                           "plug the adapter in again (firmly, without a passive hub) and rerun");
        default:
            return problem(DoctorCheck::Node, node + ": cannot be opened" + why,
                           "unplug the adapter, plug it in again and rerun");
    }
}

// Installed is OK; Masked names the file to remove; Missing leaves the switch and reports every
// folder that was searched.
DoctorLine ruleLine(const UdevRuleStatus& rule) {
    const std::string reload =
        std::string("'") + kReloadRulesCommand + "' and '" + kTriggerRulesCommand + "'";
    switch (rule.state) {
        case UdevRuleState::Installed:
            return ok(DoctorCheck::UdevRule, std::string("udev rule installed: ") + rule.path);
        case UdevRuleState::Masked:
            return problem(DoctorCheck::UdevRule,
                           "udev rule hidden by " + rule.path + " (empty or a link to /dev/null)",
                           "remove " + rule.path + ", then run " + reload);
        case UdevRuleState::Missing:
            break;
    }
    std::string folders;
    for (const auto& folder : rule.searched)
        folders += (folders.empty() ? "" : ", ") + folder;
    return problem(DoctorCheck::UdevRule,
                   std::string("udev rule ") + kUdevRuleFileName + " not installed (looked in " +
                       folders + ")",
                   std::string("copy it into /etc/udev/rules.d, then run ") + reload);
}

// Seat names are joined with spaces; Root is OK whatever the seats, and NoSeat leaves the switch
// for the final problem line.
DoctorLine sessionLine(const SeatSession& session) {
    std::string seats;
    for (const auto& seat : session.seats)
        seats += (seats.empty() ? "" : " ") + seat;
    switch (session.access) {
        case SeatAccess::Root:
            return ok(DoctorCheck::Session, "running as root: no seat session needed");
        case SeatAccess::ActiveSeat:
            return ok(DoctorCheck::Session,
                      "active session at seat " + seats + " (uaccess applies)");
        case SeatAccess::InactiveSeat:
            return problem(DoctorCheck::Session,
                           "your session at seat " + seats + " is not the active one",
                           "switch to your session (uaccess gives access to the active one only)");
        case SeatAccess::NoLogind:
            return problem(DoctorCheck::Session,
                           "systemd-logind is not running, so uaccess gives nobody access",
                           "start systemd-logind, or give the node to a group with a udev rule "
                           "of your own");
        case SeatAccess::NoSeat:
            break;
    }
    return problem(DoctorCheck::Session, "no session of yours at a local seat (uaccess needs one)",
                   "log in at the computer itself (desktop or text console), not remotely; "
                   "after installing the rule, log out and in again");
}

// Called only when env.tcp is set. A missing probe counts as NoAnswer with the detail "no probe".
// The seconds round up: a timeout of 2500 ms gives (2500 + 999) / 1000 = 3, shown as "3 s".
void tcpLines(const DoctorEnv& env, std::vector<DoctorLine>& lines) {
    const TcpTarget& target = *env.tcp;
    const std::string where = target.address + ":" + std::to_string(target.port);
    const TcpProbeResult result = env.tcpProbe
                                      ? env.tcpProbe(target, env.timeoutMs)
                                      : TcpProbeResult{TcpProbeOutcome::NoAnswer, "no probe"};
    const std::string why = result.detail.empty() ? std::string() : " (" + result.detail + ")";
    const std::string seconds = std::to_string((env.timeoutMs + 999) / 1000) + " s";
    // No answer yields one line and skips the ESC check; any other outcome first records that the
    // address answers.
    if (result.outcome == TcpProbeOutcome::NoAnswer) {
        lines.push_back(problem(DoctorCheck::TcpAddress, where + " does not answer" + why,
                                "join the adapter's Wi-Fi network and check the address and "
                                "port; the adapter must be powered"));
        return;
    }
    lines.push_back(ok(DoctorCheck::TcpAddress, where + " answers"));
    switch (result.outcome) {
        case TcpProbeOutcome::Announced:
            lines.push_back(ok(DoctorCheck::TcpEsc, "an ESC announced itself"));
            break;
        case TcpProbeOutcome::Closed:
            lines.push_back(problem(DoctorCheck::TcpEsc, "the adapter closed the connection" + why,
                                    "close any other program connected to the adapter (it "
                                    "serves one at a time), then try again"));
            break;
        // Any outcome other than Announced and Closed means the connection held but no ESC
        // announced itself in time.
        default:
            lines.push_back(problem(DoctorCheck::TcpEsc,
                                    "no ESC announced itself within " + seconds,
                                    "connect the ESC to the adapter and switch it on (or "
                                    "switch it off and on again), then try again"));
            break;
    }
}

}  // namespace

// "OK" plus seven spaces and "PROBLEM" plus two are both nine characters, so the texts line up.
std::string DoctorLine::format() const {
    if (ok)
        return "OK       " + text;
    return "PROBLEM  " + text + ". Fix: " + fix;
}

// The system environment: the shared hidraw transport, the default rule folders, the real seat
// probe and a TCP probe timed by the steady clock.
DoctorEnv systemDoctorEnv() {
    DoctorEnv env;
    env.transport = &HidrawTransport::instance();
    env.ruleFolders = defaultUdevRuleFolders();
    env.sessionProbe = probeSeatSession;
    env.tcpProbe = [](const TcpTarget& target, uint32_t timeoutMs) {
        return probeTcpAdapter(target.address, target.port, timeoutMs, SteadyClock::instance());
    };
    return env;
}

std::vector<DoctorLine> runDoctor(const DoctorEnv& env) {
    std::vector<DoctorLine> lines;
    // A TCP target replaces the USB checks entirely; no adapter, rule or session lines are
    // produced.
    if (env.tcp) {
        tcpLines(env, lines);
        return lines;
    }

    std::vector<std::string> adapters;
    std::string listError;
    // The transport's last error is kept only when no interface matched, to explain the empty
    // result.
    if (env.transport) {
        for (const auto& path : env.transport->presentInterfaces()) {
            if (isAdapterPath(path))
                adapters.push_back(path);
        }
        if (adapters.empty())
            listError = env.transport->lastError();
    } else {
        listError = "no HID layer";
    }
    // With no adapter the rule and session checks still run, so their problems show up too.
    if (adapters.empty()) {
        lines.push_back(problem(DoctorCheck::Adapter,
                                std::string("no USB link adapter found (vendor ") + kAdapterVendor +
                                    ", product " + kAdapterProduct + ")" +
                                    (listError.empty() ? "" : " (" + listError + ")"),
                                "plug the adapter in; 'lsusb -d 10c4:fca7' should list it"));
    }
    for (const auto& path : adapters) {
        lines.push_back(ok(DoctorCheck::Adapter,
                           "USB link adapter found: " + path + " (node " + nodeOf(path) + ")"));
    }

    // Looked up once and passed to every node line, so the access-denied fixes agree with the rule
    // line.
    const UdevRuleStatus rule = findUdevRule(env.ruleFolders);
    // The transport is dereferenced only when adapters is non-empty, which requires it to be set.
    for (const auto& path : adapters)
        lines.push_back(nodeLine(*env.transport, path, rule));
    lines.push_back(ruleLine(rule));
    if (env.sessionProbe)
        lines.push_back(sessionLine(env.sessionProbe()));
    return lines;
}

// 0 only when some node opened or an ESC announced itself. Rule or session problems alone do not
// fail it: running as root with the rule missing and the node opening still gives 0.
int doctorExitStatus(const std::vector<DoctorLine>& lines) {
    const bool reachable = std::any_of(lines.begin(), lines.end(), [](const DoctorLine& line) {
        return line.ok && (line.check == DoctorCheck::Node || line.check == DoctorCheck::TcpEsc);
    });
    return reachable ? 0 : 1;
}

}  // namespace torvik
