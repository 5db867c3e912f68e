#include "tools/cli_doctor.h"

#include <charconv>
#include <optional>
#include <ostream>

#include "link/tcp_adapter.h"

namespace torvik::cli {

namespace {

constexpr int kUsageStatus = 2;
constexpr uint32_t kDefaultTimeoutSeconds = 5;
constexpr uint32_t kMaxTimeoutSeconds = 3600;

constexpr const char* kDoctorUsage =
    "usage: torvik-cli [--adapter usb|tcp:HOST[:PORT]] [--timeout SECONDS] doctor\n";

bool takesValue(const std::string& option) {
    return option == "--adapter" || option == "--timeout";
}

std::optional<uint32_t> seconds(const std::string& text) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > kMaxTimeoutSeconds)
        return std::nullopt;
    return value;
}

}  // namespace

bool isDoctorCommand(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (takesValue(args[i])) {
            ++i;
            continue;
        }
        if (args[i].rfind("--", 0) != 0)
            return args[i] == "doctor";
    }
    return false;
}

int doctorCommand(const std::vector<std::string>& args, DoctorEnv env, std::ostream& out,
                  std::ostream& err) {
    uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
    bool command = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (takesValue(a) && i + 1 >= args.size()) {
            err << "torvik-cli: " << a << " needs a value\n" << kDoctorUsage;
            return kUsageStatus;
        }
        if (a == "--adapter") {
            const std::string& value = args[++i];
            if (value == "usb") {
                env.tcp.reset();
            } else if (const auto tcp = parseTcpAdapter(value)) {
                env.tcp = TcpTarget{tcp->host, tcp->port};
            } else {
                err << "torvik-cli: --adapter takes usb or tcp:HOST[:PORT] with an IPv4 HOST\n";
                return kUsageStatus;
            }
        } else if (a == "--timeout") {
            const auto value = seconds(args[++i]);
            if (!value) {
                err << "torvik-cli: --timeout takes a number of seconds (1 to "
                    << kMaxTimeoutSeconds << ")\n";
                return kUsageStatus;
            }
            timeoutSeconds = *value;
        } else if (a == "doctor" && !command) {
            command = true;
        } else {
            err << "torvik-cli: doctor takes no argument " << a << "\n" << kDoctorUsage;
            return kUsageStatus;
        }
    }
    if (!command) {
        err << kDoctorUsage;
        return kUsageStatus;
    }
    env.timeoutMs = timeoutSeconds * 1000;
    const std::vector<DoctorLine> lines = runDoctor(env);
    for (const DoctorLine& line : lines)
        out << line.format() << "\n";
    return doctorExitStatus(lines);
}

}  // namespace torvik::cli
