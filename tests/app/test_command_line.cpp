// The command line of torvik-panel.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "torvik/build_config.h"

namespace torvik::test {
namespace {

using Args = std::vector<std::string>;

// Each case must parse. It checks only the TCP adapter result and that help stays off. A bare host
// takes port 8800, and the "=" form works like the separate value.
TEST(PanelCommandLine, AdapterChoices) {
    struct Case {
        Args args;
        // Empty when the line selects usb or says nothing about the adapter; otherwise the exact
        // host and port the parser must produce.
        std::optional<TcpAdapter> tcp;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--adapter", "usb"}, std::nullopt},
        {{"--adapter", "tcp:127.0.0.1"}, TcpAdapter{"127.0.0.1", 8800}},
        {{"--adapter", "tcp:192.168.4.1:9000"}, TcpAdapter{"192.168.4.1", 9000}},
        {{"--adapter=tcp:10.0.0.2:65535"}, TcpAdapter{"10.0.0.2", 65535}},
        // The last choice counts.
        {{"--adapter", "tcp:127.0.0.1:1", "--adapter", "usb"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = ParsePanelArguments(c.args, error);
        // ASSERT rather than EXPECT because the next lines dereference options. The message prints
        // the argument count and the parser's error so a failing case can be found.
        ASSERT_TRUE(options) << c.args.size() << " " << error;
        // The last argument tells cases apart, but the empty line has none, so back() is only
        // called when args is non-empty.
        EXPECT_EQ(options->tcpAdapter, c.tcp) << (c.args.empty() ? "" : c.args.back());
        EXPECT_FALSE(options->help);
    }
}

// The result is dereferenced unchecked, so all three lines are expected to parse. With no
// --firmware-db the URL is empty. The separate-value form and the "=" form both store the text
// unchanged.
TEST(PanelCommandLine, FirmwareDatabaseAddress) {
    std::string error;
    EXPECT_EQ(ParsePanelArguments({}, error)->firmwareDbUrl, std::nullopt);
    EXPECT_EQ(
        ParsePanelArguments({"--firmware-db", "https://a.example/db.csv"}, error)->firmwareDbUrl,
        "https://a.example/db.csv");
    EXPECT_EQ(ParsePanelArguments({"--firmware-db=https://b.example/x"}, error)->firmwareDbUrl,
              "https://b.example/x");
}

// Each rejected line must give both an empty result and a non-empty error. The cases cover a
// missing value, an unknown or upper-case scheme, a host name instead of dotted IPv4, an octet
// above 255, and an empty port. They also cover ports 0 and 65536, trailing characters and a third
// field, an empty "=" value, an option name with extra letters, an unknown option and a positional
// word.
TEST(PanelCommandLine, RejectsWhatItCannotUse) {
    const Args cases[] = {
        {"--firmware-db"},
        {"--adapter"},
        {"--adapter", "serial"},
        {"--adapter", "tcp:"},
        {"--adapter", "tcp:localhost"},  // an IPv4 address, not a name
        {"--adapter", "tcp:127.0.0.1:"},
        {"--adapter", "tcp:127.0.0.1:0"},
        {"--adapter", "tcp:127.0.0.1:65536"},
        {"--adapter", "tcp:127.0.0.1:80x"},
        {"--adapter", "tcp:127.0.0.1:8800:1"},
        {"--adapter", "tcp:127.0.0.256"},
        {"--adapter", "TCP:127.0.0.1"},
        {"--adapter="},
        {"--adapterx"},
        {"--verbose"},
        {"extra"},
    };
    for (const Args& args : cases) {
        std::string error;
        // args.back() is only valid because every case holds at least one word.
        EXPECT_FALSE(ParsePanelArguments(args, error)) << args.back();
        EXPECT_FALSE(error.empty()) << args.back();
    }
}

// What a rejected line says, before the usage; --help answers only a line that parses.
TEST(PanelCommandLine, SaysWhatItRejects) {
    struct Case {
        Args args;
        std::string error;
    };
    // The error names the first bad argument in line order. A bad tcp value fails even when a
    // later --adapter usb would have replaced it, so each value is checked as it is read. --help
    // does not end the scan, so an unknown option after it still fails. A bare "--" is not taken
    // as an end-of-options mark.
    const Case cases[] = {
        {{"--adapter"}, "--adapter needs a value"},
        {{"--firmware-db"}, "--firmware-db needs a value"},
        {{"--adapter", "serial"}, "bad --adapter value: serial"},
        {{"--adapter=tcp:127.0.0.1", "--adapter", "tcp:"}, "bad --adapter value: tcp:"},
        {{"--adapter", "tcp:1.2.3.4:0", "--adapter", "usb"}, "bad --adapter value: tcp:1.2.3.4:0"},
        {{"--quit-after-start", "extra"}, "unknown argument: extra"},
        {{"--help", "--verbose"}, "unknown argument: --verbose"},
        {{"-platform", "offscreen"}, "unknown argument: -platform"},
        {{"--"}, "unknown argument: --"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParsePanelArguments(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // Repeating -h, --help or --version is not an error; the flags simply stay set, and -h sets
    // help as --help does.
    const auto twice = ParsePanelArguments({"-h", "--help", "--version", "--version"}, error);
    ASSERT_TRUE(twice) << error;
    EXPECT_TRUE(twice->help && twice->version);
}

TEST(PanelCommandLine, HelpVersionAndUsage) {
    std::string error;
    const auto options = ParsePanelArguments({"--help"}, error);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->help);
    EXPECT_FALSE(options->version);
    // --version and --quit-after-start are separate flags; setting them leaves help and
    // allowStandInFirmware false.
    const auto others = ParsePanelArguments({"--version", "--quit-after-start"}, error);
    ASSERT_TRUE(others);
    EXPECT_TRUE(others->version);
    EXPECT_TRUE(others->quitAfterStart);
    EXPECT_FALSE(others->help);
    EXPECT_FALSE(others->allowStandInFirmware);
    const auto standIn = ParsePanelArguments({"--allow-stand-in-firmware"}, error);
    ASSERT_TRUE(standIn);
    EXPECT_TRUE(standIn->allowStandInFirmware);
    EXPECT_NE(PanelUsage().find("--allow-stand-in-firmware"), std::string_view::npos);
    // The version first, then what a bug report needs: the firmware images and the records.
    const std::string version = PanelVersion();
    // find('\n') + 1 keeps the first line together with its newline. If there were no newline,
    // npos + 1 wraps to 0, the compared text is empty and the check fails.
    EXPECT_EQ(version.substr(0, version.find('\n') + 1),
              std::string("torvik-panel ") + build::kVersionText + "\n");
    // The leading newline in each search makes each label start a line of its own rather than
    // match inside other text.
    EXPECT_NE(version.find("\nfirmware images: "), std::string::npos);
    EXPECT_NE(version.find("\nstatus log: "), std::string::npos);
    EXPECT_NE(version.find("\nbackups: "), std::string::npos);
    EXPECT_NE(PanelUsage().find("--adapter usb|tcp:HOST[:PORT]"), std::string_view::npos);
    // Usage errors must end with exit status 2.
    EXPECT_EQ(kUsageExitStatus, 2);
}

// The stand-in images are for the simulator: with the USB adapter the switch is refused.
TEST(PanelCommandLine, StandInFirmwareOnlyWithTheTcpAdapter) {
    struct Case {
        Args args;
        bool conflict;
    };
    // Every line here parses; the conflict is found only afterwards by PanelOptionsConflict. The
    // switch conflicts when alone or with usb, and works with a tcp adapter in either order. With
    // --help it raises no conflict.
    const Case cases[] = {
        {{"--allow-stand-in-firmware"}, true},
        {{"--allow-stand-in-firmware", "--adapter", "usb"}, true},
        {{"--adapter", "tcp:127.0.0.1", "--allow-stand-in-firmware"}, false},
        {{"--allow-stand-in-firmware", "--adapter=tcp:127.0.0.1:9000"}, false},
        {{"--allow-stand-in-firmware", "--help"}, false},
        {{"--adapter", "tcp:127.0.0.1"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = ParsePanelArguments(c.args, error);
        ASSERT_TRUE(options) << error;
        const auto conflict = PanelOptionsConflict(*options);
        EXPECT_EQ(conflict.has_value(), c.conflict) << c.args.size();
        if (conflict) {
            // Every conflict message must name the tcp form of --adapter as the way out.
            EXPECT_NE(conflict->find("--adapter tcp:"), std::string::npos) << *conflict;
        }
    }
}

}  // namespace
}  // namespace torvik::test
