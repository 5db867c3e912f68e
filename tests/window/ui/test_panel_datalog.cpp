// The DataLog flow through the real window, link worker and USBDevice to the simulated ESC:
// the menu item's enabling, the summary of the latest run, Reset Data and a failed read; the
// runs every read keeps, and the Runs window online, offline and in demo mode.
//
// Real time, as the other device tests: the requests' claim of the idle link must not be eaten
// up by a worker sleeping on a shared manual clock. The reset waits for the link's 400 ms
// silence warning by design.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "datalog/model/blackbox_summary.h"
#include "datalog/ui/datalog_dialog.h"
#include "runs/model/run_library.h"
#include "runs/ui/runs_controller.h"
#include "runs/ui/runs_window.h"
#include "sim/blackbox_gen.h"
#include "sim/demo_device.h"
#include "tests/support/panel_rig.h"

namespace torvik::test {
namespace {

using namespace panel_id;

class DataLogRig : public PanelRig {
  public:
    explicit DataLogRig(uint8_t featureLevel = 12) : DataLogRig(featureLevel, generated()) {}

    static sim::GeneratedBlackBox generated() {
        sim::BlackBoxGenOptions options;
        options.seed = 7;
        return sim::generateBlackBox(options);
    }

    [[nodiscard]] bool identified() {
        return pumpUntil([&] { return dlg->session().deviceReady(); });
    }
    [[nodiscard]] CDataLogDialog& dataLog() const { return *dlg->dataLogDialog(); }
    [[nodiscard]] QString text() const { return dataLog().summaryText(); }
    [[nodiscard]] QString expectedSummary() const {
        return QString::fromStdU16String(datalog::ShowBlackBoxSummary(
            blackBox.head, blackBox.data, static_cast<uint16_t>(blackBox.data.size())));
    }

    sim::GeneratedBlackBox blackBox;

  private:
    DataLogRig(uint8_t featureLevel, const sim::GeneratedBlackBox& box)
        : PanelRig([&](sim::EscSimulator& esc) {
              esc.setIdentity({.featureLevel = featureLevel});
              sim::loadDemoBlocks(esc, demo::DemoModel::ZentraGT);
              sim::installBlackBox(esc, box);
          }),
          blackBox(box) {}
};

TEST(PanelDataLog, MenuShowsTheLatestRunAndResetDataShowsTheClearedLog) {
    DataLogRig rig;
    ASSERT_TRUE(rig.identified());
    QAction* menu = rig.dlg->menuItem(kMenuDataLog);
    ASSERT_TRUE(menu->isEnabled());
    EXPECT_FALSE(rig.dataLog().isVisible());
    EXPECT_EQ(rig.dataLog().parent(), rig.dlg.get());

    menu->trigger();
    EXPECT_TRUE(rig.dataLog().isVisible());
    EXPECT_FALSE(rig.dataLog().isModal());
    const QString summary = rig.expectedSummary();
    ASSERT_TRUE(summary.startsWith("Latest Session: ")) << summary.toStdString();
    ASSERT_TRUE(pumpUntil([&] { return rig.text() == summary; })) << rig.text().toStdString();
    EXPECT_EQ(rig.readRequests(CmdReadBlackBoxHead), 1);
    EXPECT_EQ(rig.readRequests(CmdReadBlackBoxData), 1);
    EXPECT_TRUE(rig.dataLog().control(datalog_id::kGraph)->isEnabled());

    // The ESC erases its log without answering; the stalled reset is followed by a data read.
    static_cast<QPushButton*>(rig.dataLog().control(datalog_id::kResetData))->click();
    ASSERT_TRUE(pumpUntil([&] { return rig.text() == "DataLog Buffer is EMPTY."; }))
        << rig.text().toStdString();
    EXPECT_EQ(rig.readRequests(CmdResetBlackBox), 1);
    EXPECT_EQ(rig.readRequests(CmdReadBlackBoxData), 2);
    EXPECT_TRUE(rig.spy.seen(ReadTimeout, CmdResetBlackBox));
    EXPECT_FALSE(rig.dataLog().control(datalog_id::kGraph)->isEnabled());
    EXPECT_TRUE(rig.dlg->session().deviceReady());
}

TEST(PanelDataLog, FailedReadLeavesThePreviousText) {
    DataLogRig rig;
    ASSERT_TRUE(rig.identified());
    rig.dlg->menuItem(kMenuDataLog)->trigger();
    const QString summary = rig.expectedSummary();
    ASSERT_TRUE(pumpUntil([&] { return rig.text() == summary; })) << rig.text().toStdString();

    // A head read the ESC leaves unanswered is abandoned at the silence warning.
    rig.adapter.withDevice(
        [](sim::EscSimulator& d) { d.faults().noAnswerCodes.insert(CmdReadBlackBoxHead); });
    rig.dlg->menuItem(kMenuDataLog)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return rig.spy.seen(ReadTimeout, CmdReadBlackBoxHead); }));
    PanelFixture::pump();
    EXPECT_EQ(rig.text(), summary);
    EXPECT_EQ(rig.readRequests(CmdReadBlackBoxData), 1);

    // A damaged data block fails the read.
    rig.adapter.withDevice([](sim::EscSimulator& d) {
        d.faults().noAnswerCodes.clear();
        d.faults().wrongCheckWords = true;
    });
    rig.dlg->menuItem(kMenuDataLog)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return rig.spy.seen(ReadFailed, CmdReadBlackBoxHead); }));
    PanelFixture::pump();
    EXPECT_EQ(rig.text(), summary);
    EXPECT_TRUE(rig.dataLog().isVisible());
}

TEST(PanelDataLog, MenuItemOnlyFromLevel12To239AndGreyedAtLinkLoss) {
    for (const auto& [level, enabled] : std::vector<std::pair<uint8_t, bool>>{
             {11, false}, {12, true}, {239, true}, {240, false}}) {
        DataLogRig rig(level);
        ASSERT_TRUE(pumpUntil([&, level = level] {
            return rig.dlg->identity().featureLevel == level;
        })) << int{level};
        PanelFixture::pump();
        EXPECT_EQ(rig.dlg->menuItem(kMenuDataLog)->isEnabled(), enabled) << int{level};
        if (!enabled)
            continue;
        rig.adapter.unplug();
        ASSERT_TRUE(pumpUntil([&] { return !rig.dlg->session().deviceReady(); }));
        PanelFixture::pump();
        EXPECT_FALSE(rig.dlg->menuItem(kMenuDataLog)->isEnabled()) << int{level};
    }
}

TEST(PanelDataLog, EveryReadKeepsItsRunsWithTheSettingsThePagesHold) {
    // A run library of this test alone, also when run outside CTest.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    });
    const auto folder = runs::RunLibrary::defaultFolder();
    ASSERT_TRUE(folder);
    DataLogRig rig;
    ASSERT_TRUE(rig.identified());
    const auto logHas = [&](const std::string& line) {
        for (const auto& l : rig.dlg->statusOutputs().log())
            if (QString::fromStdU16String(l).toStdString() == line)
                return true;
        return false;
    };
    rig.dlg->OnEscSetup();
    ASSERT_TRUE(pumpUntil([&] { return logHas("Getting AttribTable... Done."); }));
    PanelFixture::pump();

    rig.dlg->menuItem(kMenuDataLog)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return rig.text() == rig.expectedSummary(); }));
    EXPECT_TRUE(logHas("Run library: 3 new runs kept, 0 kept before."));
    const runs::RunListing listing = runs::RunLibrary(*folder).list();
    ASSERT_EQ(listing.runs.size(), rig.blackBox.runs.size());
    for (const runs::RunEntry& e : listing.runs) {
        EXPECT_EQ(e.info.esc.modelCode, rig.dlg->identity().modelCode);
        EXPECT_EQ(e.info.esc.modelName, "Zentra GT");
        EXPECT_TRUE(e.info.hasSettings);
    }
    const runs::LoadedRun latest = runs::RunLibrary(*folder).load(listing.runs.front().id);
    ASSERT_TRUE(latest.run);
    EXPECT_EQ(latest.run->settings->paramBlock, demo::demoParamBlock(demo::DemoModel::ZentraGT));

    // Runs (the menu, or Runs... in the dialog) opens the connected model's runs.
    ASSERT_NE(rig.dlg->menuItem(kMenuRuns), nullptr);
    rig.dlg->menuItem(kMenuRuns)->trigger();
    RunsWindow* w = rig.dlg->runsController()->runsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->modelChoice()->currentData().toInt(), rig.dlg->identity().modelCode);
    EXPECT_EQ(w->runList()->topLevelItemCount(), 3);

    // Offline the runs are still there; in demo mode the window opens on the demo model.
    rig.adapter.unplug();
    ASSERT_TRUE(pumpUntil([&] { return !rig.dlg->session().deviceReady(); }));
    PanelFixture::pump();
    EXPECT_TRUE(rig.dlg->menuItem(kMenuRuns)->isEnabled());
    w->hide();
    static_cast<QPushButton*>(rig.dataLog().control(datalog_id::kRuns))->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->runList()->topLevelItemCount(), 3);
    rig.dlg->menuItem(kMenuZentraXl)->trigger();
    PanelFixture::pump();
    rig.dlg->menuItem(kMenuRuns)->trigger();
    EXPECT_EQ(w->modelChoice()->currentText(), "Zentra XL (0x6A)");
    EXPECT_EQ(w->runList()->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace torvik::test
