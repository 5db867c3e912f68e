// What the panel does after a firmware write, through the real window, session, link and the
// simulated ESC behind the fake USB adapter: the flash journal entry of every write, the check of
// what the ESC runs once it is back, and the offer to finish a write that was cut off, also after
// the panel was closed and started again.
#include <QDialog>
#include <QTemporaryDir>

#include <fstream>
#include <span>

#include <gtest/gtest.h>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/flash_journal.h"
#include "sim/demo_device.h"
#include "tests/support/firmware_images.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Titles = std::vector<std::string>;

constexpr const char* kNotFinished = "FIRMWARE UPDATE NOT FINISHED";
constexpr const char* kCheckFailed = "FIRMWARE CHECK FAILED";

// The journal the panel writes (the test's state folder).
std::vector<FlashEntry> journalEntries() {
    const auto folder = FlashJournal::defaultFolder();
    EXPECT_TRUE(folder.has_value());
    if (!folder)
        return {};
    FlashJournal journal(*folder, "test");
    std::string error;
    std::vector<FlashEntry> entries = journal.entries(error);
    EXPECT_EQ(error, "");
    return entries;
}

sim::SimIdentity mini(uint8_t level = 17) {
    return {.modelCode = 'X', .versionNumber = 21, .featureLevel = level};
}

sim::SimIdentity gt(uint8_t level = 17) {
    return {.modelCode = 'Z', .versionNumber = 21, .featureLevel = level};
}

// An ESC with its model's settings that knows `images` (a complete upload restarts it as the
// image's version at level 17).
std::function<void(sim::EscSimulator&)> escWith(const sim::SimIdentity& identity,
                                                std::vector<Bytes> images) {
    return [identity, images = std::move(images)](sim::EscSimulator& esc) {
        esc.setIdentity(identity);
        if (const auto model = demo::demoModelOfDevice(identity.modelCode))
            sim::loadDemoBlocks(esc, *model);
        for (const Bytes& image : images)
            ASSERT_TRUE(esc.addKnownFirmware(image));
    };
}

Bytes payload(const Bytes& container) {
    return {container.begin() + 9, container.end()};
}

class Files {
  public:
    QString write(const char* name, const Bytes& bytes) {
        const QString path = temp.filePath(QString::fromUtf8(name));
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    [[nodiscard]] std::filesystem::path backups() const {
        return temp.filePath(QStringLiteral("backups")).toStdString();
    }
    QTemporaryDir temp;
};

// Starts the write of a local file once the ESC is identified.
void flashFile(PanelRig& rig, const QString& file) {
    ASSERT_TRUE(pumpUntil([&] {
        return rig.dlg->session().deviceReady() && rig.dlg->identity().modelCode == 'X';
    })) << rig.text();
    rig.prompter.answerNextFile(file);
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
}

TEST(FlashFollowUp, LocalFileIsCheckedOnceTheEscIsBack) {
    struct Case {
        const char* what;
        bool takes;
        const char* line;
    };
    for (const Case c :
         {Case{"taken", true, "Firmware check: the ESC reports V2.3, as written."},
          Case{"not taken", false,
               "Firmware check: the ESC still reports V2.1, not V2.3: the update did not take."}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(*FlashJournal::defaultFolder());
        Files files;
        const Bytes image = testing::makeContainer(1028, 9, 3 * 1028, -1, 'X', 23);
        PanelRig rig(
            [&](sim::EscSimulator& esc) {
                escWith(mini(), {image})(esc);
                esc.faults().updateDoesNotTake = !c.takes;
            },
            {.backupFolder = files.backups()});
        // The entry is on disk before the first block goes out.
        std::optional<size_t> entriesAtFirstBlock;
        rig.spy.onLinkEvent = [&](CTorvikPanelDlg&, uintptr_t code, intptr_t argument) {
            if (code == WriteBlockStarted && argument == CmdWriteFirmware && !entriesAtFirstBlock)
                entriesAtFirstBlock = journalEntries().size();
        };
        flashFile(rig, files.write("mini23.fwu", image));
        ASSERT_TRUE(pumpUntil([&] { return rig.historyHas("Firmware check: "); })) << rig.text();
        pumpFor(std::chrono::milliseconds(100));
        EXPECT_EQ(entriesAtFirstBlock, std::optional<size_t>(1));
        EXPECT_TRUE(rig.historyHas(c.line)) << rig.text();
        EXPECT_EQ(rig.uploaded(), payload(image));

        const std::vector<FlashEntry> entries = journalEntries();
        ASSERT_EQ(entries.size(), 1u);
        const FlashEntry& e = entries[0];
        EXPECT_EQ(e.program, "torvik-panel");
        EXPECT_EQ(e.state, c.takes ? FlashState::Checked : FlashState::Failed);
        EXPECT_EQ(e.note, c.line);
        EXPECT_EQ(e.image.source, ImageSource::LocalFile);
        EXPECT_TRUE(e.image.origin.ends_with("mini23.fwu")) << e.image.origin;
        EXPECT_EQ(e.image.sha256, sha256Hex(image));
        EXPECT_EQ((ImageIdentity{'X', 'V', 23}), e.image.identity);
        EXPECT_EQ(e.esc.modelCode, 'X');
        EXPECT_EQ(e.esc.versionNumber, 21);
        EXPECT_EQ(e.blocksDone, 3u);
        EXPECT_EQ(e.blocksTotal, 3u);
        EXPECT_TRUE(e.backup.starts_with(files.backups().string())) << e.backup;

        const Titles titles = rig.boxTitles();
        EXPECT_EQ(std::count(titles.begin(), titles.end(), kCheckFailed), c.takes ? 0 : 1)
            << rig.text();
        if (!c.takes) {
            const auto& box = rig.prompter.questions().back();
            EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.line))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QStringLiteral("write the firmware again")));
        }
    }
}

// The two-stage automatic update: each stage has its entry, checked against its own image.
TEST(FlashFollowUp, EachStageOfTheAutomaticUpdateIsChecked) {
    std::vector<Bytes> images;
    for (const uint16_t id : embeddedFirmwareIds()) {
        const std::span<const uint8_t> item = embeddedFirmware(id);
        images.emplace_back(item.begin(), item.end());
    }
    Files files;
    PanelRig rig(escWith(gt(13), images),
                 {.allowStandInFirmware = true, .backupFolder = files.backups()});
    rig.prompter.answerNext(Prompter::Answer::Ok);
    ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra GT A3.0"; }))
        << rig.text();
    // The backup (model 'Z') fits the final firmware ('[') by row and holds nothing new.
    ASSERT_TRUE(pumpUntil([&] {
        return rig.historyHas("The ESC still holds the settings saved before the firmware update.");
    })) << rig.text();
    // The boxes stay as they were.
    EXPECT_EQ(rig.boxTitles(), (Titles{"UPDATE NOTICE", "UPDATE COMPLETED"}));
    EXPECT_TRUE(rig.historyHas("Firmware check: the ESC reports P1.1, as written.")) << rig.text();
    EXPECT_TRUE(rig.historyHas("Firmware check: the ESC reports A3.0, as written.")) << rig.text();

    const std::vector<FlashEntry> entries = journalEntries();
    ASSERT_EQ(entries.size(), 2u);
    for (const FlashEntry& e : entries) {
        EXPECT_EQ(e.image.source, ImageSource::Embedded);
        EXPECT_EQ(e.state, FlashState::Checked) << e.note;
        EXPECT_EQ(e.blocksDone, e.blocksTotal);
    }
    EXPECT_EQ(entries[0].image.embeddedId, 128);
    EXPECT_EQ(entries[1].image.embeddedId, 166);
    // The second stage's backup is the first stage's (none of its own).
    EXPECT_FALSE(entries[0].backup.empty());
    EXPECT_EQ(entries[1].esc.versionLetter, 'P');
}

const Bytes kMini23 = testing::makeContainer(1028, 9, 40 * 1028, -1, 'X', 23);

// A write of 40 blocks cut off after 10: the ESC restarts in recovery mode (or as `comesBack`).
// The panel asks to finish it (declined here: no answer queued).
void cutOff(PanelRig& rig, Files& files) {
    flashFile(rig, files.write("mini23.fwu", kMini23));
    ASSERT_TRUE(pumpUntil([&] {
        const Titles titles = rig.boxTitles();
        return std::count(titles.begin(), titles.end(), kNotFinished) == 1;
    })) << rig.text();
    EXPECT_TRUE(rig.historyHas("The firmware write stopped after 10 of 40 blocks.")) << rig.text();
    EXPECT_EQ(rig.statusLine(), "ESC Recovery Mode (V2.1)");
    const QString offer = rig.prompter.questions().back().text;
    EXPECT_TRUE(
        offer.contains(QStringLiteral("mini23.fwu (model 0x58 V2.3) stopped after 10 of "
                                      "40 blocks")))
        << offer.toStdString();
    // Declined: the entry stays for later.
    ASSERT_TRUE(pumpUntil([&] { return rig.historyHas("The unfinished firmware update stays"); }))
        << rig.text();
    const std::vector<FlashEntry> entries = journalEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].state, FlashState::Writing);
    EXPECT_EQ(entries[0].blocksDone, 10u);
    EXPECT_EQ(entries[0].blocksTotal, 40u);
}

void cutAfterTenBlocks(sim::EscSimulator& esc) {
    esc.faults().restartAfterBlock = 10;
    esc.faults().restartAs = sim::ComeBack::RecoveryMode;
}

// Cut off, declined, the panel closed; started again it offers the write once more, which sends
// the same image byte for byte, is checked, and is followed by the backup's restore offer.
TEST(FlashFollowUp, CutOffWriteIsFinishedAfterThePanelStartsAgain) {
    Files files;
    {
        PanelRig rig(
            [](sim::EscSimulator& esc) {
                escWith(mini(), {kMini23})(esc);
                cutAfterTenBlocks(esc);
            },
            {.backupFolder = files.backups()});
        cutOff(rig, files);
        EXPECT_EQ(rig.acceptedBlocks(), 10);
    }
    // The panel starts again; the ESC is still in recovery mode, its settings reset.
    PanelRig rig(
        [](sim::EscSimulator& esc) {
            escWith(mini(0xF8), {kMini23})(esc);
            Bytes params = *esc.block(CmdReadParamsExt);
            params[14] = static_cast<uint8_t>(params[14] ^ 0x01);
            esc.setBlock(CmdReadParamsExt, params);
        },
        {.backupFolder = files.backups()});
    std::vector<QString> offers;
    rig.dlg->settingsFiles().setDialogRunner([&](QDialog& dialog) {
        offers.push_back(dialog.windowTitle());
        return int{QDialog::Rejected};
    });
    rig.prompter.answerNext(Prompter::Answer::Yes);
    ASSERT_TRUE(pumpUntil([&] { return rig.historyHas("Firmware check: "); })) << rig.text();
    EXPECT_TRUE(rig.historyHas("Firmware check: the ESC reports V2.3, as written.")) << rig.text();
    EXPECT_EQ(rig.uploaded(), payload(kMini23));
    ASSERT_TRUE(pumpUntil([&] { return !offers.empty(); })) << rig.text();
    EXPECT_EQ(offers, (std::vector<QString>{QStringLiteral("Restore Settings")}));
    EXPECT_EQ(rig.boxTitles(), (Titles{kNotFinished}));
    // No second backup: the one from before the cut stands.
    EXPECT_FALSE(rig.historyHas("Settings backed up to ")) << rig.text();

    const std::vector<FlashEntry> entries = journalEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].state, FlashState::Checked);
    EXPECT_EQ(entries[0].attempts, 2u);
    EXPECT_EQ(entries[0].blocksDone, 40u);
}

// Another ESC on the port after the cut is not offered the image; the entry stays.
TEST(FlashFollowUp, AnotherEscIsNotOfferedTheImage) {
    Files files;
    PanelRig rig(
        [](sim::EscSimulator& esc) {
            escWith(mini(), {kMini23})(esc);
            cutAfterTenBlocks(esc);
        },
        {.backupFolder = files.backups()});
    cutOff(rig, files);
    const unsigned connection = rig.dlg->session().connection();
    rig.withDevice([](sim::EscSimulator& d) {
        d.setIdentity(gt());
        sim::loadDemoBlocks(d, demo::DemoModel::ZentraGT);
        d.restart();
    });
    ASSERT_TRUE(pumpUntil([&] {
        return rig.dlg->session().connection() > connection + 1 &&
               rig.statusLine() == "ESC Online Zentra GT V2.1";
    })) << rig.text();
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.boxTitles(), (Titles{kNotFinished}));
    EXPECT_EQ(rig.acceptedBlocks(), 10);
    const std::vector<FlashEntry> entries = journalEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].state, FlashState::Writing);
}

}  // namespace
}  // namespace torvik::test
