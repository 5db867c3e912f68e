// The doctor's checks on injected environments: USB adapters through the fake transport, the
// seat session from logind records, and Wi-Fi adapters on loopback that do not reach an ESC.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "diagnose/doctor.h"
#include "platform/tcp/tcp_server.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/served_on_loopback.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using sim::FakeHidAdapter;

// Runs runDoctor on a FakeHidAdapter and a private rule folder that exists for the fixture's
// lifetime. It starts with no rule file, so the UdevRule check fails until installRule is called.
struct UsbDoctor {
    UsbDoctor() : adapter(device, clock) {
        rules = fs::temp_directory_path() / ("torvik-doctor-" + std::to_string(getpid()));
        fs::create_directories(rules);
        env.transport = &adapter;
        env.ruleFolders = {rules.string()};
        // The probe reads session when the doctor runs, not when the fixture is built, so a test
        // can assign d.session before run.
        env.sessionProbe = [this] { return session; };
    }
    ~UsbDoctor() { fs::remove_all(rules); }
    void installRule() const {
        std::ofstream(rules / kUdevRuleFileName) << "SUBSYSTEM==\"hidraw\", TAG+=\"uaccess\"\n";
    }
    // Returns the first line for the check, or nullptr when the doctor produced none. The pointer
    // points into lines, so the next run() invalidates it.
    const DoctorLine* line(DoctorCheck check) const {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const DoctorLine& l) { return l.check == check; });
        return it == lines.end() ? nullptr : &*it;
    }
    std::string printed() const {
        std::string text;
        for (const auto& l : lines)
            text += l.format() + "\n";
        return text;
    }
    // Each run replaces the lines from any earlier run.
    void run() { lines = runDoctor(env); }

    ManualClock clock{1000};
    sim::EscSimulator device;
    FakeHidAdapter adapter;
    fs::path rules;
    // The default is an active seat, so the Session check passes unless a test sets another
    // session.
    SeatSession session{SeatAccess::ActiveSeat, {"seat0"}};
    DoctorEnv env;
    std::vector<DoctorLine> lines;
};

TEST(Doctor, NothingPluggedIn) {
    UsbDoctor d;
    d.adapter.unplug();
    d.installRule();
    d.run();
    SCOPED_TRACE(d.printed());
    const DoctorLine* adapter = d.line(DoctorCheck::Adapter);
    ASSERT_TRUE(adapter);
    EXPECT_FALSE(adapter->ok);
    EXPECT_NE(adapter->format().find("PROBLEM  no USB link adapter found"), std::string::npos);
    EXPECT_NE(adapter->fix.find("plug the adapter in"), std::string::npos);
    // With no adapter there is no node to open, so no Node line is produced at all.
    EXPECT_FALSE(d.line(DoctorCheck::Node));
    // The set-up checks still run, so the user can prepare before plugging in.
    ASSERT_TRUE(d.line(DoctorCheck::UdevRule));
    EXPECT_TRUE(d.line(DoctorCheck::UdevRule)->ok);
    // A single failing check is enough to make the exit status 1.
    EXPECT_EQ(doctorExitStatus(d.lines), 1);
}

TEST(Doctor, NodeWithoutPermission) {
    UsbDoctor d;
    d.adapter.setFailOpen(HidOpenFailure::AccessDenied);
    d.run();
    SCOPED_TRACE(d.printed());
    ASSERT_TRUE(d.line(DoctorCheck::Adapter));
    // Finding the adapter succeeds even though opening it is denied. The failure is reported only
    // on the Node line, which names the system's own "Permission denied" text.
    EXPECT_TRUE(d.line(DoctorCheck::Adapter)->ok);
    EXPECT_NE(d.line(DoctorCheck::Adapter)->text.find("/dev/hidraw0"), std::string::npos);
    const DoctorLine* node = d.line(DoctorCheck::Node);
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->ok);
    EXPECT_NE(node->format().find("PROBLEM  /dev/hidraw0: access denied"), std::string::npos);
    EXPECT_NE(node->text.find("Permission denied"), std::string::npos);
    // No rule installed: the fix installs it and reloads.
    EXPECT_NE(node->fix.find("install 70-torvik-adapter.rules"), std::string::npos);
    EXPECT_NE(node->fix.find("sudo udevadm trigger --subsystem-match=hidraw"), std::string::npos);
    ASSERT_TRUE(d.line(DoctorCheck::UdevRule));
    EXPECT_FALSE(d.line(DoctorCheck::UdevRule)->ok);
    EXPECT_EQ(doctorExitStatus(d.lines), 1);

    // With the rule in place the fix is the reload, then a new login.
    d.installRule();
    // The same fixture runs again with the rule installed. The node is still denied, but the fix
    // now suggests the reload and a new login instead of installing the rule.
    d.run();
    EXPECT_TRUE(d.line(DoctorCheck::UdevRule)->ok);
    EXPECT_NE(d.line(DoctorCheck::Node)->fix.find("sudo udevadm control --reload-rules"),
              std::string::npos);
    EXPECT_NE(d.line(DoctorCheck::Node)->fix.find("log out"), std::string::npos);
}

TEST(Doctor, ReachableAdapter) {
    UsbDoctor d;
    d.installRule();
    d.run();
    SCOPED_TRACE(d.printed());
    // With the rule installed, the default session and an openable node, every line is OK and the
    // exit status is 0.
    for (const auto& l : d.lines)
        EXPECT_TRUE(l.ok) << l.format();
    ASSERT_TRUE(d.line(DoctorCheck::Node));
    EXPECT_EQ(d.line(DoctorCheck::Node)->format(),
              "OK       /dev/hidraw0 opens for reading and writing");
    EXPECT_EQ(doctorExitStatus(d.lines), 0);

    // A busy node is a problem of its own, with its own fix.
    d.adapter.setFailOpen(HidOpenFailure::Busy);
    // Busy gets a fix different from access denied, and it alone still makes the status 1.
    d.run();
    EXPECT_NE(d.line(DoctorCheck::Node)->text.find("busy"), std::string::npos);
    EXPECT_NE(d.line(DoctorCheck::Node)->fix.find("close the other program"), std::string::npos);
    EXPECT_EQ(doctorExitStatus(d.lines), 1);
}

TEST(Doctor, SeatSession) {
    const std::string activeRecord =
        "# This is private data. Do not parse.\nNAME=ann\nSTATE=active\nSESSIONS=2 7\n"
        "SEATS=seat0\nACTIVE_SESSIONS=2\nONLINE_SESSIONS=2 7\nACTIVE_SEATS=seat0\n"
        "ONLINE_SEATS=seat0\n";
    const std::string backgroundRecord =
        "NAME=ann\nSTATE=online\nONLINE_SEATS=\"seat0 seat1\"\nACTIVE_SEATS=\n";
    const std::string remoteRecord = "NAME=ann\nSTATE=active\nSESSIONS=9\nACTIVE_SESSIONS=9\n";
    // uid 0 gives Root without logind or a record. For other uids, missing logind gives NoLogind
    // even when a record exists. A record without seats, or no record, gives NoSeat. A record with
    // an empty ACTIVE_SEATS gives InactiveSeat, with the seats taken from the quoted ONLINE_SEATS
    // list.
    const struct {
        uid_t uid;
        bool logind;
        std::optional<std::string> record;
        SeatAccess access;
        std::vector<std::string> seats;
        bool ok;
    } cases[] = {
        {0, false, std::nullopt, SeatAccess::Root, {}, true},
        {1000, true, activeRecord, SeatAccess::ActiveSeat, {"seat0"}, true},
        {1000, true, backgroundRecord, SeatAccess::InactiveSeat, {"seat0", "seat1"}, false},
        {1000, true, remoteRecord, SeatAccess::NoSeat, {}, false},
        {1000, true, std::nullopt, SeatAccess::NoSeat, {}, false},
        {1000, false, activeRecord, SeatAccess::NoLogind, {}, false},
    };
    for (const auto& c : cases) {
        const SeatSession session = seatSessionFrom(c.uid, c.logind, c.record);
        EXPECT_EQ(session.access, c.access) << c.record.value_or("(none)");
        EXPECT_EQ(session.seats, c.seats);

        UsbDoctor d;
        d.session = session;
        d.run();
        const DoctorLine* line = d.line(DoctorCheck::Session);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->ok, c.ok) << line->format();
        // A fix is given exactly when the check fails.
        EXPECT_EQ(line->fix.empty(), c.ok);
    }
}

// The Wi-Fi adapter: a server that accepts but stays silent, and an address where nothing
// listens, do not reach a device (torvik-cli's tests reach an announcing ESC through the command).
std::vector<DoctorLine> tcpDoctor(uint16_t port, Clock& clock) {
    DoctorEnv env;
    env.tcp = TcpTarget{"127.0.0.1", port};
    env.timeoutMs = 3000;
    // The probe captures the caller's clock by reference, and it is used only inside this call, so
    // the clock outlives it.
    env.tcpProbe = [&clock](const TcpTarget& target, uint32_t timeoutMs) {
        return probeTcpAdapter(target.address, target.port, timeoutMs, clock);
    };
    return runDoctor(env);
}

TEST(Doctor, TcpAdapterWithoutEsc) {
    test::SilentAdapter silent;
    test::ServedOnLoopback served(silent);
    ASSERT_TRUE(served.listening) << served.server.error();
    ManualClock clock;
    const uint32_t before = clock.now();
    const auto lines = tcpDoctor(served.server.port(), clock);
    // Reaching the address gives an OK TcpAddress line; the silent server then makes a second line
    // for the ESC fail.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ok);
    EXPECT_EQ(lines[1].check, DoctorCheck::TcpEsc);
    EXPECT_NE(lines[1].format().find("PROBLEM  no ESC announced itself within 3 s"),
              std::string::npos)
        << lines[1].format();
    // The wait is measured on the injected ManualClock, which must have moved by at least the full
    // 3000 ms timeout.
    EXPECT_GE(clock.now() - before, 3000u);
    EXPECT_EQ(doctorExitStatus(lines), 1);
}

TEST(Doctor, TcpAddressThatDoesNotAnswer) {
    // Binding to port 0 gets a free port, and the server closes at the end of the block, so
    // connecting to that port is refused.
    uint16_t port = 0;
    {
        // A port that was just free: nothing listens on it any more.
        TcpServer server;
        ASSERT_TRUE(server.listen("127.0.0.1", 0));
        port = server.port();
    }
    ManualClock clock;
    const auto lines = tcpDoctor(port, clock);
    // When the address does not answer, the doctor stops after that line and produces no TcpEsc
    // line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].check, DoctorCheck::TcpAddress);
    EXPECT_NE(
        lines[0].format().find("PROBLEM  127.0.0.1:" + std::to_string(port) + " does not answer"),
        std::string::npos)
        << lines[0].format();
    EXPECT_NE(lines[0].text.find("refused"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].format().find("Fix: join the adapter's Wi-Fi network"), std::string::npos)
        << lines[0].format();
    EXPECT_EQ(doctorExitStatus(lines), 1);
}

}  // namespace
}  // namespace torvik
