// torvik-esc-sim's command line.
#include <gtest/gtest.h>

#include "link/data_block.h"
#include "link/tcp_adapter.h"
#include "sim/sim_options.h"

namespace torvik::sim {
namespace {

// Fails the test with the parser's error text when no options come back, and returns the defaults
// so the checks that follow still run.
SimOptions parsed(const std::vector<std::string>& args) {
    SimCommandLine line = parseSimCommandLine(args);
    EXPECT_TRUE(line.options) << line.err;
    return line.options ? *line.options : SimOptions{};
}

// Without arguments the port is the TCP adapter's default, the table is the GT's, every optional
// identity override is unset, the level after an update is 17, and the black box is on with 3
// runs.
TEST(SimOptions, DefaultsAndEveryOption) {
    const SimOptions d = parsed({});
    EXPECT_EQ(d.port, defaultTcpPort());
    EXPECT_EQ(d.table, demo::DemoModel::ZentraGT);
    EXPECT_FALSE(d.model || d.version || d.featureLevel || d.announceIntervalMs ||
                 d.restartAfterMs);
    EXPECT_EQ(d.levelAfterUpdate, 17);
    EXPECT_TRUE(d.withBlackBox);
    EXPECT_EQ(d.blackBox.runs, 3);

    // Every option at once; numbers may be given in hex, --version takes a letter and a number,
    // and --port is given twice.
    const SimOptions o = parsed({"--port",
                                 "0x10",
                                 "--table",
                                 "xl",
                                 "--model",
                                 "X",
                                 "--version",
                                 "B",
                                 "31",
                                 "--feature-level",
                                 "0xF8",
                                 "--level-after-update",
                                 "12",
                                 "--known-firmware",
                                 "a.fwu",
                                 "--known-firmware",
                                 "b.fwu",
                                 "--direct-handshake",
                                 "--additive-check",
                                 "--blackbox-layout",
                                 "none",
                                 "--blackbox-runs",
                                 "7",
                                 "--blackbox-seed",
                                 "4294967295",
                                 "--verbose",
                                 "--announce-interval-ms",
                                 "50",
                                 "--reject-first-blocks",
                                 "2",
                                 "--reject-all",
                                 "--silent-after",
                                 "99",
                                 "--wrong-check-words",
                                 "--announce-instead-of-count",
                                 "--no-answer",
                                 "0x83",
                                 "--no-answer",
                                 "145",
                                 "--header-answer",
                                 "0xA4",
                                 "--restart-after-ms",
                                 "0",
                                 "--restart-on-code",
                                 "0x86",
                                 "--restart-after-block",
                                 "5",
                                 "--restart-as",
                                 "recovery-loader",
                                 "--update-does-not-take",
                                 "--port",
                                 "9000"});
    EXPECT_EQ(o.port, 9000);  // the last of a repeated option
    EXPECT_EQ(o.table, demo::DemoModel::ZentraXL);
    EXPECT_EQ(o.model, uint8_t{'X'});
    EXPECT_EQ(o.version, (std::pair<uint8_t, uint8_t>{'B', 31}));
    EXPECT_EQ(o.featureLevel, 0xF8);
    EXPECT_EQ(o.levelAfterUpdate, 12);
    EXPECT_EQ(o.firmwareFiles, (std::vector<std::string>{"a.fwu", "b.fwu"}));
    EXPECT_TRUE(o.directHandshake && o.additive && o.verbose);
    EXPECT_FALSE(o.withBlackBox);
    EXPECT_EQ(o.blackBox.runs, 7);
    // The seed takes the whole unsigned 32-bit range: 4294967295 is 2^32 − 1.
    EXPECT_EQ(o.blackBox.seed, 4294967295u);
    EXPECT_EQ(o.announceIntervalMs, 50);
    EXPECT_EQ(o.faults.rejectFirstBlocks, 2);
    EXPECT_TRUE(o.faults.rejectAll && o.faults.wrongCheckWords && o.faults.announceInsteadOfCount);
    EXPECT_EQ(o.faults.silentAfterBytes, 99);
    // Repeated --no-answer values collect into one set; hex 0x83 and decimal 145 name the extended
    // parameter read and the black box head read.
    EXPECT_EQ(o.faults.noAnswerCodes, (std::set<uint8_t>{CmdReadParamsExt, CmdReadBlackBoxHead}));
    EXPECT_EQ(o.faults.headerAnswer, 0xA4);
    // A restart delay of 0 is kept as 0, while an announce interval of 0 is a usage error below.
    EXPECT_EQ(o.restartAfterMs, 0);
    // 0x86 names the attribute table read as a restart trigger.
    EXPECT_EQ(o.faults.restartOnCode, CmdReadAttribTable);
    EXPECT_EQ(o.faults.restartAfterBlock, 5);
    EXPECT_EQ(o.faults.restartAs, ComeBack::RecoveryLoader);
    EXPECT_TRUE(o.faults.updateDoesNotTake);
    // The other come-back mode parses in the same way.
    EXPECT_EQ(parsed({"--restart-as", "recovery-mode"}).faults.restartAs, ComeBack::RecoveryMode);
    EXPECT_FALSE(d.changedTablesAfterUpdate);
    EXPECT_TRUE(parsed({"--changed-tables-after-update"}).changedTablesAfterUpdate);
    EXPECT_EQ(parsed({"--max-bytes-per-ms", "2"}).maxBytesPerMs, 2);
    // Without --max-bytes-per-ms no limit is set at all.
    EXPECT_EQ(parsed({}).maxBytesPerMs, std::nullopt);
    // A model code may also be a number.
    EXPECT_EQ(parsed({"--model", "0xFE"}).model, 0xFE);
    // A decimal number is taken as the code itself.
    EXPECT_EQ(parsed({"--model", "7"}).model, 7);
}

// --help gives no options and exit status 0, puts the usage, which lists the newer options, on
// out, and leaves err empty.
TEST(SimOptions, HelpAndUsageErrors) {
    const SimCommandLine help = parseSimCommandLine({"--help"});
    EXPECT_FALSE(help.options);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--restart-after-block"), std::string::npos);
    EXPECT_NE(help.out.find("--changed-tables-after-update"), std::string::npos);
    EXPECT_EQ(help.err, "");

    // Each list is a usage error: port out of range or missing its value, unknown names, values
    // past a byte, a two-letter model, a half-given version, a zero count or interval, 256 blocks,
    // a word where a number belongs, an unknown option and a stray argument.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--port", "65536"},
             {"--port", "-1"},
             {"--port"},
             {"--table", "huge"},
             {"--model", "0x100"},
             {"--model", "XY"},
             {"--version", "V"},
             {"--version", "VV", "21"},
             {"--version", "V", "256"},
             {"--feature-level", "256"},
             {"--blackbox-layout", "fancy"},
             {"--blackbox-runs", "1001"},
             {"--announce-interval-ms", "0"},
             {"--max-bytes-per-ms", "0"},
             {"--no-answer", "0x100"},
             {"--restart-on-code", "0"},
             {"--restart-after-block", "0"},
             {"--restart-after-block", "256"},
             {"--restart-as", "sideways"},
             {"--silent-after", "ten"},
             {"--what"},
             {"extra"},
         }) {
        // Every usage error gives no options and exit status 2, writes its message to err behind
        // the program name, and writes nothing to out.
        const SimCommandLine line = parseSimCommandLine(args);
        EXPECT_FALSE(line.options) << args[0];
        EXPECT_EQ(line.exitStatus, 2) << args[0];
        EXPECT_TRUE(line.err.starts_with("torvik-esc-sim: ")) << line.err;
        EXPECT_EQ(line.out, "");
    }
}

}  // namespace
}  // namespace torvik::sim
