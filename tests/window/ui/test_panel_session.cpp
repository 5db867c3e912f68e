// The window on its session against the simulated ESC: link operations asked for while another
// runs on a slow Wi-Fi adapter wait their turn, and the real boxes stay on screen until answered,
// whatever link events arrive meanwhile, or until the connection they ask about ends.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <span>

#include <gtest/gtest.h>

#include "datalog/model/blackbox_summary.h"
#include "datalog/ui/datalog_dialog.h"
#include "firmware/model/embedded_catalogue.h"
#include "settings/model/backup_store.h"
#include "sim/blackbox_gen.h"
#include "sim/demo_device.h"
#include "tests/support/firmware_images.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using Bytes = std::vector<uint8_t>;

// A Wi-Fi adapter that passes on 2 bytes per millisecond.
constexpr size_t kSlowAdapter = 2;
constexpr const char* kGtOnline = "ESC Online Zentra GT V2.1";

// A Zentra GT at level 17 with its settings and a BlackBox.
sim::GeneratedBlackBox gtWithBlackBox(sim::EscSimulator& esc) {
    sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
    esc.setIdentity({.modelCode = 'Z', .versionNumber = 21, .featureLevel = 17});
    sim::BlackBoxGenOptions options;
    options.seed = 3;
    sim::GeneratedBlackBox box = sim::generateBlackBox(options);
    sim::installBlackBox(esc, box);
    return box;
}

QString summaryOf(const sim::GeneratedBlackBox& box) {
    return QString::fromStdU16String(
        datalog::ShowBlackBoxSummary(box.head, box.data, static_cast<uint16_t>(box.data.size())));
}

// The codes of the transfers the window saw end, in order.
std::vector<intptr_t> ended(const MessageSpy& spy) {
    std::vector<intptr_t> codes;
    for (const auto& [code, argument] : spy.linkEvents)
        if (code == ReadDone || code == WriteDone)
            codes.push_back(argument);
    return codes;
}

TEST(SlowAdapter, DataLogDuringEscSetupWaitsForTheSettingsAndSaveWorksAfterwards) {
    sim::GeneratedBlackBox box;
    PanelRig rig([&](sim::EscSimulator& esc) { box = gtWithBlackBox(esc); },
                 {.via = Via::Tcp, .maxBytesPerMs = kSlowAdapter});
    ASSERT_TRUE(rig.listening);
    ASSERT_TRUE(pumpUntil([&] {
        return rig.statusLine() == kGtOnline && rig.control(kEscSetup)->isEnabled();
    })) << rig.text();

    rig.click(kEscSetup);
    ASSERT_EQ(rig.dlg->session().state(), ConnectionState::ReadingSettings);
    rig.dlg->menuItem(kMenuDataLog)->trigger();
    // Both arrive, the pages first; nothing failed.
    ASSERT_TRUE(pumpUntil([&] {
        return rig.dlg->dataLogDialog()->summaryText() == summaryOf(box);
    })) << rig.text();
    EXPECT_TRUE(rig.control(kSave)->isVisible());
    EXPECT_FALSE(rig.dlg->session().linkHeld());
    EXPECT_EQ(ended(rig.spy), (std::vector<intptr_t>{CmdReadParamsExt, CmdReadAttribTable,
                                                     CmdReadBlackBoxHead, CmdReadBlackBoxData}));
    for (const std::string failure :
         {"Read operation Fail!", "Fail to get Parameters!", "Fail to get Attribute Table!"})
        EXPECT_FALSE(rig.logHas(failure)) << rig.text();

    // Save, then Reset Profile, each written and read back.
    const auto forwardPower = [&] { return rig.row(QStringLiteral("Forward Power")).slider.get(); };
    const int edited = forwardPower()->value() == 80 ? 81 : 80;
    forwardPower()->setValue(edited);
    PanelFixture::pump();
    rig.click(kSave);
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Getting AttribTable... Done.") == 2; }))
        << rig.text();
    PanelFixture::pump();
    EXPECT_EQ(forwardPower()->value(), edited);
    EXPECT_FALSE(rig.control(kSave)->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return rig.control(kResetProfile)->isEnabled(); }));
    rig.click(kResetProfile);
    ASSERT_TRUE(pumpUntil([&] { return rig.logCount("Getting AttribTable... Done.") == 3; }))
        << rig.text();
    EXPECT_EQ(rig.logCount("Save Parameters... Done."), 2u);
}

// Settings read for a file while the BlackBox is read, and a firmware write asked for while the
// pages are read: each waits for the running one; the transfers never interleave.
TEST(SlowAdapter, RequestsDuringAReadWaitTheirTurn) {
    QTemporaryDir temp;
    const Bytes image = testing::makeContainer(1028, 9, 2 * 1028, -1, 'Z', 30);
    const QString firmware = temp.filePath(QStringLiteral("gt.fwu"));
    std::ofstream(firmware.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    PanelRig rig([&](sim::EscSimulator& esc) { (void)gtWithBlackBox(esc); },
                 {.via = Via::Tcp,
                  .maxBytesPerMs = kSlowAdapter,
                  .backupFolder = temp.filePath(QStringLiteral("backups")).toStdString()});
    ASSERT_TRUE(rig.listening);
    ASSERT_TRUE(pumpUntil([&] { return rig.dlg->menuItem(kMenuSaveSettings)->isEnabled(); }))
        << rig.text();

    rig.dlg->menuItem(kMenuDataLog)->trigger();
    ASSERT_EQ(rig.dlg->session().state(), ConnectionState::ReadingBlackBox);
    rig.prompter.answerNextSaveFile(temp.filePath(QStringLiteral("race")));
    rig.dlg->menuItem(kMenuSaveSettings)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return rig.historyHas("Settings saved to "); })) << rig.text();
    EXPECT_EQ(ended(rig.spy), (std::vector<intptr_t>{CmdReadBlackBoxHead, CmdReadBlackBoxData,
                                                     CmdReadParamsExt, CmdReadAttribTable}));

    rig.spy.linkEvents.clear();
    rig.click(kEscSetup);
    rig.prompter.answerNextFile(firmware);
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
    EXPECT_FALSE(rig.dlg->menuItem(kMenuLoadSettings)->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return rig.spy.seen(WriteDone, CmdWriteFirmware); })) << rig.text();
    // The pages' reads, the backup's reads, then the image.
    EXPECT_EQ(ended(rig.spy),
              (std::vector<intptr_t>{CmdReadParamsExt, CmdReadAttribTable, CmdReadParamsExt,
                                     CmdReadAttribTable, CmdWriteFirmware}));
    EXPECT_FALSE(rig.spy.seen(ReadFailed)) << rig.text();
    EXPECT_FALSE(rig.spy.seen(WriteFailed)) << rig.text();
}

// The panel's own boxes (QtPrompter: a modal QMessageBox on screen); once a box shows, the script
// of its title runs while it is open and may answer it by clicking a button, or leave it open.
// The script gets the box guarded: the session may take it away while the script waits.
class OpenBoxPrompter final : public Prompter {
  public:
    using Script = std::function<std::optional<Answer>(QPointer<QMessageBox>)>;

    [[nodiscard]] std::unique_ptr<OpenBox> open(QWidget* parent, const QString& title,
                                                const QString& text, Buttons buttons, Icon icon,
                                                Answered answered, bool defaultNo) override {
        titles.push_back(title.toStdString());
        std::unique_ptr<OpenBox> box =
            real_.open(parent, title, text, buttons, icon, std::move(answered), defaultNo);
        QTimer::singleShot(0, parent, [this, title] {
            QPointer<QMessageBox> shown =
                qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown || shown->windowTitle() != title)
                return;
            const auto script = scripts.find(title.toStdString());
            if (script == scripts.end())
                return;
            const std::optional<Answer> answer = script->second(shown);
            if (answer && shown)
                click(*shown, *answer);
        });
        return box;
    }
    [[nodiscard]] Answer ask(QWidget* parent, const QString& title, const QString& text,
                             Buttons buttons, Icon icon) override {
        titles.push_back(title.toStdString());
        return real_.ask(parent, title, text, buttons, icon);
    }
    [[nodiscard]] QString openFile(QWidget*, const QString&, const QString&,
                                   const QString&) override {
        return file;
    }
    [[nodiscard]] QString saveFile(QWidget*, const QString&, const QString&, const QStringList&,
                                   int&) override {
        return {};
    }
    static void click(QMessageBox& box, Answer answer) {
        const QMessageBox::StandardButton button = answer == Answer::Ok    ? QMessageBox::Ok
                                                   : answer == Answer::Yes ? QMessageBox::Yes
                                                   : answer == Answer::No  ? QMessageBox::No
                                                                           : QMessageBox::Cancel;
        if (QAbstractButton* b = box.button(button))
            b->click();
    }

    std::map<std::string, Script> scripts;
    std::vector<std::string> titles;
    QString file;

  private:
    QtPrompter real_;
};

// What the box rig holds before its window is made: the boxes' prompter and the backup folder.
struct BoxRigParts {
    QTemporaryDir temp;
    OpenBoxPrompter boxes;
};

// The shared rig with real message boxes, stand-in images allowed and backups in its own folder.
class BoxRig : public BoxRigParts, public PanelRig {
  public:
    explicit BoxRig(const std::function<void(sim::EscSimulator&)>& setUp,
                    bool unplugOnRestart = false)
        : PanelRig(setUp, {.unplugOnRestart = unplugOnRestart,
                           .allowStandInFirmware = true,
                           .backupFolder = temp.filePath(QStringLiteral("backups")).toStdString(),
                           .prompter = &boxes}),
          unplugOnRestart_(unplugOnRestart) {}

    // The ESC restarts (as `identity`) and is identified again, the box still open.
    bool restartAndAwaitIdentity(const sim::SimIdentity& identity, const std::string& online) {
        const unsigned connection = dlg->session().connection();
        withDevice([&](sim::EscSimulator& d) {
            d.setIdentity(identity);
            d.restart();
        });
        if (unplugOnRestart_) {
            if (!pumpUntil([&] { return !dlg->session().deviceReady(); }))
                return false;
            adapter.plug();
        }
        return pumpUntil(
            [&] { return dlg->session().connection() > connection + 1 && statusLine() == online; });
    }

  private:
    bool unplugOnRestart_;
};

sim::SimIdentity gt(uint8_t level) {
    return {.modelCode = 'Z', .versionNumber = 21, .featureLevel = level};
}

// The notice asks about the connection it was shown for: when the ESC restarts, the box goes
// unanswered with a status line, and the ESC identified again is asked anew.
TEST(OpenBoxes, UpdateNoticeIsWithdrawnWhenTheEscRestartsAndAskedAnew) {
    BoxRig rig([](sim::EscSimulator& esc) {
        sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
        esc.setIdentity(gt(12));
    });
    bool withdrawn = false;
    int notices = 0;
    rig.boxes.scripts["UPDATE NOTICE"] = [&](QPointer<QMessageBox> box) {
        if (++notices > 1)
            return std::optional(Prompter::Answer::Cancel);
        withdrawn = rig.restartAndAwaitIdentity(gt(12), kGtOnline) && (!box || !box->isVisible());
        return std::optional(Prompter::Answer::Ok);
    };
    ASSERT_TRUE(pumpUntil([&] { return notices == 2; }));
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(withdrawn);
    EXPECT_TRUE(rig.historyHas("The ESC went away: \"UPDATE NOTICE\" is closed unanswered."));
    // Cancel answered the second connection's notice: nothing was backed up or written.
    EXPECT_EQ(rig.acceptedBlocks(), 0);
    EXPECT_FALSE(rig.dlg->session().updateAccepted());
    EXPECT_TRUE(rig.dlg->control(kEscSetup)->isEnabled());
}

// After a single-stage update the ESC is silent until it restarts 0.2 s, 3 s or 8 s after the
// last block (the link loses it when it stays silent long enough) and is identified again behind
// the completion box, which stays until OK.
TEST(OpenBoxes, CompletionBoxStaysWhileTheEscRestartsBehindIt) {
    for (const int delayMs : {200, 3000, 8000}) {
        SCOPED_TRACE(delayMs);
        BoxRig rig([](sim::EscSimulator& esc) {
            sim::loadDemoBlocks(esc, demo::DemoModel::ZentraMini);
            esc.setIdentity({.modelCode = 'X', .versionNumber = 21, .featureLevel = 12});
        });
        rig.boxes.scripts["UPDATE NOTICE"] = [](QPointer<QMessageBox>) {
            return std::optional(Prompter::Answer::Ok);
        };
        bool stillOpen = false;
        rig.boxes.scripts["UPDATE COMPLETED"] = [&](QPointer<QMessageBox> box) {
            rig.withDevice(
                [](sim::EscSimulator& d) { d.faults().silentAfterBytes = d.bytesSent(); });
            pumpFor(std::chrono::milliseconds(delayMs));
            const bool openBefore = box && box->isVisible();
            rig.withDevice([](sim::EscSimulator& d) {
                d.faults().silentAfterBytes = -1;
                d.setIdentity({.modelCode = 'X',
                               .versionLetter = 'B',
                               .versionNumber = 31,
                               .featureLevel = 17});
                d.restart();
            });
            stillOpen =
                openBefore &&
                pumpUntil([&] { return rig.statusLine() == "ESC Online Zentra Mini B3.1"; }) &&
                box && box->isVisible();
            return std::optional(Prompter::Answer::Ok);
        };
        ASSERT_TRUE(pumpUntil([&] { return rig.boxes.titles.size() >= 2; }));
        pumpFor(std::chrono::milliseconds(200));
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(rig.boxes.titles,
                  (std::vector<std::string>{"UPDATE NOTICE", "UPDATE COMPLETED"}));
        EXPECT_EQ(rig.statusLine(), "ESC Online Zentra Mini B3.1");
        EXPECT_TRUE(rig.dlg->control(kEscSetup)->isEnabled());
    }
}

// The backup question belongs to the write it asks about: a restart ends both, unanswered.
TEST(OpenBoxes, BackupQuestionIsWithdrawnWhenTheEscRestartsAndNothingIsWritten) {
    const Bytes image = testing::makeContainer(1028, 9, 2 * 1028, -1, 'Z', 30);
    // No settings blocks: the backup cannot be read.
    BoxRig rig([](sim::EscSimulator& esc) { esc.setIdentity(gt(17)); });
    const QString file = rig.temp.filePath(QStringLiteral("gt.fwu"));
    std::ofstream(file.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    bool withdrawn = false;
    rig.boxes.scripts["SETTINGS BACKUP"] = [&](QPointer<QMessageBox> box) {
        withdrawn = rig.restartAndAwaitIdentity(gt(17), kGtOnline) && (!box || !box->isVisible());
        return std::optional(Prompter::Answer::Yes);
    };
    ASSERT_TRUE(pumpUntil(
        [&] { return rig.statusLine() == kGtOnline && rig.dlg->control(kEscSetup)->isEnabled(); }));
    rig.boxes.file = file;
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
    ASSERT_TRUE(pumpUntil([&] { return !rig.boxes.titles.empty(); }));
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(withdrawn);
    EXPECT_TRUE(rig.historyHas("The ESC went away: \"SETTINGS BACKUP\" is closed unanswered."));
    EXPECT_EQ(rig.boxes.titles, (std::vector<std::string>{"SETTINGS BACKUP"}));
    EXPECT_EQ(rig.acceptedBlocks(), 0);
}

TEST(OpenBoxes, RestoreOfferOutlivesARestartAndWritesNothingAfterIt) {
    const Bytes image = testing::makeContainer(1028, 9, 2 * 1028, -1, 'Z', 30);
    BoxRig rig(
        [&](sim::EscSimulator& esc) {
            sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
            esc.setIdentity(gt(17));
            ASSERT_TRUE(esc.addKnownFirmware(image));
        },
        /*unplugOnRestart=*/true);
    const QString file = rig.temp.filePath(QStringLiteral("gt.fwu"));
    std::ofstream(file.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const auto escBlock = [&](uint8_t code) {
        Bytes b;
        rig.adapter.withDevice([&](sim::EscSimulator& d) {
            if (const auto* block = code == CmdWriteParamsExt ? d.lastWrite(code) : d.block(code))
                b = *block;
        });
        return b;
    };
    ASSERT_TRUE(pumpUntil(
        [&] { return rig.statusLine() == kGtOnline && rig.dlg->control(kEscSetup)->isEnabled(); }));
    const Bytes before = escBlock(CmdReadParamsExt);

    // The update (backed up first); the ESC comes back with its settings reset.
    rig.boxes.file = file;
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
    ASSERT_TRUE(
        pumpUntil([&] { return !rig.adapter.connected() && !rig.dlg->session().deviceReady(); }));
    Bytes reset = before;
    reset[14] = static_cast<uint8_t>(reset[14] ^ 0x01);
    rig.adapter.withDevice([&](sim::EscSimulator& d) { d.setBlock(CmdReadParamsExt, reset); });

    // The comparison offered stays open while the ESC restarts once more.
    bool stillOpen = false;
    int offers = 0;
    rig.dlg->settingsFiles().setDialogRunner([&](QDialog& dialog) {
        ++offers;
        QTimer::singleShot(0, &dialog, [&] {
            stillOpen = rig.restartAndAwaitIdentity({.modelCode = 'Z',
                                                     .versionLetter = 'V',
                                                     .versionNumber = 30,
                                                     .featureLevel = 17},
                                                    "ESC Online Zentra GT V3.0") &&
                        dialog.isVisible();
            dialog.accept();
        });
        return dialog.exec();
    });
    rig.adapter.plug();
    ASSERT_TRUE(pumpUntil([&] { return offers == 1 && stillOpen; }));
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(escBlock(CmdWriteParamsExt).empty());
    EXPECT_EQ(rig.dlg->statusLog().history().entries().back().text,
              u"The ESC is not ready for its settings; nothing was written.");
}

}  // namespace
}  // namespace torvik::test
