// torvik-cli blackbox through USBDevice and the fake adapter to the simulator, on a manual clock:
// the summary on standard output in UTF-8, the CSV file, exit 1 on a failed read; the runs kept
// in the run library with the settings read alongside, and torvik-cli runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/data_block.h"
#include "runs/model/run_library.h"
#include "sim/demo_device.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tools/cli.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

// Rate 10, channels status, voltage, speed, ESC temperature: a run of 10 records, then the
// latest run of 125 records and three empty records.
std::vector<uint8_t> blackBoxData() {
    std::vector<uint8_t> data;
    data.insert(data.end(), {0x80, 0, 0, 0, 0});
    for (int i = 0; i < 10; ++i)
        data.insert(data.end(), {0x10, 90, 10, 0, 50});
    data.insert(data.end(), {0x80, 0, 0, 0, 0});
    for (int i = 0; i < 125; ++i)
        data.insert(data.end(), {0x10, static_cast<uint8_t>(80 - i / 10),
                                 static_cast<uint8_t>(i * 2), 0, static_cast<uint8_t>(30 + i / 5)});
    data.insert(data.end(), 15, 0xFF);
    return data;
}

struct CliBlackBox : ::testing::Test {
    CliBlackBox()
        : dir(fs::temp_directory_path() / ("torvik-cli-bb-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        clock.setRealPace(40);  // the tool's worker and its requests share the manual clock
        sim::setUpDemoDevice(device, demo::DemoModel::ZentraGT);
        device.setBlock(CmdReadBlackBoxHead, {10, 4, 1, 3, 4, 5});
        device.setBlock(CmdReadBlackBoxData, blackBoxData());
    }
    ~CliBlackBox() override {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(dir);
    }
    [[nodiscard]] fs::path runsFolder() const { return dir / "data" / "torvik-panel" / "runs"; }

    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        sim::FakeHidAdapter adapter(device, clock);
        std::istringstream in;
        cli::Environment env{adapter, clock, out, err, in, false};
        return cli::run(args, env);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::vector<std::string> lines(const std::string& p) {
        std::ifstream f(p);
        std::vector<std::string> rows;
        for (std::string line; std::getline(f, line);)
            rows.push_back(line);
        return rows;
    }

    fs::path dir;
    ManualClock clock;
    sim::EscSimulator device;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliBlackBox, PrintsTheSummaryInUtf8AndWritesTheCsv) {
    ASSERT_EQ(run({"blackbox", "--csv", path("latest.csv")}), 0) << err.str();
    EXPECT_EQ(out.str(),
              "Latest Session: 0 minute 12 seconds\n\n"
              "Min. Battery Voltage: 6.8V\n"
              "Max. Motor RPM: 24800 @ 6.8V\n"
              "Max. ESC Temperature: 86\xC2\xB0"
              "F / 30.0\xC2\xB0"
              "C\n");
    EXPECT_EQ(err.str(),
              "torvik-cli: runs kept in " + runsFolder().string() + ": 2 new, 0 kept before\n");
    auto rows = lines(path("latest.csv"));
    ASSERT_EQ(rows.size(), 126u);
    EXPECT_EQ(rows[0],
              "time [s],status,battery voltage [V],motor speed [rpm],ESC temperature [\xC2\xB0"
              "C]");
    EXPECT_EQ(rows[125], "12.400,16,6.8,24800,30.0");

    ASSERT_EQ(run({"blackbox", "--csv", path("all.csv"), "--all-runs"}), 0) << err.str();
    rows = lines(path("all.csv"));
    ASSERT_EQ(rows.size(), 1u + 10 + 125);
    EXPECT_EQ(rows[1], "0.000,1,16,9.0,1000,27.8");

    // Without --csv only the summary; the cleared log's text gets a line end.
    device.setBlock(CmdReadBlackBoxData, std::vector<uint8_t>(200, 0xFF));
    ASSERT_EQ(run({"blackbox"}), 0) << err.str();
    EXPECT_EQ(out.str(), "DataLog Buffer is EMPTY.\n");
}

TEST_F(CliBlackBox, FailedReadsExitWith1AndWriteNothing) {
    struct Case {
        const char* what;
        void (*fault)(sim::SimFaults&);
    };
    for (const Case& c : {
             Case{"head unanswered",
                  [](sim::SimFaults& f) { f.noAnswerCodes.insert(CmdReadBlackBoxHead); }},
             Case{"data unanswered",
                  [](sim::SimFaults& f) { f.noAnswerCodes.insert(CmdReadBlackBoxData); }},
             Case{"damaged blocks", [](sim::SimFaults& f) { f.wrongCheckWords = true; }},
         }) {
        device.faults() = {};
        c.fault(device.faults());
        const std::string csv = path("failed.csv");
        EXPECT_EQ(run({"blackbox", "--csv", csv}), 1) << c.what;
        EXPECT_EQ(out.str(), "") << c.what;
        EXPECT_NE(err.str(), "") << c.what;
        EXPECT_FALSE(fs::exists(csv)) << c.what;
    }
    // An ESC without a BlackBox rejects the read.
    device.faults() = {};
    device = sim::EscSimulator();
    EXPECT_EQ(run({"blackbox"}), 1);

    // Read, but the CSV cannot be written: the summary is out, the status is 1.
    device.setBlock(CmdReadBlackBoxHead, {10, 4, 1, 3, 4, 5});
    device.setBlock(CmdReadBlackBoxData, blackBoxData());
    EXPECT_EQ(run({"blackbox", "--csv", path("missing/x.csv")}), 1);
    EXPECT_NE(out.str(), "");
    EXPECT_NE(err.str().find("cannot write"), std::string::npos);

    // Nor through a link into the file it points at.
    std::ofstream(path("victim")) << "keep me";
    fs::create_symlink(path("victim"), path("link.csv"));
    EXPECT_EQ(run({"blackbox", "--csv", path("link.csv")}), 1);
    EXPECT_NE(err.str().find("symbolic link"), std::string::npos) << err.str();
    EXPECT_EQ(lines(path("victim")), std::vector<std::string>{"keep me"});
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, at);)
        parts.push_back(part);
    return parts;
}

TEST_F(CliBlackBox, KeepsTheRunsOnceAndListsComparesAndExportsThem) {
    ASSERT_EQ(run({"blackbox"}), 0) << err.str();
    // Read again: nothing new. A new run in the log: one new.
    ASSERT_EQ(run({"blackbox"}), 0) << err.str();
    EXPECT_NE(err.str().find(": 0 new, 2 kept before\n"), std::string::npos) << err.str();
    std::vector<uint8_t> more = blackBoxData();
    more.resize(more.size() - 15);
    more.insert(more.end(), {0x80, 0, 0, 0, 0});
    for (int i = 0; i < 50; ++i)
        more.insert(more.end(), {0x10, 84, 40, 1, 35});
    device.setBlock(CmdReadBlackBoxData, more);
    ASSERT_EQ(run({"blackbox", "--no-store"}), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(run({"blackbox"}), 0) << err.str();
    EXPECT_NE(err.str().find(": 1 new, 2 kept before\n"), std::string::npos) << err.str();

    // Newest first: the 5 s run of the later read, then the latest and the first run of the
    // earlier one; each line starts with the id.
    ASSERT_EQ(run({"runs"}), 0) << err.str();
    const auto listed = split(out.str(), '\n');
    ASSERT_EQ(listed.size(), 3u) << out.str();
    std::vector<std::string> ids;
    for (const std::string& line : listed) {
        const auto fields = split(line, '\t');
        ASSERT_EQ(fields.size(), 5u) << line;
        ids.push_back(fields[0]);
        EXPECT_EQ(fields[2], "Zentra GT (0x5A) V2.1") << line;
    }
    EXPECT_EQ(split(listed[0], '\t')[3], "run 3 of 3");
    EXPECT_EQ(split(listed[0], '\t')[4],
              "0:05, min. 8.4V, max. 29600 rpm @ 8.4V, ESC 67\xC2\xB0"
              "F / 19.4\xC2\xB0"
              "C");
    EXPECT_EQ(split(listed[1], '\t')[3], "run 2 of 2");
    EXPECT_EQ(split(listed[2], '\t')[3], "run 1 of 2");
    ASSERT_EQ(run({"runs", "--model", "0x6A"}), 0);
    EXPECT_EQ(out.str(), "");

    // The latest run of the first read against the new one, by the beginnings of their ids.
    ASSERT_EQ(run({"runs", "--compare", ids[1].substr(0, 8), ids[0]}), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("Run A: " + ids[1] + "  "), std::string::npos) << text;
    EXPECT_NE(text.find("Duration                 0:12            0:05            -0:07\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Run A ran on profile #01_Off Road 2WD Blinky, run B on profile "
                        "#01_Off Road 2WD Blinky.\nNo differences.\n"),
              std::string::npos)
        << text;

    // The CSV of a kept run is the one blackbox writes for the latest run.
    ASSERT_EQ(run({"runs", "--csv", ids[1], path("kept.csv")}), 0) << err.str();
    device.setBlock(CmdReadBlackBoxData, blackBoxData());
    ASSERT_EQ(run({"blackbox", "--no-store", "--csv", path("latest.csv")}), 0) << err.str();
    EXPECT_EQ(lines(path("kept.csv")), lines(path("latest.csv")));

    // A damaged file is named and left; an unknown id fails.
    std::ofstream(runsFolder() / "0123456789ab.tvrun") << "not a run";
    ASSERT_EQ(run({"runs"}), 0);
    EXPECT_EQ(split(out.str(), '\n').size(), 3u);
    EXPECT_NE(err.str().find("skipped " + (runsFolder() / "0123456789ab.tvrun").string() +
                             ": not a Torvik run file"),
              std::string::npos)
        << err.str();
    EXPECT_TRUE(fs::exists(runsFolder() / "0123456789ab.tvrun"));
    EXPECT_EQ(run({"runs", "--compare", "ffffffff", ids[0]}), 1);
    EXPECT_NE(err.str().find("no stored run has the id ffffffff"), std::string::npos);
    EXPECT_EQ(run({"runs", "--compare", "0123456789ab", ids[0]}), 1);
    EXPECT_NE(err.str().find("not a Torvik run file"), std::string::npos) << err.str();
}

// A run file can come from anyone: its model name cannot add a line or a column to the list.
TEST_F(CliBlackBox, ARunsTextsStayOnTheirLineAndTheFolderMustBeTheUsers) {
    const auto found =
        runs::runsOfBlackBox({0x5A, 'V', 21, 20, 0xFF, 0xFF, "Zentra\nforged\tline\x1B[2J"},
                             1767225600000, std::vector<uint8_t>{10, 4, 1, 3, 4, 5}, blackBoxData(),
                             uint16_t(blackBoxData().size()), std::nullopt);
    ASSERT_EQ(found.size(), 2u);
    runs::RunLibrary library(runsFolder());
    ASSERT_EQ(library.store(found).error, "");
    ASSERT_EQ(run({"runs"}), 0) << err.str();
    const auto listed = split(out.str(), '\n');
    ASSERT_EQ(listed.size(), 2u) << out.str();
    for (const std::string& line : listed) {
        const auto fields = split(line, '\t');
        ASSERT_EQ(fields.size(), 5u) << line;
        EXPECT_EQ(fields[2], "Zentra\\nforged\\tline\\x1B[2J (0x5A) V2.1") << line;
    }

    // A folder others may write to is not read: exit 1 and one line saying why.
    fs::permissions(runsFolder(), fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(run({"runs"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "torvik-cli: runs not read: " + runsFolder().string() +
                             ": other users may write to it (mode 0702)\n");
    EXPECT_EQ(run({"blackbox"}), 1);
    EXPECT_NE(err.str().find("runs not kept: " + runsFolder().string() + ": other users"),
              std::string::npos)
        << err.str();
}

TEST_F(CliBlackBox, RunsAreKeptWithoutSettingsTheEscDoesNotGive) {
    device = sim::EscSimulator();
    device.setBlock(CmdReadBlackBoxHead, {10, 4, 1, 3, 4, 5});
    device.setBlock(CmdReadBlackBoxData, blackBoxData());
    ASSERT_EQ(run({"blackbox"}), 0) << err.str();
    EXPECT_NE(err.str().find(": 2 new, 0 kept before (without the ESC's settings)\n"),
              std::string::npos)
        << err.str();
}

TEST_F(CliBlackBox, UsageErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"blackbox", "--all-runs"},
             {"blackbox", "--csv"},
             {"blackbox", "extra"},
             {"identify", "--csv", "x.csv"},
             {"read-params", "p.bin", "--all-runs"},
             {"runs", "--compare", "abcd"},
             {"runs", "--csv", "abcd"},
             {"runs", "--compare", "abcd", "ef01", "--csv", "abcd", "x.csv"},
             {"runs", "--model", "0x5A", "--compare", "abcd", "ef01"},
             {"runs", "--model", "0x5AA"},
         })
        EXPECT_EQ(run(args), 2) << args.size();
}

}  // namespace
}  // namespace torvik
