#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace torvik::testing {

using Bytes = std::vector<uint8_t>;

// The programs, from the build.
inline const std::string kAdapter = TORVIK_VIRTUAL_ADAPTER;
inline const std::string kCli = TORVIK_CLI;
inline const std::string kEscSim = TORVIK_ESC_SIM;
inline const std::string kInsideChecks = TORVIK_VADAPTER_INSIDE;
inline const std::string kBenchUpload = TORVIK_BENCH_UPLOAD;

// How long one program may run.
inline constexpr int kRunMs = 60000;
// torvik-virtual-adapter's status when the machine allows no namespaces or FUSE.
inline constexpr int kUnavailable = 69;

// Tests that run programs inside torvik-virtual-adapter. The whole suite is skipped, with the
// adapter's reason, where it cannot run (not root, a container without the namespaces or FUSE).
class VirtualAdapterFixture : public ::testing::Test {
  public:
    struct Result {
        int status = -1;
        std::string output;
    };

  protected:
    static void SetUpTestSuite() {
        ChildProcess probe({kAdapter, "--esc", "tcp:127.0.0.1:1", "--", "true"});
        const int status = probe.wait(kRunMs);
        unavailable() = status == kUnavailable ? probe.output() : std::string();
        setupError() = (status != 0 && status != kUnavailable)
                           ? "status " + std::to_string(status) + ": " + probe.output()
                           : std::string();
    }
    void SetUp() override {
        if (!unavailable().empty())
            GTEST_SKIP() << "no virtual adapter on this machine: " << unavailable();
        ASSERT_TRUE(setupError().empty()) << setupError();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "torvik-va-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir.path = pattern;
    }
    void TearDown() override {
        sim_.reset();
        std::error_code ec;
        if (!dir.path.empty())
            std::filesystem::remove_all(dir.path, ec);
    }

    static Result run(std::vector<std::string> argv, std::vector<std::string> env = {}) {
        ChildProcess child(std::move(argv), std::move(env));
        Result r;
        r.status = child.wait(kRunMs);
        r.output = child.output();
        return r;
    }
    // torvik-virtual-adapter with the ESC at `port`, running `command`.
    static std::vector<std::string> adapter(uint16_t port, std::vector<std::string> options,
                                            std::vector<std::string> command) {
        std::vector<std::string> argv = {kAdapter, "--esc",
                                         "tcp:127.0.0.1:" + std::to_string(port)};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("--");
        argv.insert(argv.end(), command.begin(), command.end());
        return argv;
    }
    // torvik-esc-sim on a free port, for the rest of the test; its port (0 when it did not
    // start).
    uint16_t startSim(std::vector<std::string> args) {
        std::vector<std::string> argv = {kEscSim, "--port", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        sim_ = std::make_unique<ChildProcess>(std::move(argv));
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
        std::smatch m;
        if (!sim_->waitForOutput(
                [&](const std::string& out) { return std::regex_search(out, m, listening); },
                kRunMs))
            return 0;
        return static_cast<uint16_t>(std::stoi(m[1].str()));
    }
    struct TempDir {
        std::string path;
        [[nodiscard]] std::string file(const std::string& name) const { return path + "/" + name; }
    } dir;

  private:
    static std::string& unavailable() {
        static std::string reason;
        return reason;
    }
    static std::string& setupError() {
        static std::string error;
        return error;
    }
    std::unique_ptr<ChildProcess> sim_;
};

}  // namespace torvik::testing
