// torvik-cli doctor: the command's arguments, its printed lines and exit status, over the fake
// USB adapter and a Wi-Fi adapter served on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/esc_service.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/served_on_loopback.h"
#include "tools/cli.h"
#include "tools/cli_doctor.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

Output doctor(const DoctorEnv& env) {
    std::ostringstream out;
    Output o;
    o.status = cli::doctorCommand(env, out);
    o.out = out.str();
    return o;
}

// The doctor through torvik-cli's own command line, with the system's probes and `adapter`.
Output doctorCommandLine(const std::vector<std::string>& args, HidTransport& adapter,
                         Clock& clock) {
    std::ostringstream out, err;
    std::istringstream in;
    const cli::Environment env{adapter, clock, out, err, in, false};
    Output o;
    o.status = cli::run(args, env);
    o.out = out.str();
    o.err = err.str();
    return o;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliDoctor, UsbAdapterCases) {
    const fs::path rules =
        fs::temp_directory_path() / ("torvik-cli-doctor-" + std::to_string(getpid()));
    fs::create_directories(rules);
    std::ofstream(rules / "70-torvik-adapter.rules") << "SUBSYSTEM==\"hidraw\", TAG+=\"uaccess\"\n";
    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, clock);
    DoctorEnv env;
    env.transport = &adapter;
    env.ruleFolders = {rules.string()};
    env.sessionProbe = [] { return SeatSession{SeatAccess::ActiveSeat, {"seat0"}}; };

    const struct {
        const char* name;
        bool plugged;
        HidOpenFailure failure;
        int status;
        std::string line;
    } cases[] = {
        {"nothing plugged in", false, HidOpenFailure::None, 1,
         "PROBLEM  no USB link adapter found"},
        {"node without permission", true, HidOpenFailure::AccessDenied, 1,
         "PROBLEM  /dev/hidraw0: access denied"},
        {"reachable", true, HidOpenFailure::None, 0,
         "OK       /dev/hidraw0 opens for reading and writing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plugged)
            adapter.plug();
        else
            adapter.unplug();
        adapter.setFailOpen(c.failure);
        const Output o = doctor(env);
        EXPECT_EQ(o.status, c.status) << o.out;
        EXPECT_TRUE(has(o.out, c.line)) << o.out;
        EXPECT_TRUE(has(o.out, "OK       udev rule installed: " + rules.string())) << o.out;
    }
    // Denied access: the fix names the reload and the new login.
    adapter.plug();
    adapter.setFailOpen(HidOpenFailure::AccessDenied);
    const std::string denied = doctor(env).out;
    EXPECT_TRUE(has(denied, "Fix: run 'sudo udevadm control --reload-rules'")) << denied;
    EXPECT_TRUE(has(denied, "log out and in again")) << denied;
    fs::remove_all(rules);
}

// The command reached through torvik-cli's own dispatch uses the tool's transport.
TEST(CliDoctor, RunDispatchesToTheDoctor) {
    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, clock);
    adapter.unplug();
    const Output o = doctorCommandLine({"doctor"}, adapter, clock);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(has(o.out, "PROBLEM  no USB link adapter found")) << o.out;
    EXPECT_TRUE(has(o.out, "udev rule")) << o.out;
}

// An ESC behind a Wi-Fi adapter on loopback, through the command line with the adapter before
// or after the command and the system's probe on real sockets: it announces itself as soon as it
// is reached. The doctor's tests cover the adapters that do not reach an ESC.
TEST(CliDoctor, WifiAdapterWithAnnouncingEsc) {
    sim::EscSimulator device;
    sim::EscService service(device);
    test::ServedOnLoopback answering(service);
    ASSERT_TRUE(answering.listening) << answering.server.error();
    const std::string answeringAt = "127.0.0.1:" + std::to_string(answering.server.port());
    ManualClock unused;
    sim::FakeHidAdapter usb(device, unused);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--adapter", "tcp:" + answeringAt, "doctor"},
          std::vector<std::string>{"doctor", "--adapter", "tcp:" + answeringAt}}) {
        SCOPED_TRACE(args.front());
        const Output ok = doctorCommandLine(args, usb, unused);
        EXPECT_EQ(ok.status, 0) << ok.out;
        EXPECT_EQ(ok.out,
                  "OK       " + answeringAt + " answers\nOK       an ESC announced itself\n");
    }
}

TEST(CliDoctor, UsageErrors) {
    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter(device, clock);
    const std::vector<std::vector<std::string>> bad = {
        {"doctor", "extra"},
        {"doctor", "--adapter"},
        {"--adapter", "serial", "doctor"},
        {"--timeout", "0", "doctor"},
        {"--timeout", "x", "doctor"},
        {"doctor", "--force"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        const Output o = doctorCommandLine(args, adapter, clock);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(has(o.err, "torvik-cli doctor --help")) << o.err;
    }
}

}  // namespace
}  // namespace torvik
