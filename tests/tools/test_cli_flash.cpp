// torvik-cli flash with its journal, the check after the write and --resume, through USBDevice
// and the fake adapter to a simulated Zentra GT (V2.1).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "firmware/model/embedded_catalogue.h"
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

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct CliFlash : ::testing::Test {
    CliFlash()
        : dir(fs::temp_directory_path() / ("torvik-cli-flash-" + std::to_string(::getpid()))),
          journal(dir / "state" / "torvik-panel", "test") {
        fs::create_directories(dir);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        clock.setRealPace(40);  // the tool's worker and its requests share the manual clock
        newDevice();
    }
    ~CliFlash() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }

    void newDevice() {
        device = std::make_unique<sim::EscSimulator>();
        sim::setUpDemoDevice(*device, demo::DemoModel::ZentraGT);
    }

    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        sim::FakeHidAdapter adapter(*device, clock);
        adapter.setAdapterPath(adapterPath);
        std::istringstream in;
        cli::Environment env{adapter, clock, out, err, in, false};
        return cli::run(args, env);
    }

    // A firmware file for the Zentra GT; the simulated ESC knows it unless told otherwise.
    std::vector<uint8_t> image(const std::string& name, uint8_t version, size_t blocks,
                               bool known = true) {
        auto container = testing::makeContainer(1028, 9, blocks * 1028, -1, 'Z', version);
        container[6] = 'P';
        container[100] = version;  // each image its own payload
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(container.data()),
                   static_cast<long>(container.size()));
        if (known) {
            EXPECT_TRUE(device->addKnownFirmware(container));
        }
        return container;
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::vector<FlashEntry> entries() {
        std::string error;
        auto list = journal.entries(error);
        EXPECT_EQ(error, "");
        return list;
    }

    static std::vector<uint8_t> payload(const std::vector<uint8_t>& container) {
        return {container.begin() + 9, container.end()};
    }

    fs::path dir;
    FlashJournal journal;
    ManualClock clock;
    std::unique_ptr<sim::EscSimulator> device;
    std::string adapterPath = sim::FakeHidAdapter::kAdapterPath;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliFlash, ChecksWhatTheEscRunsAfterTheWrite) {
    image("p23.fwu", 23, 4);
    ASSERT_EQ(run({"flash", path("p23.fwu")}), 0) << err.str();
    EXPECT_TRUE(has(out.str(), "\nFirmware check: the ESC reports P2.3, as written.\n"))
        << out.str();
    auto list = entries();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].state, FlashState::Checked);
    EXPECT_EQ(list[0].note, "Firmware check: the ESC reports P2.3, as written.");
    EXPECT_EQ(list[0].esc.versionNumber, 21);
    EXPECT_EQ(list[0].image.origin, path("p23.fwu"));
    EXPECT_EQ(list[0].blocksDone, 4u);
    EXPECT_TRUE(fs::exists(list[0].backup)) << list[0].backup;
    EXPECT_TRUE(has(out.str(), "settings backup from before the write: " + list[0].backup));

    // An update that does not take: the ESC comes back with the version it had.
    device->faults().updateDoesNotTake = true;
    image("p24.fwu", 24, 4);
    EXPECT_EQ(run({"flash", path("p24.fwu")}), 1);
    const std::string notTaken =
        "Firmware check: the ESC still reports P2.3, not P2.4: the update did not take.";
    EXPECT_TRUE(has(out.str(), notTaken)) << out.str();
    list = entries();
    EXPECT_EQ(list.back().state, FlashState::Failed);
    EXPECT_EQ(list.back().note, notTaken);

    // An ESC that does not restart after the write: exit 4, and the check waits in the journal
    // until --resume finds the ESC back.
    device->faults().updateDoesNotTake = false;
    image("p25.fwu", 25, 2, false);
    EXPECT_EQ(run({"--timeout", "1", "flash", path("p25.fwu")}), 4);
    EXPECT_TRUE(has(err.str(), "did not come back within 1 s")) << err.str();
    EXPECT_EQ(entries().back().state, FlashState::Written);
    EXPECT_EQ(run({"flash", "--resume"}), 1);
    EXPECT_TRUE(has(out.str(), "Firmware check: the ESC still reports P2.3, not P2.5"))
        << out.str();
    EXPECT_EQ(entries().back().state, FlashState::Failed);
}

TEST_F(CliFlash, WithoutAUsableJournalNothingIsFlashed) {
    image("p23.fwu", 23, 2);
    // A damaged journal is reported and set aside; the write goes on with a fresh one.
    fs::create_directories(journal.folder());
    std::ofstream(journal.file()) << "{\"entries\": [";
    ASSERT_EQ(run({"flash", path("p23.fwu")}), 0) << err.str();
    EXPECT_TRUE(has(err.str(), "set aside as " + journal.file().string() + ".damaged-"))
        << err.str();
    EXPECT_EQ(entries().size(), 1u);

    // No folder for it: refused before anything is read or written.
    unsetenv("XDG_STATE_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("HOME");
    device->clearUploadedImage();
    const int reads = device->readRequests(CmdReadParamsExt);
    EXPECT_EQ(run({"flash", path("p23.fwu")}), 1);
    EXPECT_TRUE(has(err.str(), "no folder for the flash journal")) << err.str();
    EXPECT_TRUE(device->uploadedImage().empty());
    EXPECT_EQ(device->readRequests(CmdReadParamsExt), reads);
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
}

// The write is cut off after 10 of 40 blocks; whichever way the ESC comes back, --resume writes
// the same image to it, without a new backup, and the check passes.
TEST_F(CliFlash, ResumesAWriteThatWasCutOff) {
    for (const sim::ComeBack how :
         {sim::ComeBack::RecoveryMode, sim::ComeBack::RecoveryLoader, sim::ComeBack::Unchanged}) {
        SCOPED_TRACE(static_cast<int>(how));
        newDevice();
        const auto container = image("p23.fwu", 23, 40);
        device->faults().restartAfterBlock = 10;
        device->faults().restartAs = how;
        EXPECT_EQ(run({"flash", path("p23.fwu")}), 1);
        EXPECT_TRUE(has(err.str(), "the write stopped after 10 of 40 blocks")) << err.str();
        const FlashEntry cut = entries().back();
        EXPECT_EQ(cut.state, FlashState::Writing);
        EXPECT_EQ(cut.blocksDone, 10u);
        EXPECT_EQ(cut.blocksTotal, 40u);
        if (how == sim::ComeBack::RecoveryMode) {
            EXPECT_EQ(device->identity().featureLevel, 0xF8);
        }

        device->clearUploadedImage();
        const int reads = device->readRequests(CmdReadParamsExt);
        ASSERT_EQ(run({"flash", "--resume"}), 0) << err.str();
        EXPECT_EQ(device->uploadedImage(), payload(container));
        EXPECT_EQ(device->readRequests(CmdReadParamsExt), reads);  // no fresh backup
        EXPECT_TRUE(has(out.str(), "that stopped after 10 of 40 blocks")) << out.str();
        EXPECT_TRUE(has(out.str(), "the settings backup of that write stands: " + cut.backup));
        EXPECT_TRUE(has(out.str(), "Firmware check: the ESC reports P2.3, as written."))
            << out.str();
        const FlashEntry done = entries().back();
        EXPECT_EQ(done.id, cut.id);
        EXPECT_EQ(done.state, FlashState::Checked);
        EXPECT_EQ(done.attempts, 2u);
        EXPECT_EQ(run({"flash", "--resume"}), 1);
        EXPECT_TRUE(has(err.str(), "no unfinished firmware write")) << err.str();
    }
}

TEST_F(CliFlash, AnotherEscIsNotGivenTheImage) {
    image("p23.fwu", 23, 40);
    device->faults().restartAfterBlock = 10;
    device->faults().restartAs = sim::ComeBack::RecoveryMode;
    EXPECT_EQ(run({"flash", path("p23.fwu")}), 1);
    const sim::SimIdentity recovery = device->identity();
    device->clearUploadedImage();

    // Another car's ESC behind the adapter. (What the journal says reaches the terminal without
    // control characters.)
    std::string error;
    ASSERT_TRUE(journal.update(
        entries().back().id, [](FlashEntry& e) { e.image.origin += "\x1b[2J"; }, error));
    device->setIdentity(sim::demoIdentity(demo::DemoModel::ZentraMini));
    EXPECT_EQ(run({"flash", "--resume"}), 1);
    EXPECT_TRUE(has(err.str(), "p23.fwu\\x1B[2J (model 0x5A P2.3)")) << err.str();
    EXPECT_TRUE(has(err.str(), "is not for this ESC: the connected ESC (model 0x58 B3.1"))
        << err.str();
    // The ESC in recovery mode, but through an adapter in another socket.
    device->setIdentity(recovery);
    adapterPath =
        "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/0003:10C4:FCA7.0002/"
        "hidraw/hidraw1";
    EXPECT_EQ(run({"flash", "--resume"}), 1);
    EXPECT_TRUE(has(err.str(), "on another port")) << err.str();
    EXPECT_TRUE(device->uploadedImage().empty());
    EXPECT_EQ(entries().back().state, FlashState::Writing);  // kept for its own ESC

    // A new image for the ESC closes the unfinished entry.
    adapterPath = sim::FakeHidAdapter::kAdapterPath;
    image("p24.fwu", 24, 2);
    device->setIdentity(sim::demoIdentity(demo::DemoModel::ZentraGT));
    ASSERT_EQ(run({"flash", path("p24.fwu"), "--no-backup"}), 0) << err.str();
    EXPECT_TRUE(has(err.str(), "is closed: another image is written now")) << err.str();
    const auto list = entries();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].state, FlashState::Failed);
    EXPECT_EQ(list[1].state, FlashState::Checked);
}

// An image of another model written with --force and cut off: the journal's record of the order
// is no order; --resume writes it again only with --force given for that run.
TEST_F(CliFlash, AForcedWriteIsResumedOnlyWithForceGivenAgain) {
    auto container = testing::makeContainer(1028, 9, 40 * 1028, -1, 'X', 23);
    std::ofstream(path("mini.fwu"), std::ios::binary)
        .write(reinterpret_cast<const char*>(container.data()),
               static_cast<long>(container.size()));
    ASSERT_TRUE(device->addKnownFirmware(container));
    EXPECT_EQ(run({"flash", path("mini.fwu")}), 1);
    EXPECT_TRUE(has(err.str(), "use --force")) << err.str();
    device->faults().restartAfterBlock = 10;
    EXPECT_EQ(run({"flash", path("mini.fwu"), "--force"}), 1);
    ASSERT_TRUE(entries().back().image.forced);
    ASSERT_EQ(entries().back().blocksDone, 10u);

    device->clearUploadedImage();
    EXPECT_EQ(run({"flash", "--resume"}), 1);
    EXPECT_TRUE(has(err.str(),
                    "for model code 0x58, the device is 0x5A (use --force to write it "
                    "again anyway); nothing written"))
        << err.str();
    EXPECT_TRUE(device->uploadedImage().empty());
    ASSERT_EQ(run({"flash", "--resume", "--force"}), 0) << err.str();
    EXPECT_EQ(device->uploadedImage(), payload(container));
}

// An embedded image the panel was writing (stage one of a Zentra GT at level 13) when the write
// was cut off: resumed to the ESC now in recovery mode, by the same selection rule, over TCP to the
// simulator; a build's stand-in images never go to the USB adapter.
TEST_F(CliFlash, AnEmbeddedImageIsResumedOnlyWhereItMayGo) {
    const auto item = embeddedFirmware(128);
    ASSERT_FALSE(item.empty());
    const std::vector<uint8_t> container(item.begin(), item.end());
    FlashJournal panel(journal.folder(), "torvik-panel");
    const auto seed = [&](const std::string& adapter) {
        FlashEntry e;
        e.port = flashPortKey(adapter);
        e.esc = DeviceIdentity{'Z', 0xA8, 'V', 21, 13, 0, 0xFF, 0xFF};
        e.image.source = ImageSource::Embedded;
        e.image.embeddedId = 128;
        e.image.identity = {item[4], item[6], item[7]};
        e.image.blocks = item[8];
        e.blocksTotal = item[8];
        e.blocksDone = 10;
        std::string error;
        EXPECT_TRUE(panel.begin(e, container, error)) << error;
        return e;
    };
    sim::SimIdentity recovery = sim::demoIdentity(demo::DemoModel::ZentraGT);
    recovery.featureLevel = 0xF8;

    seed(std::string("usb:") + sim::FakeHidAdapter::kAdapterPath);
    device->setIdentity(recovery);
    ASSERT_TRUE(device->addKnownFirmware(container));
    if (embeddedFirmwareIsStandIn()) {
        EXPECT_EQ(run({"flash", "--resume"}), 1);
        EXPECT_TRUE(has(err.str(), "stand-in firmware images, which never go to a real ESC"))
            << err.str();
        EXPECT_TRUE(device->uploadedImage().empty());
    } else {
        EXPECT_EQ(run({"flash", "--resume"}), 0) << err.str();
    }

    sim::EscSimulator served;
    sim::setUpDemoDevice(served, demo::DemoModel::ZentraGT);
    served.setIdentity(recovery);
    ASSERT_TRUE(served.addKnownFirmware(container));
    sim::EscService service(served);
    TcpServer server;
    ASSERT_TRUE(server.listen("127.0.0.1", 0)) << server.error();
    std::thread serving([&] { (void)server.run(service); });
    const std::string adapter = "tcp:127.0.0.1:" + std::to_string(server.port());
    const FlashEntry cut = seed(adapter);
    out.str("");
    err.str("");
    std::istringstream in;
    sim::FakeHidAdapter unused(*device, clock);
    const cli::Environment env{unused, SteadyClock::instance(), out, err, in, false};
    const int status = cli::run({"--adapter", adapter, "flash", "--resume"}, env);
    server.stop();
    serving.join();
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_TRUE(has(out.str(), "resuming the write of embedded image 128 (model 0x5A P1.1)"))
        << out.str();
    EXPECT_TRUE(has(out.str(), "Firmware check: the ESC reports P1.1, as written.")) << out.str();
    EXPECT_EQ(served.uploadedImage(), payload(container));
    const auto list = entries();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const FlashEntry& e) { return e.id == cut.id; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ(it->state, FlashState::Checked);
}

}  // namespace
}  // namespace torvik
