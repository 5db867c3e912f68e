// torvik-cli through USBDevice and the fake adapter to the simulator, on a manual clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "firmware/model/embedded_catalogue.h"
#include "link/data_block.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/firmware_images.h"
#include "tools/cli.h"
#include "tools/cli_events.h"
#include "torvik/build_config.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder named after the process id, with XDG data and state folders inside it.
// The simulated device is given three preset blocks. run() builds a fresh fake adapter on the same
// device and clock for every command, so device state and faults carry over from one run to the
// next within a test.
struct Cli : ::testing::Test {
    Cli() : dir(fs::temp_directory_path() / ("torvik-cli-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        // flash saves a backup of the settings first: into the test's folder.
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        clock.setRealPace(40);  // the tool's worker and its requests share the manual clock
        // The lengths and seeds differ, so each block can be recognized when a read's output file
        // is compared with it.
        device.setBlock(CmdReadParams, bytes(100, 1));
        device.setBlock(CmdReadParamsExt, bytes(120, 2));
        device.setBlock(CmdReadAttribTable, bytes(300, 3));
    }
    ~Cli() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }

    // Example: bytes(3, 1) yields {1, 4, 7}. Larger values wrap modulo 256 through the uint8_t
    // cast.
    static std::vector<uint8_t> bytes(size_t n, uint8_t seed) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = static_cast<uint8_t>(seed + i * 3);
        return v;
    }
    // Both streams are emptied first, so each assertion sees only this command's output. The
    // tool's input stream is empty.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        sim::FakeHidAdapter adapter(device, clock);
        std::istringstream in;
        cli::Environment env{adapter, clock, out, err, in, false};
        return cli::run(args, env);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    static std::vector<uint8_t> load(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        // Reads the whole file as bytes; a missing file yields an empty vector.
        return {std::istreambuf_iterator<char>(f), {}};
    }
    static void save(const std::string& p, const std::vector<uint8_t>& data) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<long>(data.size()));
    }

    fs::path dir;
    ManualClock clock;
    sim::EscSimulator device;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(Cli, IdentifyPrintsEveryField) {
    device.setIdentity({.modelCode = 'Z',
                        .versionLetter = 'V',
                        .versionNumber = 21,
                        .featureLevel = 17,
                        .hasSubVersion = true,
                        .subVersionLetter = 'b',
                        .subVersionNumber = 5});
    ASSERT_EQ(run({"identify"}), 0) << err.str();
    // Each identity field is printed on its own line in this fixed order, with the model code in
    // hex, followed by the short and long version strings built from the fields.
    EXPECT_EQ(
        out.str(),
        "modelCode=0x5A\nidentityMarker=0xA8\nversionLetter=V\nversionNumber=21\nfeatureLevel=17\n"
        "subVersionLetter=b\nsubVersionNumber=5\nversion=V2.1\nlongVersion=V21b05\n");
}

// An ESC's version letter reaches the terminal only as printable characters.
TEST_F(Cli, IdentifyPrintsNoControlCharacters) {
    device.setIdentity({.modelCode = 'Z',
                        .versionLetter = 0x1B,
                        .versionNumber = 21,
                        .featureLevel = 17,
                        .hasSubVersion = true,
                        .subVersionLetter = '\r',
                        .subVersionNumber = 5});
    ASSERT_EQ(run({"identify"}), 0) << err.str();
    EXPECT_NE(out.str().find("versionLetter=0x1B\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("version=\\x1B2.1\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("longVersion=\\x1B21\\r05\n"), std::string::npos) << out.str();
    // No raw escape or carriage-return byte is left anywhere in the output; both appear only in
    // escaped form.
    EXPECT_EQ(out.str().find_first_of("\x1B\r"), std::string::npos);
}

// While the extended block answers, read-params saves that block. Once the device stops answering
// the extended code, the tool saves the basic block, notes it on stderr and still exits 0. A
// damaged attribute table exits 1.
TEST_F(Cli, ReadsFallBackToTheBasicParameterBlock) {
    ASSERT_EQ(run({"read-params", path("p.bin")}), 0) << err.str();
    EXPECT_EQ(load(path("p.bin")), *device.block(CmdReadParamsExt));
    device.faults().noAnswerCodes.insert(CmdReadParamsExt);
    ASSERT_EQ(run({"read-params", path("p2.bin")}), 0) << err.str();
    EXPECT_EQ(load(path("p2.bin")), *device.block(CmdReadParams));
    EXPECT_NE(err.str().find("basic form"), std::string::npos);
    ASSERT_EQ(run({"read-attrib", path("a.bin")}), 0) << err.str();
    EXPECT_EQ(load(path("a.bin")), *device.block(CmdReadAttribTable));
    device.faults().wrongCheckWords = true;
    EXPECT_EQ(run({"read-attrib", path("a2.bin")}), 1);
    EXPECT_NE(err.str().find("damaged"), std::string::npos);
}

TEST_F(Cli, WritesTheParameterBlockWithEitherCode) {
    const auto data = bytes(120, 9);
    save(path("w.bin"), data);
    ASSERT_EQ(run({"write-params", path("w.bin")}), 0) << err.str();
    ASSERT_NE(device.lastWrite(CmdWriteParamsExt), nullptr);
    EXPECT_EQ(*device.lastWrite(CmdWriteParamsExt), data);
    // The basic write code is given a length of 120, the same as the file, before the --basic
    // write; the device then reports whether the CRC it received was right.
    device.setWriteLength(CmdWriteParams, 120);
    ASSERT_EQ(run({"write-params", path("w.bin"), "--basic"}), 0) << err.str();
    ASSERT_NE(device.lastWrite(CmdWriteParams), nullptr);
    EXPECT_TRUE(device.lastWriteCrcOk());
    // Any rejected write ends with exit code 1; usage errors use 2.
    device.faults().rejectAll = true;
    EXPECT_EQ(run({"write-params", path("w.bin")}), 1);
    EXPECT_NE(err.str().find("rejected"), std::string::npos);
}

TEST_F(Cli, FlashesMatchingImagesOnly) {
    save(path("ok.fwu"), testing::makeContainer(1028, 9, 3 * 1028, -1, 'Z'));
    save(path("other.fwu"), testing::makeContainer(1028, 9, 1028, -1, 'X'));
    save(path("bad.fwu"), {1, 2, 3});
    // The ESC restarts into the image, so the check after the write passes.
    ASSERT_TRUE(device.addKnownFirmware(load(path("ok.fwu"))));
    // The first block is rejected once, yet the flash still completes and reports all 3 blocks.
    device.faults().rejectFirstBlocks = 1;
    ASSERT_EQ(run({"flash", path("ok.fwu")}), 0) << err.str();
    const auto container = load(path("ok.fwu"));
    // The uploaded image is the container without its first 9 bytes.
    EXPECT_EQ(device.uploadedImage(), std::vector<uint8_t>(container.begin() + 9, container.end()));
    EXPECT_NE(out.str().find("flashing: 3 of 3 blocks"), std::string::npos);
    // Cleared so that the emptiness check below shows the refused flash uploaded nothing.
    device.clearUploadedImage();
    // An image made for another model code is refused without --force, and the error names that
    // option.
    EXPECT_EQ(run({"flash", path("other.fwu")}), 1);
    EXPECT_NE(err.str().find("--force"), std::string::npos);
    EXPECT_TRUE(device.uploadedImage().empty());
    // Registered as known so that the check after the forced write passes.
    ASSERT_TRUE(device.addKnownFirmware(load(path("other.fwu"))));
    EXPECT_EQ(run({"flash", path("other.fwu"), "--force"}), 0) << err.str();
    EXPECT_EQ(device.uploadedImage().size(), 1028u);
    // An unreadable container and a missing file both exit 1.
    EXPECT_EQ(run({"flash", path("bad.fwu")}), 1);
    EXPECT_EQ(run({"flash", path("missing.fwu")}), 1);
}

// Every malformed command line exits 2, writes a message starting with "torvik-cli: " that points
// to --help on stderr, and writes nothing to stdout.
TEST_F(Cli, UsageErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"dance"},
             {"read-params"},
             {"identify", "extra"},
             {"--adapter", "serial", "identify"},
             {"--adapter", "tcp:", "identify"},
             {"--adapter", "tcp:host:99999", "identify"},
             {"--timeout", "0", "identify"},
             {"identify", "--force"},
             {"--version", "identify"},
             {"blackbox", "--all-runs"},
             {"firmware-db", "--db"},
             {"firmware-db", "extra"},
             {"save-settings"},
             {"load-settings", "s.tvsettings", "--profile", "0:1"},
             {"load-settings", "s.tvsettings", "--profile", "1-2"},
             {"diff-settings", "a", "b", "c"},
             {"backups", "--model", "0x100"},
             {"flash", "f.fwu", "--yes"},
             {"flash"},
             {"flash", "f.fwu", "--resume"},
             {"flash", "--resume", "--no-backup"},
         }) {
        // Printing the argument count shows which case failed.
        EXPECT_EQ(run(args), 2) << args.size();
        EXPECT_TRUE(err.str().starts_with("torvik-cli: ")) << err.str();
        EXPECT_NE(err.str().find("--help"), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

// --version succeeds with no device behind the adapter. Its first line is exactly the tool name
// and the build's version text.
TEST_F(Cli, VersionNeedsNoDevice) {
    EXPECT_EQ(run({"--version"}), 0);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              std::string("torvik-cli ") + build::kVersionText + "\n");
    // The firmware line names the kind of images this build carries.
    const std::string kind = embeddedFirmwareIsStandIn() ? "\nfirmware images: generated stand-ins"
                                                         : "\nfirmware images: real";
    EXPECT_NE(text.find(kind), std::string::npos) << text;
    EXPECT_NE(text.find("\nstatus log: "), std::string::npos) << text;

    // A certificate trusted beyond the system's store is named.
    ASSERT_EQ(setenv("TORVIK_CA_FILE", "/etc/test-ca.pem", 1), 0);
    EXPECT_EQ(run({"--version"}), 0);
    unsetenv("TORVIK_CA_FILE");
    EXPECT_NE(out.str().find("\nextra trusted certificate: /etc/test-ca.pem (environment "
                             "variable TORVIK_CA_FILE)\n"),
              std::string::npos)
        << out.str();
}

// The tool's event queue: posting order, skipping to a link event, and what a wait that runs
// out leaves behind.
TEST(CliEventQueue, TakesEventsInOrderAndSkipsToAnAwaitedOne) {
    cli::EventQueue events;
    // An empty queue yields nullopt from next.
    EXPECT_EQ(events.next(0), std::nullopt);
    events.post(kLinkEventMessage, 5, 1);
    events.post(kUiCommandMessage, 7, 0);  // not a link event: passed over by skipTo
    events.post(kLinkEventMessage, 6, 2);
    events.post(kLinkEventMessage, 7, 3);
    events.post(kLinkEventMessage, 8, 4);
    EXPECT_EQ(events.next(0), (PostedEvent{kLinkEventMessage, 5, 1}));
    // Skips the UI command, even though its wParam is 7, because it is not a link event. It also
    // drops link event 6, and consumes and returns the 7, so next yields 8.
    EXPECT_EQ(events.skipTo(7, 0), 7u);
    EXPECT_EQ(events.next(0), (PostedEvent{kLinkEventMessage, 8, 4}));

    events.post(kLinkEventMessage, 1, 0);
    events.post(kLinkEventMessage, 3, 0);
    // A third argument names another code that also ends the skip; that event is returned and
    // consumed.
    EXPECT_EQ(events.skipTo(2, 0, 3), 3u);  // the other code ends the skip too
    events.post(kLinkEventMessage, 1, 0);
    // When the awaited code never arrives, skipTo returns nullopt, and the events it passed over
    // stay dropped.
    EXPECT_EQ(events.skipTo(2, 0), std::nullopt);
    EXPECT_EQ(events.next(0), std::nullopt);  // what it passed over is gone
    events.post(kLinkEventMessage, 2, 0);
    // clear drops pending events, so the posted 2 is no longer found.
    events.clear();
    EXPECT_EQ(events.skipTo(2, 0), std::nullopt);
}

}  // namespace
}  // namespace torvik
