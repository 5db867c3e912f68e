// torvik-cli when its adapter goes in the middle of a command: the USB adapter unplugged (the
// fake adapter goes away when the simulated ESC restarts at a chosen request) and the Wi-Fi
// adapter's connection closed. Each command ends at once with exit 1 and one line; a cut-off
// firmware write stays in the journal, and flash --resume finishes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "firmware/model/flash_journal.h"
#include "link/data_block.h"
#include "platform/tcp/tcp_server.h"
#include "sim/demo_device.h"
#include "sim/esc_service.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/firmware_images.h"
#include "tools/cli.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

constexpr int kBlocks = 40;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

struct CliAdapterLoss : ::testing::Test {
    CliAdapterLoss()
        : dir(fs::temp_directory_path() / ("torvik-cli-loss-" + std::to_string(::getpid()))),
          journal(dir / "state" / "torvik-panel", "test") {
        fs::create_directories(dir);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        clock.setRealPace(40);  // the tool's worker and its requests share the manual clock
        sim::setUpDemoDevice(device, demo::DemoModel::ZentraGT);
        device.setBlock(CmdReadBlackBoxHead, {10, 4, 1, 3, 4, 5});
        device.setBlock(CmdReadBlackBoxData, std::vector<uint8_t>(4000, 0x10));
        container = testing::makeContainer(1028, 9, kBlocks * 1028, -1, 'Z', 23);
        container[6] = 'P';
        std::ofstream(path("p23.fwu"), std::ios::binary)
            .write(reinterpret_cast<const char*>(container.data()),
                   static_cast<long>(container.size()));
        EXPECT_TRUE(device.addKnownFirmware(container));
        std::ofstream(path("params.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(device.block(CmdReadParamsExt)->data()),
                   static_cast<long>(device.block(CmdReadParamsExt)->size()));
    }
    ~CliAdapterLoss() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }

    // Runs torvik-cli over the fake USB adapter, unplugged (unless told not to) when the ESC
    // restarts.
    int run(std::vector<std::string> args, bool unplugOnRestart = true) {
        out.str("");
        err.str("");
        sim::FakeHidAdapter adapter(device, clock, {.unplugOnRestart = unplugOnRestart});
        std::istringstream in;
        cli::Environment env{adapter, clock, out, err, in, false};
        return cli::run(args, env);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    FlashJournal journal;
    ManualClock clock;
    sim::EscSimulator device;
    std::vector<uint8_t> container;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliAdapterLoss, AnUnpluggedUsbAdapterEndsEveryCommandWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        uint8_t restartOn;  // the request at which the adapter goes (0: firmware block 10)
        std::string line;   // what standard error's last line starts with
    };
    const std::vector<Case> cases = {
        {{"read-params", path("p.bin")},
         CmdReadParamsExt,
         "torvik-cli: the USB adapter was removed; parameter block not read"},
        {{"write-params", path("params.bin")},
         CmdWriteParamsExt,
         "torvik-cli: the USB adapter was removed during the parameter write"},
        {{"blackbox", "--no-store"},
         CmdReadBlackBoxData,
         "torvik-cli: the BlackBox was not read: the USB adapter was removed"},
        {{"flash", path("p23.fwu"), "--no-backup"},
         0,
         "torvik-cli: the USB adapter was removed during the firmware upload; the write stopped "
         "after 10 of 40 blocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        device.faults().restartOnCode = c.restartOn;
        device.faults().restartAfterBlock = c.restartOn == 0 ? 10 : -1;
        EXPECT_EQ(run(c.args), 1);
        const auto said = lines(err.str());
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back().rfind(c.line, 0), 0u) << err.str();
    }
    EXPECT_FALSE(fs::exists(path("p.bin")));

    // The cut write waits in the journal; with the adapter back, --resume finishes it.
    std::string error;
    const auto entries = journal.entries(error);
    ASSERT_EQ(entries.size(), 1u) << error;
    EXPECT_EQ(entries[0].state, FlashState::Writing);
    EXPECT_EQ(entries[0].blocksDone, 10u);
    EXPECT_NE(err.str().find("torvik-cli flash --resume writes the same image again"),
              std::string::npos)
        << err.str();
    device.clearUploadedImage();
    device.faults().restartAfterBlock = -1;
    device.faults().restartOnCode = 0;
    ASSERT_EQ(run({"flash", "--resume"}, false), 0) << err.str();
    EXPECT_EQ(device.uploadedImage(), std::vector<uint8_t>(container.begin() + 9, container.end()));
    EXPECT_EQ(journal.entries(error).back().state, FlashState::Checked);
}

// The Wi-Fi adapter (the simulator over TCP) closes its connection after the tenth block.
class ClosingAdapter final : public TcpServer::Handler {
  public:
    ClosingAdapter(sim::EscSimulator& device, TcpServer& server)
        : service_(device), device_(device), server_(server) {}
    std::vector<uint8_t> onConnect(const std::string& peer) override {
        return service_.onConnect(peer);
    }
    std::vector<uint8_t> onReceive(const uint8_t* data, size_t size) override {
        if (closeAfterBlocks_ >= 0 && device_.acceptedBlocks() >= closeAfterBlocks_) {
            server_.stop();
            return {};
        }
        return service_.onReceive(data, size);
    }
    [[nodiscard]] int tickMs() const override { return service_.tickMs(); }
    std::vector<uint8_t> onTick() override { return service_.onTick(); }
    void onDisconnect() override { service_.onDisconnect(); }
    void closeAfter(int blocks) { closeAfterBlocks_ = blocks; }

  private:
    sim::EscService service_;
    sim::EscSimulator& device_;
    TcpServer& server_;
    int closeAfterBlocks_ = -1;
};

TEST_F(CliAdapterLoss, AClosedTcpConnectionEndsTheWriteWithOneLine) {
    // The same port each time: --resume writes only to the ESC on the port the write used.
    uint16_t port = 0;
    const auto runOverTcp = [&](std::vector<std::string> args, int closeAfterBlocks) {
        TcpServer server;
        EXPECT_TRUE(server.listen("127.0.0.1", port)) << server.error();
        port = server.port();
        ClosingAdapter adapter(device, server);
        adapter.closeAfter(closeAfterBlocks);
        std::thread serving([&] { (void)server.run(adapter); });
        args.insert(args.begin(), {"--adapter", "tcp:127.0.0.1:" + std::to_string(server.port())});
        out.str("");
        err.str("");
        std::istringstream in;
        sim::FakeHidAdapter unused(device, clock);
        const cli::Environment env{unused, SteadyClock::instance(), out, err, in, false};
        const int status = cli::run(args, env);
        server.stop();
        serving.join();
        return status;
    };
    EXPECT_EQ(runOverTcp({"flash", path("p23.fwu"), "--no-backup"}, 10), 1);
    const auto said = lines(err.str());
    ASSERT_EQ(said.size(), 1u) << err.str();
    EXPECT_EQ(said[0].rfind("torvik-cli: the connection to the adapter at 127.0.0.1:", 0), 0u);
    EXPECT_NE(said[0].find(" was closed during the firmware upload; the write stopped after "),
              std::string::npos)
        << said[0];
    std::string error;
    ASSERT_EQ(journal.entries(error).size(), 1u) << error;
    EXPECT_EQ(journal.entries(error)[0].state, FlashState::Writing);

    device.clearUploadedImage();
    ASSERT_EQ(runOverTcp({"flash", "--resume"}, -1), 0) << err.str();
    EXPECT_EQ(device.uploadedImage(), std::vector<uint8_t>(container.begin() + 9, container.end()));
}

}  // namespace
}  // namespace torvik
