// torvik-cli blackbox through USBDevice and the fake adapter to the simulator, on a manual clock:
// the summary on standard output in UTF-8, the CSV file, exit 1 on a failed read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/data_block.h"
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
        clock.setRealPace(40);  // the tool's worker and its requests share the manual clock
        device.setBlock(CmdReadBlackBoxHead, {10, 4, 1, 3, 4, 5});
        device.setBlock(CmdReadBlackBoxData, blackBoxData());
    }
    ~CliBlackBox() override { fs::remove_all(dir); }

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
    EXPECT_EQ(err.str(), "");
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

TEST_F(CliBlackBox, UsageErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"blackbox", "--all-runs"},
             {"blackbox", "--csv"},
             {"blackbox", "extra"},
             {"identify", "--csv", "x.csv"},
             {"read-params", "p.bin", "--all-runs"},
         })
        EXPECT_EQ(run(args), 2) << args.size();
}

}  // namespace
}  // namespace torvik
