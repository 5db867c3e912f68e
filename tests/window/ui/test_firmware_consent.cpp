// Every firmware write answers to a choice made on its connection, through the real window,
// session, link and the simulated ESC (threaded): ESCs that restart early or late, or do not take
// an update; the update that ends without a write; the save refused while firmware is written;
// the demo's edits; closing during a write; and a journal entry that was forced onto another
// model.
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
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

using namespace panel_id;
using Bytes = std::vector<uint8_t>;
using Titles = std::vector<std::string>;
using A = Prompter::Answer;

constexpr size_t kImageHeader = 9;

Bytes payload(uint16_t id) {
    const std::span<const uint8_t> item = embeddedFirmware(id);
    return {item.begin() + kImageHeader, item.end()};
}

sim::SimIdentity identity(uint8_t model, uint8_t level) {
    return {.modelCode = model, .versionNumber = 21, .featureLevel = level};
}

// The ESC with its model's settings, knowing the panel's embedded images.
std::function<void(sim::EscSimulator&)> esc(
    const sim::SimIdentity& id, const std::function<void(sim::EscSimulator&)>& more = {}) {
    return [id, more](sim::EscSimulator& d) {
        d.setIdentity(id);
        if (const auto model = demo::demoModelOfDevice(id.modelCode))
            sim::loadDemoBlocks(d, *model);
        for (const uint16_t image : embeddedFirmwareIds()) {
            const std::span<const uint8_t> item = embeddedFirmware(image);
            ASSERT_TRUE(d.addKnownFirmware({item.begin(), item.end()})) << image;
        }
        if (more)
            more(d);
    };
}

// The ESC without settings blocks: its settings cannot be backed up.
std::function<void(sim::EscSimulator&)> escWithoutSettings(const sim::SimIdentity& id) {
    return [id](sim::EscSimulator& d) {
        d.setIdentity(id);
        for (const uint16_t image : embeddedFirmwareIds()) {
            const std::span<const uint8_t> item = embeddedFirmware(image);
            ASSERT_TRUE(d.addKnownFirmware({item.begin(), item.end()})) << image;
        }
    };
}

struct RigFolder {
    QTemporaryDir temp;
};

// The rig with stand-in images allowed, backups and the flash journal in a folder of its own,
// the ESC behind the fake USB adapter that stays plugged in (the link finds a restarted ESC by
// itself).
class Rig : public RigFolder, public PanelRig {
  public:
    explicit Rig(const std::function<void(sim::EscSimulator&)>& setUp, RigOptions options = {})
        : PanelRig(setUp, withDefaults(options)) {
        // Before any event is handled: the identification reads the journal.
        dlg->session().firmware().setJournalFolder(
            temp.filePath(QStringLiteral("journal")).toStdString());
    }

    [[nodiscard]] int blocksWritten(uint8_t code) const {
        const auto started = MessageSpy::args(spy.linkEvents, WriteBlockStarted);
        return static_cast<int>(std::count(started.begin(), started.end(), code));
    }
    [[nodiscard]] size_t titled(const std::string& title) const {
        const Titles titles = boxTitles();
        return static_cast<size_t>(std::count(titles.begin(), titles.end(), title));
    }
    [[nodiscard]] Titles open() const {
        Titles titles;
        for (const QString& t : prompter.openTitles())
            titles.push_back(t.toStdString());
        return titles;
    }
    // The position in the status history of the first line starting with `start`.
    [[nodiscard]] std::optional<size_t> historyAt(const std::string& start) const {
        const Lines lines = history();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].starts_with(start))
                return i;
        return std::nullopt;
    }

  private:
    RigOptions withDefaults(RigOptions options) {
        options.allowStandInFirmware = true;
        if (!options.backupFolder)
            options.backupFolder = temp.filePath(QStringLiteral("backups")).toStdString();
        return options;
    }
};

// A Mini at level 11 takes the write but neither restarts nor changes: one OK is one 0x81 write
// and one 0x88 write of the same image; the identification after them asks again.
TEST(FirmwareConsent, AnUpdateThatDoesNotTakeIsWrittenOncePerAnswer) {
    Rig rig(esc(identity('X', 11),
                [](sim::EscSimulator& d) { d.faults().updateWithoutRestart = true; }));
    rig.prompter.answerNext(A::Ok);
    rig.prompter.answerNext(A::Ok);  // the completion box
    rig.prompter.holdUnanswered(true);
    ASSERT_TRUE(pumpUntil([&] { return rig.titled("UPDATE NOTICE") == 2; })) << rig.text();
    pumpFor(std::chrono::milliseconds(2500));
    EXPECT_EQ(rig.open(), Titles{"UPDATE NOTICE"});
    EXPECT_EQ(rig.blocksWritten(CmdWriteFirmware), 96);
    EXPECT_EQ(rig.blocksWritten(CmdWriteFirmwareAlt), 96);
    EXPECT_EQ(rig.updates(), 2);  // the sim counts both uploads of the image
    // Declined now: nothing more.
    ASSERT_TRUE(rig.prompter.answerOpen(A::Cancel));
    pumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(rig.blocksWritten(CmdWriteFirmware), 96);
    EXPECT_EQ(rig.blocksWritten(CmdWriteFirmwareAlt), 96);
}

// The ESC restarts when the backup reads its settings and announces itself at once, over the
// Wi-Fi adapter, repeating an unanswered announcement soon or late: nothing is written, the
// notice asks again.
TEST(FirmwareConsent, ARestartDuringTheBackupIsAskedAgain) {
    for (const uint32_t announceMs : {200u, 1000u}) {
        SCOPED_TRACE(announceMs);
        Rig rig(esc(identity('X', 11),
                    [](sim::EscSimulator& d) { d.faults().restartOnCode = CmdReadParamsExt; }),
                {.via = Via::Tcp, .announceMs = announceMs});
        ASSERT_TRUE(rig.listening);
        rig.prompter.answerNext(A::Ok);
        rig.prompter.holdUnanswered(true);
        ASSERT_TRUE(pumpUntil([&] { return rig.titled("UPDATE NOTICE") == 2; })) << rig.text();
        pumpFor(std::chrono::milliseconds(500));
        EXPECT_TRUE(rig.logHas(
            "The ESC went away before its settings were backed up; no firmware was written."));
        EXPECT_EQ(rig.open(), Titles{"UPDATE NOTICE"});
        EXPECT_EQ(rig.blocksWritten(CmdWriteFirmware), 0);
    }
}

// The Mini restarts 1.5 s after the last block and is polled before that on its old firmware.
// The completion box stays; the check and the restore offer follow its answer, for the ESC that
// runs the new firmware.
TEST(FirmwareConsent, CheckAndRestoreOfferFollowTheCompletionBoxOnTheNewFirmware) {
    Rig rig(esc(identity('X', 12),
                [](sim::EscSimulator& d) { d.faults().updateRestartDelayMs = 1500; }));
    int offers = 0;
    std::optional<size_t> offeredAt;
    rig.dlg->settingsFiles().setDialogRunner([&](QDialog&) {
        ++offers;
        offeredAt = rig.history().size();
        return int{QDialog::Rejected};
    });
    rig.prompter.answerNext(A::Ok);
    rig.prompter.holdUnanswered(true);
    // Once the upload is complete the new firmware comes up with its settings reset.
    ASSERT_TRUE(pumpUntil([&] { return rig.updates() == 1; })) << rig.text();
    rig.withDevice([](sim::EscSimulator& d) {
        Bytes reset = *d.block(CmdReadParamsExt);
        reset[14] = static_cast<uint8_t>(reset[14] ^ 0x01);
        d.setBlock(CmdReadParamsExt, reset);
    });
    ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra Mini B3.1"; }))
        << rig.text();
    pumpFor(std::chrono::milliseconds(500));
    EXPECT_EQ(rig.open(), Titles{"UPDATE COMPLETED"});
    EXPECT_FALSE(rig.historyAt("Firmware check:").has_value()) << rig.text();
    EXPECT_EQ(offers, 0);

    ASSERT_TRUE(rig.prompter.answerOpen(A::Ok));
    ASSERT_TRUE(pumpUntil([&] { return offers == 1; })) << rig.text();
    const auto checked = rig.historyAt("Firmware check: the ESC reports B3.1, as written.");
    ASSERT_TRUE(checked.has_value()) << rig.text();
    EXPECT_LT(*checked, *offeredAt);
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(offers, 1);
}

// A first stage cut off after 10 blocks leaves the GT in recovery mode; Yes writes it again, then
// the second stage follows and the completion box ends the update.
TEST(FirmwareConsent, AResumedFirstStageIsFollowedByItsSecondStage) {
    Rig rig(esc(identity('Z', 13), [](sim::EscSimulator& d) {
        d.faults().restartAfterBlock = 10;
        d.faults().restartAs = sim::ComeBack::RecoveryMode;
    }));
    rig.prompter.answerNext(A::Ok);   // the notice
    rig.prompter.answerNext(A::Yes);  // finish the cut-off write
    rig.prompter.answerNext(A::Ok);   // the completion box
    ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra GT A3.0"; },
                          std::chrono::seconds(40)))
        << rig.text();
    PanelFixture::pump();
    EXPECT_EQ(rig.boxTitles(),
              (Titles{"UPDATE NOTICE", "FIRMWARE UPDATE NOT FINISHED", "UPDATE COMPLETED"}));
    EXPECT_EQ(rig.updates(), 2);
    EXPECT_EQ(rig.blocksWritten(CmdWriteFirmware), 10 + 1 + 96 + 76);
    const Bytes uploaded = rig.uploaded();
    const Bytes second = payload(166);
    ASSERT_GE(uploaded.size(), second.size());
    EXPECT_TRUE(std::equal(second.begin(), second.end(), uploaded.end() - second.size()));
    EXPECT_FALSE(rig.dlg->session().secondStage());
}

// An accepted update that ends without a write leaves the ESC as a declined notice does: No in
// SETTINGS BACKUP, or a journal that cannot be written.
TEST(FirmwareConsent, AnUpdateEndingWithoutAWriteLeavesTheSettingsUsable) {
    for (const bool noJournal : {false, true}) {
        SCOPED_TRACE(noJournal);
        // Without settings blocks the backup cannot be read; with them, the journal refuses.
        Rig rig(noJournal ? esc(identity('X', 12)) : escWithoutSettings(identity('X', 12)));
        if (noJournal) {
            const std::string blocker = rig.temp.filePath(QStringLiteral("file")).toStdString();
            std::ofstream(blocker) << "x";
            rig.dlg->session().firmware().setJournalFolder(std::filesystem::path(blocker) /
                                                           "journal");
        }
        rig.prompter.answerNext(A::Ok);
        rig.prompter.answerNext(A::No);  // SETTINGS BACKUP
        ASSERT_TRUE(pumpUntil([&] {
            return noJournal ? rig.historyHas("No firmware was written: the flash journal")
                             : rig.logHas("Firmware update cancelled; nothing was written.");
        })) << rig.text();
        ASSERT_TRUE(pumpUntil([&] { return rig.control(kEscSetup)->isEnabled(); })) << rig.text();
        EXPECT_TRUE(rig.control(kFirmwareUpdate)->isEnabled());
        EXPECT_EQ(rig.blocksWritten(CmdWriteFirmware), 0);
        EXPECT_FALSE(rig.dlg->session().updateAccepted());
        EXPECT_FALSE(rig.dlg->session().settingsBlocked());
    }
}

// Save while the firmware is backed up: nothing is written, a box says so, the changes stay
// pending, and the close question asks again; Yes in PENDING CHANGES keeps the window open.
TEST(FirmwareConsent, ARefusedSaveKeepsTheChangesPending) {
    const Bytes image = testing::makeContainer(1028, 9, 3 * 1028, -1, 'Z', 30);
    Rig rig(esc(identity('Z', 17)));
    rig.setUpPages();
    QSlider* slider = rig.dlg->pages().row(0).slider.get();
    slider->setValue(slider->value() == slider->minimum() ? slider->maximum() : slider->minimum());
    PanelFixture::pump();
    ASSERT_TRUE(rig.dlg->model().HasPendingChanges());
    // The backup's read waits for an ESC that does not answer.
    rig.withDevice([](sim::EscSimulator& d) {
        d.faults().noAnswerCodes = {CmdReadParamsExt, CmdReadParams};
    });
    const QString file = rig.temp.filePath(QStringLiteral("gt.fwu"));
    std::ofstream(file.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    rig.prompter.answerNextFile(file);
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
    ASSERT_TRUE(
        pumpUntil([&] { return rig.dlg->session().state() == ConnectionState::BackingUp; }));

    EXPECT_FALSE(rig.dlg->SaveParams());
    EXPECT_TRUE(rig.dlg->model().HasPendingChanges());
    ASSERT_FALSE(rig.prompter.questions().empty());
    EXPECT_EQ(rig.prompter.questions().back().title.toStdString(), "SETTINGS NOT SAVED");
    EXPECT_EQ(rig.prompter.questions().back().text.toStdString(),
              "The settings were not saved: A firmware update is running; nothing else is sent "
              "to the ESC until it ends.\n\nYour changes are kept; save them again when the ESC "
              "is ready.");

    rig.prompter.answerNext(A::Yes);  // PENDING CHANGES: save
    rig.dlg->requestClose();
    PanelFixture::pump();
    EXPECT_TRUE(rig.dlg->isVisible());
    EXPECT_FALSE(rig.dlg->closingAfterSave());
    EXPECT_TRUE(rig.dlg->model().HasPendingChanges());
    EXPECT_TRUE(rig.lastWrite(CmdWriteParamsExt).empty());
}

// A slider moved before the demo's simulated read ends keeps its value.
TEST(FirmwareConsent, DemoEditsMadeBeforeTheDemoReadEndsStay) {
    Rig rig({}, {.plugged = false});
    rig.dlg->OnDemoMode('Z');
    ASSERT_TRUE(pumpUntil([&] { return rig.dlg->pages().rowCount() > 0; }));
    QSlider* slider = rig.dlg->pages().row(0).slider.get();
    const int edited = slider->value() == slider->minimum() ? slider->maximum() : slider->minimum();
    slider->setValue(edited);
    ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Getting AttribTable... Done."); }));
    PanelFixture::pump();
    EXPECT_TRUE(rig.dlg->model().HasPendingChanges());
    EXPECT_EQ(rig.dlg->pages().row(0).slider->value(), edited);
}

// Closing while firmware blocks go out asks first; No keeps the window and the write; a question
// left open goes when the write ends.
TEST(FirmwareConsent, ClosingDuringAWriteAsksFirst) {
    for (const std::optional<A> answer :
         {std::optional(A::No), std::optional(A::Yes), std::optional<A>()}) {
        SCOPED_TRACE(!answer ? "none" : *answer == A::Yes ? "Yes" : "No");
        // A full-speed USB adapter: the write of 255 blocks takes seconds.
        const Bytes image = testing::makeContainer(1028, 9, 255 * 1028, -1, 'Z', 30);
        Rig rig(esc(identity('Z', 17),
                    [&](sim::EscSimulator& d) { ASSERT_TRUE(d.addKnownFirmware(image)); }),
                {.paced = true});
        ASSERT_TRUE(pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra GT V2.1"; }));
        const QString file = rig.temp.filePath(QStringLiteral("gt.fwu"));
        std::ofstream(file.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        rig.prompter.answerNextFile(file);
        rig.dlg->firmwareUi().OnSelectUpgradeFile();
        rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
        ASSERT_TRUE(pumpUntil([&] { return rig.dlg->session().firmwareBeingWritten(); }))
            << rig.text();
        rig.prompter.holdUnanswered(true);
        rig.dlg->requestClose();
        PanelFixture::pump();
        ASSERT_EQ(rig.open(), Titles{"FIRMWARE UPDATE RUNNING"});
        EXPECT_EQ(rig.prompter.questions().back().text.toStdString(),
                  "A firmware update is being written; closing now leaves the ESC unusable "
                  "until it is finished. Close anyway?");
        EXPECT_TRUE(rig.dlg->isVisible());
        if (!answer) {
            ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Updating Firmware Completed."); }))
                << rig.text();
            PanelFixture::pump();
            EXPECT_EQ(rig.open(), Titles{});
            EXPECT_TRUE(rig.logHas("The firmware write has ended; the window stays open."));
            EXPECT_TRUE(rig.dlg->isVisible());
            continue;
        }
        ASSERT_TRUE(rig.prompter.answerOpen(*answer));
        PanelFixture::pump();
        if (*answer == A::Yes) {
            EXPECT_FALSE(rig.dlg->isVisible());
            continue;
        }
        EXPECT_TRUE(rig.dlg->isVisible());
        ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Updating Firmware Completed."); }))
            << rig.text();
    }
}

// A journal entry records that another model's image was forced onto this ESC: the panel never
// writes it, and says how to finish it.
TEST(FirmwareConsent, AForcedJournalEntryIsNotWrittenByThePanel) {
    const Bytes image = testing::makeContainer(1028, 9, 3 * 1028, -1, 'X', 30);
    Rig rig(esc(identity('Z', 17)), {.plugged = false});
    const auto folder = rig.dlg->session().firmware().journalFolder();
    ASSERT_TRUE(folder.has_value());
    FlashJournal journal(*folder, "torvik-cli");
    FlashEntry entry;
    entry.port = flashPortKey(std::string("usb:") + sim::FakeHidAdapter::kAdapterPath);
    entry.esc = DeviceIdentity{'Z', 0xA8, 'V', 21, 17, 0, 0xFF, 0xFF};
    entry.image.source = ImageSource::LocalFile;
    entry.image.origin = "/tmp/mini.fwu";
    entry.image.identity = {'X', 'A', 30};
    entry.image.blocks = 3;
    entry.image.forced = true;
    entry.blocksTotal = 3;
    entry.blocksDone = 1;
    std::string error;
    ASSERT_TRUE(journal.begin(entry, image, error)) << error;

    rig.prompter.holdUnanswered(true);
    rig.adapter.plug();
    rig.dlg->OnDeviceChange({HidChange::Added, sim::FakeHidAdapter::kAdapterPath});
    ASSERT_TRUE(pumpUntil([&] { return rig.historyHas("The unfinished write of mini.fwu"); }))
        << rig.text();
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(
        rig.historyHas("The unfinished write of mini.fwu (model 0x58 A3.0) was for another "
                       "ESC model; the panel does not write it. torvik-cli flash --resume "
                       "--force finishes it."))
        << rig.text();
    EXPECT_EQ(rig.titled("FIRMWARE UPDATE NOT FINISHED"), 0u);
    EXPECT_EQ(rig.blocksWritten(CmdWriteFirmware), 0);
}

}  // namespace
}  // namespace torvik::test
