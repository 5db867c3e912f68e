// Settings files, backups and profile copies through the real window, link worker and USBDevice
// to the simulated ESC behind the fake adapter: the Settings menu's enabling, save and load with
// the comparison, refused files, the backup before a firmware write (local file and automatic
// update), a backup that cannot be taken, the restore offer and copying a profile.
//
// Real time, as the other device tests: the requests' 500 ms claim of the idle link must not be
// eaten up by a worker sleeping on a shared manual clock.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>
#include <deque>
#include <fstream>
#include <span>
#include <thread>

#include <gtest/gtest.h>

#include "demo/demo_tables.h"
#include "firmware/model/embedded_catalogue.h"
#include "pages/model/param_block.h"
#include "settings/model/backup_store.h"
#include "settings/ui/row_restore_dialog.h"
#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"
#include "sim/changed_tables.h"
#include "sim/demo_device.h"
#include "tests/support/firmware_images.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;
using Row = std::vector<std::string>;  // label, current text, new text (and more for a plan)

// The four Settings menu items. menuEnabled() checks that they are all enabled or all greyed
// together, so a test can treat them as one switch.
constexpr std::array<int, 4> kSettingsItems = {kMenuSaveSettings, kMenuLoadSettings,
                                               kMenuRestoreBackup, kMenuCopyProfile};

// A comparison the window showed: its title, question and rows (profile heads as one text).
struct Shown {
    std::string title;
    std::string question;
    // For a comparison, each profile appears as a one-cell row holding its head text, followed by
    // three-cell rows (label, current, new). For a restore plan, the rows under each head carry
    // RowRestoreDialog::kColumnCount cells.
    std::vector<Row> rows;
};

// Records the link events and, at each firmware block start and settings read, whether the
// Settings menu was usable.
class Spy : public QObject {
  public:
    // Sees every event posted to the window before the window handles it, and returns false each
    // time so the window still gets it. The menu state recorded here is therefore the state just
    // before the window reacts to this event.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != PostedMessageEvent::eventType())
            return false;
        // The event-type check above is what lets this static_cast treat the event as a
        // PostedMessageEvent. Posted messages other than link events are ignored.
        const auto* m = static_cast<PostedMessageEvent*>(event);
        if (m->message() != kLinkEventMessage)
            return false;
        events.emplace_back(m->wParam(), m->lParam());
        // The cast assumes the receiver is the panel dialog. The filter is installed only on dlg,
        // in SettingsRig's constructor.
        const bool menu =
            static_cast<CTorvikPanelDlg*>(receiver)->menuItem(kMenuLoadSettings)->isEnabled();
        // Only firmware block starts are sampled, so menuDuringFirmware gets one entry per
        // firmware block that went out. Settings reads are recorded only in events.
        if (m->wParam() == WriteBlockStarted && m->lParam() == CmdWriteFirmware)
            menuDuringFirmware.push_back(menu);
        return false;
    }
    // Counts exact (code, argument) pairs. For example, count(WriteBlockStarted, CmdWriteFirmware)
    // is the number of firmware blocks started, and 0 means the flash never began.
    [[nodiscard]] int count(uintptr_t code, intptr_t argument) const {
        return static_cast<int>(
            std::count(events.begin(), events.end(), std::pair(code, argument)));
    }
    // Every link event in arrival order. The rig never clears it, so counts cover the rig's whole
    // life, across unplugs.
    std::vector<std::pair<uintptr_t, intptr_t>> events;
    std::vector<bool> menuDuringFirmware;
};

// The window and the simulated ESC; backups go to a temporary folder, the settings dialogs are
// answered from a script and the comparisons recorded.
class SettingsRig : public PanelRig {
  public:
    // PanelRig is built first; the body then sends firmware backups into the temporary folder and
    // routes every settings dialog through answer() instead of a real exec. It also installs the
    // spy so the window's link events are recorded from here on.
    explicit SettingsRig(const std::function<void(sim::EscSimulator&)>& setUp,
                         bool unplugOnRestart = false)
        : PanelRig(setUp, {.unplugOnRestart = unplugOnRestart, .allowStandInFirmware = true}) {
        dlg->session().firmware().setBackupFolder(backupDir());
        dlg->settingsFiles().setDialogRunner([this](QDialog& d) { return answer(d); });
        dlg->installEventFilter(&spy);
    }

    // Only the path: the folder is made, or fails to be made, by whoever writes the first backup.
    [[nodiscard]] std::filesystem::path backupDir() const {
        return std::filesystem::path(temp.path().toStdString()) / "backups";
    }
    [[nodiscard]] QString file(const QString& name) const { return temp.filePath(name); }

    // Records what the dialog shows, according to its type, then returns the next scripted result.
    // An empty queue gives Rejected, so any dialog without a script is cancelled, and each call
    // counts in dialogs.
    int answer(QDialog& dialog) {
        if (auto* compare = dynamic_cast<SettingsCompareDialog*>(&dialog)) {
            Shown s{dialog.windowTitle().toStdString(),
                    compare->questionLabel()->text().toStdString(),
                    {}};
            const QTreeWidget& tree = *compare->changesTree();
            // Each top-level item is a profile head, pushed as a one-cell row. Its children follow
            // as label, current text and new text, which is the form changeTwoRows builds for
            // comparison.
            for (int p = 0; p < tree.topLevelItemCount(); ++p) {
                s.rows.push_back({tree.topLevelItem(p)->text(0).toStdString()});
                for (int r = 0; r < tree.topLevelItem(p)->childCount(); ++r) {
                    const QTreeWidgetItem* row = tree.topLevelItem(p)->child(r);
                    s.rows.push_back({row->text(0).toStdString(), row->text(1).toStdString(),
                                      row->text(2).toStdString()});
                }
            }
            shown.push_back(std::move(s));
        } else if (auto* plan = dynamic_cast<RowRestoreDialog*>(&dialog)) {
            Shown s{dialog.windowTitle().toStdString(),
                    plan->questionLabel()->text().toStdString(),
                    {}};
            const QTreeWidget& tree = *plan->planTree();
            for (int p = 0; p < tree.topLevelItemCount(); ++p) {
                s.rows.push_back({tree.topLevelItem(p)->text(0).toStdString()});
                for (int r = 0; r < tree.topLevelItem(p)->childCount(); ++r) {
                    const QTreeWidgetItem* row = tree.topLevelItem(p)->child(r);
                    Row cells;
                    // All columns are kept, so rowsWith in the layout test can require four cells
                    // and match on the fourth, the "what happens" text.
                    for (int c = 0; c < RowRestoreDialog::kColumnCount; ++c)
                        cells.push_back(row->text(c).toStdString());
                    s.rows.push_back(std::move(cells));
                }
            }
            plans.push_back(std::move(s));
        } else if (auto* copy = dynamic_cast<ProfileCopyDialog*>(&dialog)) {
            // The combo boxes are set before the scripted answer is returned, so an Accepted
            // answer copies from copyFrom into copyTo.
            copy->sourceBox()->setCurrentIndex(copyFrom);
            copy->targetBox()->setCurrentIndex(copyTo);
        }
        ++dialogs;
        // Unscripted dialogs are rejected, which a test reads as Cancel.
        if (answers.empty())
            return QDialog::Rejected;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    // Matches history entries by their start, so "Settings saved to " matches whatever path
    // follows.
    [[nodiscard]] bool logHas(const std::string& start) const { return historyHas(start); }
    // all is true only if every item is enabled; any is true if at least one is. They differ only
    // when the items disagree, which fails the expectation but still returns all.
    [[nodiscard]] bool menuEnabled() const {
        bool all = true;
        bool any = false;
        for (const int id : kSettingsItems) {
            all = all && dlg->menuItem(id)->isEnabled();
            any = any || dlg->menuItem(id)->isEnabled();
        }
        EXPECT_EQ(all, any) << "the Settings items are enabled together";
        return all;
    }
    // Waits until the settings are usable again, for example after a connection, a refused file or
    // an unplug and plug.
    void awaitMenu() {
        ASSERT_TRUE(pumpUntil([&] { return menuEnabled(); })) << text();
    }
    // One pump after the trigger lets the slot's immediate work, such as a file dialog answer or
    // the start of a read, run before the test goes on.
    void trigger(int id) {
        dlg->menuItem(id)->trigger();
        PanelFixture::pump();
    }
    // Saves the settings through the menu and returns the file as loaded back.
    settings::SettingsFile save(const QString& name) {
        // The prompter answers with the name without its extension; the window appends
        // ".tvsettings", which is why the file is read back from name plus that suffix.
        prompter.answerNextSaveFile(file(name));
        trigger(kMenuSaveSettings);
        // EXPECT rather than ASSERT, so a failed save still returns an empty SettingsFile through
        // value_or and the caller's own checks report the difference.
        EXPECT_TRUE(pumpUntil([&] { return logHas("Settings saved to "); })) << text();
        const settings::ParseResult loaded =
            settings::loadSettingsFile(file(name).toStdString() + ".tvsettings");
        EXPECT_TRUE(loaded.file) << loaded.error;
        return loaded.file.value_or(settings::SettingsFile{});
    }

    // Holds the saved files, the firmware images and the backups folder, and is removed with the
    // rig.
    QTemporaryDir temp;
    Spy spy;
    // Dialog results, taken front first, one per dialog that reaches answer(), including the
    // profile copy dialog.
    std::deque<int> answers;
    std::vector<Shown> shown;
    std::vector<Shown> plans;  // rows: label, old value, new value, what happens
    // Counts every dialog answer() handled, whether or not a result was queued for it.
    int dialogs = 0;
    // Combo box indices for the profile copy dialog: 0 is the first profile.
    int copyFrom = 0;
    int copyTo = 0;
};

// Profile p's bytes of a block.
Bytes profileBytes(const Bytes& block, unsigned p) {
    // ParamBlock gives where profile p starts and how long a profile is. A missing profile yields
    // an empty vector, so comparing two such results cannot tell absent profiles apart.
    const ParamBlock layout(block);
    const auto at = layout.profilePosition(p);
    if (!at)
        return {};
    return {block.begin() + std::ptrdiff_t(*at),
            block.begin() + std::ptrdiff_t(*at + layout.profileSize())};
}

// Changes two rows of profile 0 to the values another profile holds for them (values the ESC
// accepts) and returns the rows as the comparison should list them: the changed text as current,
// the file's as new.
std::vector<Row> changeTwoRows(const settings::SettingsFile& file, Bytes& block) {
    // The first row is profile 0's name, matching the one-cell head row answer() records. Each
    // changed row is then added until there are three rows: the head and two changes.
    std::vector<Row> rows{{file.profiles.at(0).name}};
    const size_t at = *ParamBlock(block).profilePosition(0);
    for (const settings::RowValue& row : file.profiles.at(0).rows) {
        // For each row of profile 0, other profiles are searched in order. The first that holds
        // the same parameter with a different raw value gives the replacement, and rows.size() < 3
        // stops after two changes.
        for (size_t p = 1; p < file.profiles.size() && rows.size() < 3; ++p) {
            const auto other =
                std::find_if(file.profiles[p].rows.begin(), file.profiles[p].rows.end(),
                             [&](const settings::RowValue& r) {
                                 return r.paramIndex == row.paramIndex && r.raw != row.raw;
                             });
            if (other == file.profiles[p].rows.end())
                continue;
            // A row's byte lies at the profile's start plus its paramIndex. Writing the other
            // profile's raw value there keeps the block one the ESC accepts.
            block[at + row.paramIndex] = other->raw;
            // Current is the text the ESC now holds, taken from the other profile; new is the
            // file's text for profile 0, as the comparison should list them.
            rows.push_back({row.label, other->text, row.text});
            break;
        }
    }
    // Fewer than two differing rows means the demo tables cannot drive the comparison; the
    // expectation fails, and the short list is still returned.
    EXPECT_EQ(rows.size(), 3u) << "the demo profiles differ in two rows";
    return rows;
}

// The identity each demo model reports when fully current.
sim::SimIdentity current(demo::DemoModel model) {
    return sim::demoIdentity(model);
}

// Each case saves the ESC's block, changes two rows on the ESC, loads the file back and requires
// the written block to equal the saved one byte for byte.
TEST(PanelSettings, SaveChangeLoadRestoresTheBlockByteForByte) {
    struct Case {
        demo::DemoModel model;
        bool plainReadOnly;  // the ESC answers 0x82 only: the file is written back with 0xA1
    };
    for (const Case c :
         {Case{demo::DemoModel::ZentraGT, false}, Case{demo::DemoModel::ZentraMini, false},
          Case{demo::DemoModel::ZentraXL, false}, Case{demo::DemoModel::ZentraGT, true}}) {
        SCOPED_TRACE(std::string(demo::demoModelInfo(c.model).name) +
                     (c.plainReadOnly ? " 0x82" : " 0x83"));
        // The blocks are copied from a separate demo simulator, so the ESC answers only the read
        // codes chosen. Without CmdReadParamsExt the window must work with CmdReadParams and its
        // write code.
        SettingsRig rig([&](sim::EscSimulator& esc) {
            esc.setIdentity(current(c.model));
            sim::EscSimulator demoEsc;
            sim::loadDemoBlocks(demoEsc, c.model);
            for (const uint8_t code : {CmdReadParams, CmdReadAttribTable})
                esc.setBlock(code, *demoEsc.block(code));
            if (!c.plainReadOnly)
                esc.setBlock(CmdReadParamsExt, *demoEsc.block(CmdReadParamsExt));
        });
        const uint8_t readCode = c.plainReadOnly ? CmdReadParams : CmdReadParamsExt;
        const uint8_t writeCode = c.plainReadOnly ? CmdWriteParams : CmdWriteParamsExt;
        rig.awaitMenu();
        const Bytes original = rig.block(readCode);

        const settings::SettingsFile file = rig.save(QStringLiteral("saved"));
        EXPECT_EQ(file.block, original);
        EXPECT_EQ(file.source.readCode, readCode);
        EXPECT_EQ(file.source.modelName, demo::demoModelInfo(c.model).name);
        EXPECT_EQ(rig.prompter.saveFilters().back(),
                  QStringList{QStringLiteral("Torvik Settings (*.tvsettings)")});

        Bytes changed = original;
        const std::vector<Row> expected = changeTwoRows(file, changed);
        // The ESC now differs from the file in exactly the two rows in expected, which the
        // comparison must list.
        rig.setBlock(readCode, changed);

        // The one queued answer accepts the comparison; any second dialog would be rejected.
        rig.answers.push_back(QDialog::Accepted);
        rig.prompter.answerNextFile(rig.file(QStringLiteral("saved.tvsettings")));
        rig.trigger(kMenuLoadSettings);
        // Waits for the write itself, not for a log line, so a write with the wrong code keeps
        // this waiting until it times out.
        ASSERT_TRUE(pumpUntil([&] { return rig.lastWrite(writeCode) == original; })) << rig.text();
        ASSERT_EQ(rig.shown.size(), 1u);
        EXPECT_EQ(rig.shown[0].rows, expected);
        EXPECT_EQ(rig.shown[0].question, "Write these settings to the ESC?");
        // The simulated ESC stores what it is written, so its read block is the original again.
        EXPECT_EQ(rig.block(readCode), original);
        // The usual read-back follows the write, with the read code that matches it.
        ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Getting AttribTable... Done."); }))
            << rig.text();
        // Only the write code that matches the read was used.
        EXPECT_TRUE(rig.lastWrite(c.plainReadOnly ? CmdWriteParamsExt : CmdWriteParams).empty());
        // A successful load raises no message box.
        EXPECT_TRUE(rig.prompter.questions().empty()) << rig.text();
    }
}

// Each refused file must give a box titled for the load and leave the menu usable. The last case
// finds the ESC already equal to the file.
TEST(PanelSettings, RefusedOrUnchangedFilesGiveABoxAndWriteNothing) {
    SettingsRig rig(
        [](sim::EscSimulator& esc) { sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT); });
    rig.awaitMenu();
    const settings::SettingsFile same = rig.save(QStringLiteral("same"));

    // The same settings from a Zentra XL; a file cut short; another model's block length.
    settings::SettingsFile xl = same;
    xl.source.modelCode = demo::demoModelInfo(demo::DemoModel::ZentraXL).modelCode;
    xl.source.modelName = "Zentra XL";
    settings::SettingsFile longer = same;
    // Two extra bytes give a block longer than the ESC's.
    longer.block.insert(longer.block.end(), {0, 0});
    const auto write = [&](const QString& name, const std::string& content) {
        std::ofstream(rig.file(name).toStdString(), std::ios::binary) << content;
        return rig.file(name);
    };
    // Serialized once so the cut case takes exactly the first half of a valid file.
    const std::string whole = settings::serialize(same);
    struct Case {
        QString path;
        std::string boxStart;
        std::string boxHas;
    };
    // boxHas is searched within the box text; the empty string is found in any text, so only the
    // XL case checks for a substring.
    const std::vector<Case> cases = {
        {write("xl.tvsettings", settings::serialize(xl)),
         "These settings do not fit the connected ESC: ", "Zentra XL"},
        {write("cut.tvsettings", whole.substr(0, whole.size() / 2)),
         rig.file("cut.tvsettings").toStdString() + " cannot be loaded: ", ""},
        {write("random.tvsettings", "\x8f\x01\xff{\"x"),
         rig.file("random.tvsettings").toStdString() + " cannot be loaded: ", ""},
        {rig.file("same.tvsettings"), "The ESC already holds these settings; nothing was written.",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Clearing the prompter makes questions().front() this case's box.
        rig.prompter.clear();
        // Queued in case a comparison appears, and cleared after the case so it cannot answer the
        // next one.
        rig.answers.push_back(QDialog::Accepted);
        rig.prompter.answerNextFile(c.path);
        rig.trigger(kMenuLoadSettings);
        ASSERT_TRUE(pumpUntil([&] { return !rig.prompter.questions().empty(); })) << rig.text();
        const auto& box = rig.prompter.questions().front();
        EXPECT_EQ(box.title.toStdString(), "Load Settings from File");
        EXPECT_TRUE(box.text.toStdString().starts_with(c.boxStart)) << box.text.toStdString();
        EXPECT_NE(box.text.toStdString().find(c.boxHas), std::string::npos);
        rig.answers.clear();
        rig.awaitMenu();
    }
    // A block of another length is refused by the loader or by the check; either way no write.
    rig.prompter.clear();
    // No answer is queued here, so a comparison, if one appeared, would be rejected; the test also
    // requires that none was shown.
    rig.prompter.answerNextFile(write("long.tvsettings", settings::serialize(longer)));
    rig.trigger(kMenuLoadSettings);
    ASSERT_TRUE(pumpUntil([&] { return !rig.prompter.questions().empty(); })) << rig.text();
    rig.awaitMenu();
    EXPECT_TRUE(rig.shown.empty());
    EXPECT_EQ(rig.acceptedBlocks(), 0);
    EXPECT_EQ(rig.spy.count(WriteBlockStarted, CmdWriteParamsExt), 0);
}

TEST(PanelSettings, MenuFollowsEscSetupAndIsGreyedDuringFirmwareWritesAndOffline) {
    // Before any ESC, and in demo mode.
    {
        // A window with no ESC: the items start greyed.
        PanelFixture fixture;
        for (const int id : kSettingsItems)
            EXPECT_FALSE(fixture.dlg->menuItem(id)->isEnabled()) << id;
        // Demo mode shows the profile pages, but the Settings items stay greyed.
        fixture.demo(kMenuZentraGt);
        ASSERT_TRUE(pumpUntil([&] { return fixture.control(kProfileList)->isVisible(); }));
        for (const int id : kSettingsItems)
            EXPECT_FALSE(fixture.dlg->menuItem(id)->isEnabled()) << id;
    }
    // An ESC whose settings stay blocked (recovery mode, or level 11 with the update declined).
    for (const uint8_t level : {uint8_t{0xF8}, uint8_t{11}}) {
        SCOPED_TRACE(int{level});
        SettingsRig rig([&](sim::EscSimulator& esc) {
            sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
            esc.setIdentity({.modelCode = 'Z', .versionNumber = 31, .featureLevel = level});
        });
        // Waits for the device, then 300 ms more, so a late enabling of ESC Setup or the menu
        // would be seen.
        ASSERT_TRUE(pumpUntil([&] { return rig.dlg->session().deviceReady(); }));
        pumpFor(std::chrono::milliseconds(300));
        EXPECT_FALSE(rig.control(kEscSetup)->isEnabled());
        EXPECT_FALSE(rig.menuEnabled());
    }

    // Identified: usable; greyed while a local firmware file is written and on the loss.
    const Bytes image = testing::makeContainer(1028, 9, 3 * 1028, -1, 'Z', 30);
    SettingsRig rig(
        [&](sim::EscSimulator& esc) {
            sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
            ASSERT_TRUE(esc.addKnownFirmware(image));
        },
        /*unplugOnRestart=*/true);
    rig.awaitMenu();
    std::ofstream(rig.file("gt.fwu").toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    rig.prompter.answerNextFile(rig.file("gt.fwu"));
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
    // Checked right after the choice: the backup read has started, and the menu is already greyed.
    EXPECT_FALSE(rig.menuEnabled());  // the backup read runs
    ASSERT_TRUE(pumpUntil([&] {
        return !rig.adapter.connected() && !rig.dlg->session().deviceReady();
    })) << rig.text();
    // One entry per firmware block start, each taken before the window handled it; all must be
    // greyed.
    EXPECT_EQ(rig.spy.menuDuringFirmware, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(rig.menuEnabled());
    // Still greyed 200 ms after the link is lost.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(rig.menuEnabled());
}

// A firmware container for the local-file update of a Zentra GT.
Bytes gtImage() {
    // The container the local-file tests write to disk and the simulator is told to accept.
    return testing::makeContainer(1028, 9, 3 * 1028, -1, 'Z', 30);
}

TEST(PanelSettings, LocalFirmwareFileIsBackedUpFirstAndTheBackupRestoredAfterwards) {
    const Bytes image = gtImage();
    SettingsRig rig(
        [&](sim::EscSimulator& esc) {
            sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
            ASSERT_TRUE(esc.addKnownFirmware(image));
        },
        /*unplugOnRestart=*/true);
    rig.awaitMenu();
    // The ESC's settings before the update, which the backup must equal.
    const Bytes before = rig.block(CmdReadParamsExt);
    std::ofstream(rig.file("gt.fwu").toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    rig.prompter.answerNextFile(rig.file("gt.fwu"));
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);

    // The ESC restarts into the new firmware; it comes back with its settings reset.
    ASSERT_TRUE(pumpUntil([&] {
        return !rig.adapter.connected() && !rig.dlg->session().deviceReady();
    })) << rig.text();
    // Backups are listed per model code; exactly one must exist for 'Z'.
    const auto backups = settings::BackupStore(rig.backupDir()).list('Z');
    ASSERT_EQ(backups.size(), 1u);
    const settings::ParseResult backup = settings::loadSettingsFile(backups[0].path.string());
    ASSERT_TRUE(backup.file) << backup.error;
    EXPECT_EQ(backup.file->block, before);
    EXPECT_TRUE(rig.logHas("Settings backed up to " + backups[0].path.string() + "."))
        << rig.text();
    // The backup was read before the first firmware block went out.
    const auto& events = rig.spy.events;
    // The first firmware block start. Searching the events before it for the attribute table's
    // ReadDone gives firstBlock when the backup read had not ended by then.
    const auto firstBlock =
        std::find(events.begin(), events.end(),
                  std::pair<uintptr_t, intptr_t>(WriteBlockStarted, CmdWriteFirmware));
    ASSERT_NE(firstBlock, events.end());
    EXPECT_NE(std::find(events.begin(), firstBlock,
                        std::pair<uintptr_t, intptr_t>(ReadDone, CmdReadAttribTable)),
              firstBlock);

    // The ESC comes back with two rows changed, standing in for reset settings. Accepted is queued
    // for the restore comparison before plug reconnects.
    Bytes reset = before;
    std::vector<Row> expected = changeTwoRows(*backup.file, reset);
    rig.setBlock(CmdReadParamsExt, reset);
    rig.answers.push_back(QDialog::Accepted);
    rig.adapter.plug();
    // The restore writes the backed-up block back unchanged.
    ASSERT_TRUE(pumpUntil([&] { return rig.lastWrite(CmdWriteParamsExt) == before; }))
        << rig.text();
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0].title, "Restore Settings");
    EXPECT_EQ(rig.shown[0].question, "Restore the settings saved before the firmware update?");
    EXPECT_EQ(rig.shown[0].rows, expected);
    EXPECT_EQ(rig.block(CmdReadParamsExt), before);
    EXPECT_TRUE(rig.prompter.questions().empty()) << rig.text();

    // Offered once: the next identification offers nothing, the file stays.
    rig.adapter.unplug();
    ASSERT_TRUE(pumpUntil([&] { return !rig.dlg->session().deviceReady(); }));
    rig.setBlock(CmdReadParamsExt, reset);
    rig.adapter.plug();
    rig.awaitMenu();
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(settings::BackupStore(rig.backupDir()).list('Z').size(), 1u);
}

TEST(PanelSettings, AutomaticUpdateIsBackedUpOnceAndOfferedForRestore) {
    // A Zentra Mini at level 12 is offered the update; image 164 brings it back as B3.1.
    SettingsRig rig(
        [](sim::EscSimulator& esc) {
            sim::loadDemoBlocks(esc, demo::DemoModel::ZentraMini);
            esc.setIdentity({.modelCode = 'X', .versionNumber = 21, .featureLevel = 12});
            // Every embedded image is made known to the simulator, so whichever one the update
            // picks is accepted.
            for (const uint16_t id : embeddedFirmwareIds()) {
                const std::span<const uint8_t> item = embeddedFirmware(id);
                ASSERT_TRUE(esc.addKnownFirmware({item.begin(), item.end()}));
            }
        },
        /*unplugOnRestart=*/true);
    const Bytes before = rig.block(CmdReadParamsExt);
    // Ok answers the update notice.
    rig.prompter.answerNext(Prompter::Answer::Ok);
    ASSERT_TRUE(pumpUntil([&] {
        // completedUpdates() reaching 1 and the link being lost means the ESC restarted after the
        // write.
        return rig.device<int>([](sim::EscSimulator& d) { return d.completedUpdates(); }) == 1 &&
               !rig.adapter.connected() && !rig.dlg->session().deviceReady();
    })) << rig.text();
    const auto backups = settings::BackupStore(rig.backupDir()).list('X');
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(settings::loadSettingsFile(backups[0].path.string()).file->block, before);
    // The backup records the feature level from before the update.
    EXPECT_EQ(settings::loadSettingsFile(backups[0].path.string()).file->source.featureLevel, 12);

    Bytes reset = before;
    (void)changeTwoRows(*settings::loadSettingsFile(backups[0].path.string()).file, reset);
    rig.setBlock(CmdReadParamsExt, reset);
    rig.answers.push_back(QDialog::Accepted);
    rig.adapter.plug();
    // Waits until the ESC's block is back to its pre-update value, that is, the restore was
    // accepted and written.
    ASSERT_TRUE(pumpUntil([&] { return rig.block(CmdReadParamsExt) == before; })) << rig.text();
    ASSERT_EQ(rig.shown.size(), 1u);
    EXPECT_EQ(rig.shown[0].question, "Restore the settings saved before the firmware update?");
    EXPECT_EQ(rig.lastWrite(CmdWriteParamsExt), before);
}

TEST(PanelSettings, BackupThatCannotBeTakenAsksBeforeFlashing) {
    struct Case {
        const char* what;
        bool blocks;        // the ESC answers the settings reads
        bool folderIsFile;  // the backup folder cannot be made
        Prompter::Answer answer;
    };
    // Unreadable: the ESC has no settings blocks. Unsaveable: the blocks are read but the folder
    // cannot be made. Only a Yes answer lets the flash go on.
    for (const Case c : {Case{"unreadable, No", false, false, Prompter::Answer::No},
                         Case{"unsaveable, No", true, true, Prompter::Answer::No},
                         Case{"unreadable, Yes", false, false, Prompter::Answer::Yes}}) {
        SCOPED_TRACE(c.what);
        const Bytes image = gtImage();
        SettingsRig rig(
            [&](sim::EscSimulator& esc) {
                esc.setIdentity(current(demo::DemoModel::ZentraGT));
                if (c.blocks)
                    sim::loadDemoBlocks(esc, demo::DemoModel::ZentraGT);
                ASSERT_TRUE(esc.addKnownFirmware(image));
            },
            /*unplugOnRestart=*/true);
        // The backup folder is placed under an ordinary file, so it cannot be created.
        if (c.folderIsFile) {
            std::ofstream(rig.file("file").toStdString()) << "x";
            rig.dlg->session().firmware().setBackupFolder(rig.file("file").toStdString() +
                                                          "/backups");
        }
        ASSERT_TRUE(pumpUntil([&] {
            return rig.dlg->session().deviceReady() && rig.control(kEscSetup)->isEnabled();
        }));
        std::ofstream(rig.file("gt.fwu").toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        rig.prompter.answerNextFile(rig.file("gt.fwu"));
        rig.dlg->firmwareUi().OnSelectUpgradeFile();
        // Queued before chooseFirmware, because the question is asked while that call's work runs.
        rig.prompter.answerNext(c.answer);
        rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
        ASSERT_TRUE(pumpUntil([&] { return !rig.prompter.questions().empty(); })) << rig.text();
        const auto& q = rig.prompter.questions()[0];
        EXPECT_EQ(q.title.toStdString(), "SETTINGS BACKUP");
        EXPECT_EQ(q.buttons, Prompter::Buttons::YesNo);
        EXPECT_EQ(q.icon, Prompter::Icon::Warning);
        EXPECT_TRUE(q.text.contains(QStringLiteral("Flash anyway?")));
        if (c.answer == Prompter::Answer::Yes) {
            ASSERT_TRUE(pumpUntil([&] { return !rig.adapter.connected(); })) << rig.text();
            // The ESC received the container from its ninth byte on.
            EXPECT_EQ(rig.device<Bytes>([](sim::EscSimulator& d) { return d.uploadedImage(); }),
                      Bytes(image.begin() + 9, image.end()));
            continue;
        }
        // With No, after 300 ms: no blocks accepted, no firmware block started, the cancel logged,
        // the buttons usable and no backup left behind.
        pumpFor(std::chrono::milliseconds(300));
        EXPECT_EQ(rig.acceptedBlocks(), 0);
        EXPECT_EQ(rig.spy.count(WriteBlockStarted, CmdWriteFirmware), 0);
        EXPECT_TRUE(rig.logHas("Firmware update cancelled; nothing was written.")) << rig.text();
        EXPECT_TRUE(rig.control(kFirmwareUpdate)->isEnabled());
        EXPECT_EQ(rig.control(kEscSetup)->isEnabled(), true);
        EXPECT_TRUE(settings::BackupStore(rig.backupDir()).list().empty());
    }
}

TEST(PanelSettings, BackupWaitingBehindThePagesReadEndsWithTheLink) {
    const Bytes image = gtImage();
    SettingsRig rig([&](sim::EscSimulator& esc) {
        sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
        // ESC Setup's extended read goes unanswered: the pages' read keeps running.
        esc.faults().noAnswerCodes = {CmdReadParamsExt};
        ASSERT_TRUE(esc.addKnownFirmware(image));
    });
    rig.awaitMenu();
    std::ofstream(rig.file("gt.fwu").toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    rig.prompter.answerNextFile(rig.file("gt.fwu"));
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    // ESC Setup starts the pages' read first; the firmware choice then queues its backup behind
    // that read.
    rig.dlg->OnEscSetup();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
    // The link ends while the backup still waits, so the firmware write must never start.
    rig.adapter.unplug();
    ASSERT_TRUE(pumpUntil([&] { return !rig.dlg->session().deviceReady(); })) << rig.text();
    EXPECT_TRUE(rig.logHas("The ESC went away before its settings were backed up")) << rig.text();
    EXPECT_EQ(rig.spy.count(WriteBlockStarted, CmdWriteFirmware), 0);

    // Back again: the menu and the firmware update work as before.
    rig.adapter.withDevice([](sim::EscSimulator& d) { d.faults().noAnswerCodes.clear(); });
    rig.adapter.plug();
    rig.awaitMenu();
    rig.prompter.answerNextFile(rig.file("gt.fwu"));
    rig.dlg->firmwareUi().OnSelectUpgradeFile();
    rig.dlg->firmwareUi().chooseFirmware(CFirmwareUpdDialog::kLocalChoice);
    // A firmware block going out shows the update works after the failed attempt.
    ASSERT_TRUE(pumpUntil([&] { return rig.spy.count(WriteBlockStarted, CmdWriteFirmware) > 0; }))
        << rig.text();
}

TEST(PanelSettings, CopyProfileOneOfAFileIntoProfileTwo) {
    SettingsRig rig(
        [](sim::EscSimulator& esc) { sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT); });
    rig.awaitMenu();
    const settings::SettingsFile file = rig.save(QStringLiteral("race"));
    const Bytes escBlock = rig.block(CmdReadParamsExt);
    // The two profiles must differ, or the copy could not be seen in the written block.
    ASSERT_NE(profileBytes(escBlock, 0), profileBytes(escBlock, 1));

    rig.copyFrom = 0;
    rig.copyTo = 1;
    // One result for the profile copy dialog and one for the comparison that follows it.
    rig.answers = {QDialog::Accepted, QDialog::Accepted};
    rig.prompter.answerNextFile(rig.file("race.tvsettings"));
    rig.trigger(kMenuCopyProfile);
    ASSERT_TRUE(pumpUntil([&] { return !rig.lastWrite(CmdWriteParamsExt).empty(); })) << rig.text();
    const Bytes written = rig.lastWrite(CmdWriteParamsExt);
    EXPECT_EQ(profileBytes(written, 1), profileBytes(file.block, 0));
    // Everything but profile two is the ESC's as it was.
    Bytes expected = escBlock;
    const Bytes one = profileBytes(file.block, 0);
    std::copy(one.begin(), one.end(),
              expected.begin() + std::ptrdiff_t(*ParamBlock(escBlock).profilePosition(1)));
    EXPECT_EQ(written, expected);
    ASSERT_EQ(rig.shown.size(), 1u);
    ASSERT_FALSE(rig.shown[0].rows.empty());
    // The comparison starts with profile two's head.
    EXPECT_TRUE(rig.shown[0].rows[0][0].starts_with("#02")) << rig.shown[0].rows[0][0];
}

// A Zentra GT at level 13 takes the two-stage update and comes back as its second model code with
// another settings layout ("Quick Boot" gone, "Drag Brake" on another page, "Turbo Delay" in
// coarser steps). The backup from before the update is offered as a restore by row, written,
// read back, and ESC Setup shows the file's values in the rows carried over.
TEST(PanelSettings, BackupIsRestoredByRowAfterAnUpdateChangedTheLayout) {
    SettingsRig rig([](sim::EscSimulator& esc) {
        sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
        esc.setIdentity({.modelCode = 'Z', .versionNumber = 21, .featureLevel = 13});
        for (const uint16_t id : embeddedFirmwareIds()) {
            const std::span<const uint8_t> item = embeddedFirmware(id);
            ASSERT_TRUE(esc.addKnownFirmware({item.begin(), item.end()}));
        }
        // The simulator changes its tables when it is updated, so the ESC comes back with the
        // second layout.
        sim::changeGtTablesOnUpdate(esc);
    });
    // Ok answers the update notice; the queued Accepted answers the restore plan.
    rig.prompter.answerNext(Prompter::Answer::Ok);
    rig.answers.push_back(QDialog::Accepted);
    ASSERT_TRUE(pumpUntil([&] { return rig.logHas("Settings restored by row and read back: "); }))
        << rig.text();
    EXPECT_EQ(rig.statusLine(), "ESC Online Zentra GT A3.0");
    ASSERT_EQ(rig.device<uint8_t>([](sim::EscSimulator& d) { return d.identity().modelCode; }),
              sim::kGtSecondCode);
    const auto backups = settings::BackupStore(rig.backupDir()).list();
    ASSERT_EQ(backups.size(), 1u);
    const settings::SettingsFile backup =
        *settings::loadSettingsFile(backups[0].path.string()).file;
    // The backup keeps the model code from before the update.
    EXPECT_EQ(backup.source.modelCode, 'Z');

    // The plan came first, as the only settings dialog; the comparison was not shown.
    EXPECT_TRUE(rig.shown.empty());
    ASSERT_EQ(rig.plans.size(), 1u);
    const Shown& plan = rig.plans[0];
    EXPECT_EQ(plan.title, "Restore Settings");
    EXPECT_EQ(plan.question, "Restore the settings saved before the firmware update?");
    // Counts plan rows with four cells, the given label, and a fourth cell that starts with the
    // given text.
    const auto rowsWith = [&](const std::string& label, const std::string& what) {
        return std::count_if(plan.rows.begin(), plan.rows.end(), [&](const Row& r) {
            return r.size() == 4 && r[0] == label && r[3].starts_with(what);
        });
    };
    // Quick Boot is refused once for each profile in the backup.
    EXPECT_EQ(size_t(rowsWith("Quick Boot", "not carried over: no row of this name")),
              backup.profiles.size());
    EXPECT_GT(rowsWith("Drag Brake", "carried over; moved from Brake Settings to Throttle"), 0);
    EXPECT_GT(rowsWith("Start Power", "not in the file"), 0);
    // The status log names the row the new firmware no longer has; the write went out once.
    EXPECT_TRUE(rig.logHas("Settings restored by row and read back: ")) << rig.text();
    const std::vector<std::string> log = rig.log();
    const auto summary = std::find_if(log.begin(), log.end(), [](const std::string& l) {
        return l.starts_with("Settings restored by row and read back: ");
    });
    ASSERT_NE(summary, log.end());
    EXPECT_NE(summary->find("Quick Boot"), std::string::npos) << *summary;
    // Exactly one settings write went out for the restore.
    EXPECT_EQ(rig.spy.count(WriteBlockStarted, CmdWriteParamsExt), 1);

    // ESC Setup: every row of the shown profile the ESC still has holds the file's value, but for
    // the values the plan named as gone.
    rig.click(kEscSetup);
    ASSERT_TRUE(pumpUntil([&] { return rig.control(kSave)->isVisible(); })) << rig.text();
    // Compares against the profile ESC Setup currently shows, matched to the backup by index.
    const int slot = static_cast<QComboBox*>(rig.control(kProfileList))->currentIndex();
    const auto profile =
        std::find_if(backup.profiles.begin(), backup.profiles.end(),
                     [&](const settings::ProfileValues& p) { return int(p.index) == slot; });
    ASSERT_NE(profile, backup.profiles.end());
    size_t carried = 0;
    // A row shown with the file's text counts as carried over; any other row must be one the plan
    // named as a value that no longer exists.
    for (const settings::RowValue& row : profile->rows) {
        SCOPED_TRACE(row.label);
        if (row.label == "Quick Boot")
            continue;
        const QString shownText = rig.row(QString::fromStdString(row.label)).valueText->text();
        if (shownText.toStdString() == row.text) {
            ++carried;
            continue;
        }
        EXPECT_GT(rowsWith(row.label, "not carried over: this value no longer exists"), 0)
            << shownText.toStdString() << " instead of " << row.text;
    }
    // More than 20 rows must come through unchanged.
    EXPECT_GT(carried, 20u);
    // Only the update's own boxes appeared; the restore raised none.
    EXPECT_EQ(rig.boxTitles(), (Lines{"UPDATE NOTICE", "UPDATE COMPLETED"})) << rig.text();
}

// Load Settings with a file of the GT's first layout on a GT of the second: the plan is shown,
// Cancel (the answer without a script) writes nothing, Restore writes the plan's block.
TEST(PanelSettings, LoadSettingsOfAnotherLayoutShowsThePlanAndWritesOnlyOnRestore) {
    // The ESC is already on the second layout, with the changed tables as both its plain and
    // extended blocks.
    SettingsRig rig([](sim::EscSimulator& esc) {
        sim::setUpDemoDevice(esc, demo::DemoModel::ZentraGT);
        const sim::SettingsTables tables = sim::changedGtTables();
        esc.setIdentity({.modelCode = sim::kGtSecondCode,
                         .versionLetter = 'A',
                         .versionNumber = 30,
                         .featureLevel = 17});
        for (const uint8_t code : {CmdReadParams, CmdReadParamsExt})
            esc.setBlock(code, tables.paramBlock);
        esc.setBlock(CmdReadAttribTable, tables.attribTable);
    });
    rig.awaitMenu();
    const Bytes before = rig.block(CmdReadParamsExt);
    // A file built from the first layout's demo tables, with the identity of a 'Z' GT.
    settings::SettingsFile file = settings::makeSettingsFile(
        {.modelCode = 'Z',
         .identityMarker = DeviceIdentity::kValidMarker,
         .versionLetter = 'V',
         .versionNumber = 21,
         .featureLevel = 17},
        "Zentra GT", CmdReadParamsExt, demo::demoParamBlock(demo::DemoModel::ZentraGT),
        demo::demoAttribTable(demo::DemoModel::ZentraGT), "2026-12-17T18:00:00Z");
    // An empty return from saveSettingsFile is taken as success.
    ASSERT_EQ(settings::saveSettingsFile(file, rig.file("old.tvsettings").toStdString()), "");

    // The first pass has no queued answer, so the plan is cancelled; the second accepts it.
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        if (restore)
            rig.answers.push_back(QDialog::Accepted);
        rig.prompter.answerNextFile(rig.file("old.tvsettings"));
        rig.trigger(kMenuLoadSettings);
        // One plan is recorded per load, so the count tells which pass has shown its plan.
        ASSERT_TRUE(pumpUntil([&] { return rig.plans.size() == (restore ? 2u : 1u); }))
            << rig.text();
        const Shown& plan = rig.plans.back();
        EXPECT_EQ(plan.title, "Load Settings from File");
        EXPECT_EQ(plan.question, "Write these settings to the ESC?");
        // After Cancel: the menu returns, no settings write starts, and the ESC's block is
        // unchanged.
        if (!restore) {
            rig.awaitMenu();
            pumpFor(std::chrono::milliseconds(200));
            EXPECT_EQ(rig.spy.count(WriteBlockStarted, CmdWriteParamsExt), 0);
            EXPECT_EQ(rig.block(CmdReadParamsExt), before);
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] {
            return rig.logHas("Settings restored by row and read back: ");
        })) << rig.text();
        // Back the way the ESC's block was read; every byte not carried stays the ESC's.
        const Bytes written = rig.lastWrite(CmdWriteParamsExt);
        // The block written is the one the ESC reads back afterwards; it differs from before but
        // keeps its length.
        EXPECT_EQ(written, rig.block(CmdReadParamsExt));
        EXPECT_NE(written, before);
        EXPECT_EQ(written.size(), before.size());
    }
    // A file of another layout never gets the plain comparison, and no message box appeared.
    EXPECT_TRUE(rig.shown.empty());
    EXPECT_TRUE(rig.prompter.questions().empty()) << rig.text();
}

}  // namespace
}  // namespace torvik::test
