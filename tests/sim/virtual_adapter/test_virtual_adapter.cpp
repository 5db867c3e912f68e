// torvik-virtual-adapter end to end: the system's HID layer (vadapter_inside), torvik-cli and the
// upload benchmark through its hidraw node, against torvik-esc-sim or an ESC that echoes. Skipped
// where the machine allows no private namespaces or FUSE.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>

#include "platform/tcp/tcp_server.h"
#include "virtual_adapter_fixture.h"

namespace torvik::testing {
namespace {

// An ESC that sends back every byte it gets.
class EchoEsc final : public TcpServer::Handler {
  public:
    EchoEsc() {
        if (server_.listen("127.0.0.1", 0))
            thread_ = std::thread([this] { server_.run(*this); });
    }
    ~EchoEsc() override {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    [[nodiscard]] uint16_t port() const { return server_.port(); }

    std::vector<uint8_t> onConnect(const std::string&) override { return {}; }
    std::vector<uint8_t> onReceive(const uint8_t* data, size_t size) override {
        return {data, data + size};
    }

  private:
    TcpServer server_;
    std::thread thread_;
};

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A firmware image for the simulated ESC to know (--known-firmware): after the whole image, byte
// for byte, it restarts as V2.2. Its path.
std::string knownFirmware(const std::string& path, uint8_t blocks) {
    Bytes container = {0x04, 0x04, 9, 0, 'Z', 0xA8, 'V', 22, blocks};
    for (size_t i = 0; i < size_t{blocks} * 1028; ++i)
        container.push_back(static_cast<uint8_t>(i * 31 + i / 1028));
    writeFile(path, container);
    return path;
}

// The lines of the command's own output (the adapter's lines left out).
std::string commandLines(const std::string& output) {
    std::string lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        if (line.rfind("torvik-virtual-adapter:", 0) != 0)
            lines += line + "\n";
        start = end + 1;
    }
    return lines;
}

using VirtualAdapterTest = VirtualAdapterFixture;

TEST_F(VirtualAdapterTest, SystemHidLayerInsideInEachLayout) {
    for (const char* layout : {"numbered", "unnumbered"}) {
        SCOPED_TRACE(layout);
        EchoEsc esc;
        ASSERT_NE(esc.port(), 0);
        const auto r = run(
            adapter(esc.port(), {"--layout", layout}, {kInsideChecks, "--gtest_filter=Inside.*"}),
            {std::string("TORVIK_VADAPTER_LAYOUT=") + layout});
        EXPECT_EQ(r.status, 0) << r.output;
    }
}

TEST_F(VirtualAdapterTest, RemovalAndArrivalInside) {
    EchoEsc esc;
    const auto r = run(adapter(esc.port(), {"--unplug-after", "0.5", "--replug-after", "0.5"},
                               {kInsideChecks, "--gtest_filter=Plug.*"}));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("torvik-virtual-adapter: unplugged /dev/hidraw"), std::string::npos);
    EXPECT_NE(r.output.find("torvik-virtual-adapter: plugged in again: /dev/hidraw"),
              std::string::npos);
}

TEST_F(VirtualAdapterTest, CliThroughTheAdapterAsOverTcp) {
    const std::string firmware = knownFirmware(dir.file("fw.fwu"), 12);
    const uint16_t port = startSim({"--table", "gt", "--known-firmware", firmware});
    ASSERT_NE(port, 0);
    const std::string tcp = "tcp:127.0.0.1:" + std::to_string(port);
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir.file("data"),
                                          "XDG_STATE_HOME=" + dir.file("state")};

    const auto direct = run({kCli, "--adapter", tcp, "identify"});
    ASSERT_EQ(direct.status, 0) << direct.output;
    const auto identify = run(adapter(port, {}, {kCli, "identify"}));
    EXPECT_EQ(identify.status, 0) << identify.output;
    EXPECT_EQ(commandLines(identify.output), direct.output);

    ASSERT_EQ(run({kCli, "--adapter", tcp, "read-params", dir.file("tcp.bin")}).status, 0);
    const auto read = run(adapter(port, {"--layout", "unnumbered", "--pace-ms", "1"},
                                  {kCli, "read-params", dir.file("usb.bin")}));
    EXPECT_EQ(read.status, 0) << read.output;
    const Bytes block = readFile(dir.file("tcp.bin"));
    ASSERT_EQ(block.size(), 1024u);
    EXPECT_EQ(readFile(dir.file("usb.bin")), block);

    Bytes changed = block;
    changed[12] ^= 0x03;  // the first row of the first profile
    writeFile(dir.file("changed.bin"), changed);
    const auto write = run(adapter(port, {}, {kCli, "write-params", dir.file("changed.bin")}));
    EXPECT_EQ(write.status, 0) << write.output;
    ASSERT_EQ(run({kCli, "--adapter", tcp, "read-params", dir.file("back.bin")}).status, 0);
    EXPECT_EQ(readFile(dir.file("back.bin")), changed);

    const auto flash = run(adapter(port, {"--pace-ms", "1"}, {kCli, "flash", firmware}), env);
    EXPECT_EQ(flash.status, 0) << flash.output;
    EXPECT_NE(flash.output.find("flashing: 12 of 12 blocks"), std::string::npos) << flash.output;
    const auto after = run(adapter(port, {}, {kCli, "identify"}));
    EXPECT_NE(after.output.find("version=V2.2\n"), std::string::npos) << after.output;
}

// The adapter is unplugged in the middle of each command (reports paced at 150 ms, so that every
// command is still under way 2 s after the node was opened): each ends within its --timeout with
// exit 1 and a line saying the adapter was removed, and the cut-off write's journal entry is
// finished by flash --resume once the adapter is back.
TEST_F(VirtualAdapterTest, UnpluggingEndsEveryCliCommandWithinItsTimeout) {
    const std::string firmware = knownFirmware(dir.file("fw.fwu"), 24);
    const uint16_t port = startSim({"--table", "gt", "--known-firmware", firmware});
    ASSERT_NE(port, 0);
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + dir.file("data"),
                                          "XDG_STATE_HOME=" + dir.file("state")};
    ASSERT_EQ(run(adapter(port, {}, {kCli, "read-params", dir.file("params.bin")})).status, 0);

    constexpr int kTimeoutSeconds = 5;
    constexpr double kUnplugAfter = 2.0;
    // Ends well within this, or it hangs.
    constexpr int kBoundMs = int((kUnplugAfter + kTimeoutSeconds) * 1000) + 8000;
    const std::vector<std::vector<std::string>> commands = {
        {"flash", firmware, "--no-backup"},
        {"read-params", dir.file("read.bin")},
        {"write-params", dir.file("params.bin")},
        {"blackbox", "--no-store"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> cli = {kCli, "--timeout", std::to_string(kTimeoutSeconds)};
        cli.insert(cli.end(), command.begin(), command.end());
        ChildProcess child(
            adapter(port, {"--pace-ms", "150", "--unplug-after", std::to_string(kUnplugAfter)},
                    cli),
            env);
        EXPECT_EQ(child.wait(kBoundMs), 1) << child.output();
        const std::string said = commandLines(child.output());
        EXPECT_NE(said.find("the USB adapter was removed"), std::string::npos) << said;
        EXPECT_NE(child.output().find("torvik-virtual-adapter: unplugged"), std::string::npos);
        if (command[0] == "flash") {
            EXPECT_NE(said.find("torvik-cli flash --resume writes the same image again"),
                      std::string::npos)
                << said;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("read.bin")));

    const auto resumed = run(adapter(port, {"--pace-ms", "1"}, {kCli, "flash", "--resume"}), env);
    EXPECT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_NE(resumed.output.find("Firmware check: the ESC reports V2.2, as written."),
              std::string::npos)
        << resumed.output;
}

TEST_F(VirtualAdapterTest, UploadBenchmarkThroughTheHidrawNode) {
    const uint16_t port = startSim({"--table", "gt"});
    ASSERT_NE(port, 0);
    const auto r = run(adapter(port, {"--pace-ms", "1"}, {kBenchUpload, "--hidraw"}));
    EXPECT_EQ(r.status, 0) << r.output;
    std::smatch row;
    ASSERT_TRUE(std::regex_search(r.output, row, std::regex("real \\(hidraw\\)[^\n]*")))
        << r.output;
    // The figure, for the test log.
    std::cout << row.str() << "\n";
}

}  // namespace
}  // namespace torvik::testing
