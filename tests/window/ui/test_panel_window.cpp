// The main window on the offscreen platform: start-up, demo mode, settings pages, close prompt.
#include <QAction>
#include <QProgressBar>

#include <gtest/gtest.h>

#include "tests/support/panel_fixture.h"

namespace torvik::test {
namespace {

using namespace panel_id;

// Start-up with no device and no demo: every check runs on the freshly built dialog, before any
// event is pumped or any menu item is chosen.
TEST(PanelStartUp, ShowsTheOfflineFace) {
    PanelFixture f;
    CTorvikPanelDlg& dlg = *f.dlg;
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Torvik Racing Wireless Patch  1130.20");
    EXPECT_EQ(static_cast<QLabel*>(f.control(kStatusText))->text().toStdString(), "Device Offline");
    EXPECT_EQ(dlg.connectionLightIcon(), kLightRed);
    EXPECT_EQ(dlg.activityLightIcon(), kLightOrange);
    EXPECT_FALSE(dlg.connectionLight()->pixmap().isNull());
    EXPECT_FALSE(f.control(kEscSetup)->isEnabled());
    EXPECT_FALSE(f.control(kFirmwareUpdate)->isEnabled());
    EXPECT_TRUE(f.control(kEscSetup)->isVisible());
    EXPECT_TRUE(f.control(kFirmwareUpdate)->isVisible());
    EXPECT_FALSE(dlg.menuItem(kMenuFirmwareUpdate)->isEnabled());
    EXPECT_FALSE(dlg.menuItem(kMenuDataLog)->isEnabled());
    // The model items and Help stay enabled while offline, so a demo can be started without a
    // device; only the items that need a link are greyed.
    for (const int id : {kMenuZentraGt, kMenuZentraMini, kMenuZentraXl, kMenuHelp})
        EXPECT_TRUE(dlg.menuItem(id)->isEnabled()) << id;
    for (const int id : {kProfileGroup, kProfileList, kSave, kResetProfile, kProgress, kStatusLog})
        EXPECT_FALSE(f.control(id)->isVisible()) << id;
    // 590x170 is the compact size at scale 1; the profile group, progress bar and status log stay
    // hidden until a page is loaded.
    EXPECT_EQ(dlg.windowSize(), QSize(590, 170));
    EXPECT_FALSE(dlg.windowIcon().isNull());
    EXPECT_TRUE(dlg.statusOutputs().log().empty());
}

TEST(PanelStartUp, LightsSitAtTheirScaledRectangles) {
    struct Case {
        float scale;
        QRect connection;
        QRect activity;
    };
    // Expected rectangles per scale; the top-left corners are the scale-1 ones multiplied and
    // truncated, e.g. 25 x 1.5 = 37.5 gives 37 and 36 x 1.5 = 54.
    const Case cases[] = {
        {1.0f, QRect(QPoint(25, 36), QPoint(41, 52)), QRect(QPoint(25, 61), QPoint(41, 77))},
        {1.5f, QRect(QPoint(37, 54), QPoint(62, 78)), QRect(QPoint(37, 91), QPoint(62, 116))},
    };
    for (const Case& c : cases) {
        PanelFixture f(c.scale);
        EXPECT_EQ(f.dlg->connectionLight()->geometry(), c.connection) << c.scale;
        EXPECT_EQ(f.dlg->activityLight()->geometry(), c.activity) << c.scale;
        // The window size is truncated the same way: 590 x 1.5 = 885 and 170 x 1.5 = 255.
        EXPECT_EQ(f.dlg->windowSize(),
                  QSize(static_cast<int>(590 * c.scale), static_cast<int>(170 * c.scale)));
    }
}

TEST(PanelDemo, ZentraGtShowsItsPagesProfilesAndLog) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    CTorvikPanelDlg& dlg = *f.dlg;

    EXPECT_EQ(f.tabTitles(),
              (std::vector<std::string>{"General Settings", "Protection Settings", "Brake Settings",
                                        "Throttle Settings", "Advanced Timing Settings"}));
    QComboBox* list = f.profiles();
    // ASSERT rather than EXPECT, so itemText is never read past the end of a shorter list.
    ASSERT_EQ(list->count(), 12);
    EXPECT_EQ(list->itemText(0).toStdString(), "#01_Off Road 2WD Blinky");
    EXPECT_EQ(list->itemText(9).toStdString(), "#10_Custom 1");
    EXPECT_EQ(list->itemText(11).toStdString(), "#12_Custom 3");
    EXPECT_EQ(list->currentIndex(), 0);

    EXPECT_EQ(f.log(),
              (std::vector<std::string>{"Getting Parameters... Done.", "Getting AttribTable...",
                                        "Getting AttribTable... Done."}));
    EXPECT_EQ(static_cast<QLabel*>(f.control(kStatusText))->text().toStdString(),
              "Demo Mode - Zentra GT");
    EXPECT_TRUE(dlg.session().demoMode());
    // The GT demo loads the extended parameter set, which gives it the fifth page.
    EXPECT_TRUE(dlg.session().extendedParams());
    // Loading a page grows the window from the compact 170 to 500 high.
    EXPECT_EQ(dlg.windowSize(), QSize(590, 500));

    // Profile 0 runs "Race Blinky": Reverse Power and the advanced timing rows are hidden.
    EXPECT_EQ(f.shownRows(),
              (std::vector<std::string>{"Run Mode", "SBEC Voltage", "Forward Power", "Sensor Mode",
                                        "Motor Rotation", "Quick Boot"}));
    EXPECT_EQ(f.row("Run Mode").valueText->text().toStdString(), "Race Blinky");
    EXPECT_EQ(f.row("Motor Temp-Cut").valueText->text(), QString::fromUtf8("220°F/104°C"));
    f.selectTab(4);
    // Tab 4 is Advanced Timing Settings, which shows no rows while Run Mode is Race Blinky.
    EXPECT_TRUE(f.shownRows().empty());

    // Demo mode writes nothing: the profile group shows, Save and Reset Profile stay hidden.
    for (const int id : {kProfileGroup, kProfileList})
        EXPECT_TRUE(f.control(id)->isVisible());
    // ESC Setup and Firmware Update give way to the profile group, and Save and Reset Profile are
    // not offered in demo mode.
    for (const int id : {kSave, kResetProfile, kEscSetup, kFirmwareUpdate})
        EXPECT_FALSE(f.control(id)->isVisible()) << id;
}

TEST(PanelDemo, PracticeShowsTheHiddenRowsAndMovesTheRowsBelow) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    // The y of Sensor Mode is taken before the change, so the shift can be measured against it.
    const int sensorY = f.row("Sensor Mode").label->y();
    f.moveSlider("Run Mode", 0);
    EXPECT_EQ(f.row("Run Mode").valueText->text().toStdString(), "Practice");
    EXPECT_EQ(f.shownRows(), (std::vector<std::string>{"Run Mode", "SBEC Voltage", "Forward Power",
                                                       "Reverse Power", "Sensor Mode",
                                                       "Motor Rotation", "Quick Boot"}));
    // Reverse Power becomes the fourth shown row (index 3): top margin 15 plus three row pitches
    // of 28 gives 99.
    EXPECT_EQ(f.row("Reverse Power").label->y(), 15 + 3 * 28);
    // Every row below the inserted one moves down by exactly one pitch.
    EXPECT_EQ(f.row("Sensor Mode").label->y(), sensorY + 28);
    f.selectTab(4);
    // In Practice the timing page shows nine rows instead of none.
    EXPECT_EQ(f.shownRows().size(), 9u);
    // A slider move counts as a pending change even in demo mode.
    EXPECT_TRUE(f.dlg->model().HasPendingChanges());
}

TEST(PanelDemo, EveryDragPositionIsApplied) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    QSlider* slider = f.row("Forward Power").slider.get();
    // A drag: the thumb passes 99, 98, 97; the text follows every step.
    for (const int position : {99, 98, 97}) {
        slider->setValue(position);
        // Pumping after each setValue makes every intermediate position show its text, not only
        // the last one of the drag.
        PanelFixture::pump();
        EXPECT_EQ(f.row("Forward Power").valueText->text().toStdString(),
                  std::to_string(position) + "%");
    }
}

TEST(PanelDemo, ClosingAfterAnEditAsksNothing) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    f.moveSlider("Forward Power", 80);
    ASSERT_TRUE(f.dlg->model().HasPendingChanges());
    // In demo mode the pending changes are dropped on close without a prompt.
    f.dlg->close();
    EXPECT_TRUE(f.prompter.questions().empty());
    EXPECT_FALSE(f.dlg->isVisible());
}

TEST(PanelDemo, ChoosingTheItemAgainDiscardsTheEdits) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    f.moveSlider("Run Mode", 0);
    // Both the list's index and the dialog's selection are moved before pumping, so the model
    // holds a profile change on top of the Run Mode edit.
    f.profiles()->setCurrentIndex(3);
    f.dlg->SelectProfile(3);
    PanelFixture::pump();
    ASSERT_TRUE(f.dlg->model().HasPendingChanges());

    // Choosing the same demo item again reloads it: the edits are discarded, profile 0 is selected
    // again and the six Race Blinky rows return.
    f.demo(kMenuZentraGt);
    EXPECT_FALSE(f.dlg->model().HasPendingChanges());
    EXPECT_EQ(f.profiles()->currentIndex(), 0);
    EXPECT_EQ(f.row("Run Mode").valueText->text().toStdString(), "Race Blinky");
    EXPECT_EQ(f.shownRows().size(), 6u);
}

TEST(PanelDemo, EachModelListsItsProfiles) {
    struct Case {
        int menuId;
        int profiles;
        const char* first;
        const char* status;
        size_t tabs;
    };
    // Each model has its own profile count, first profile name, status text and page count; only
    // the Mini has four pages.
    const Case cases[] = {
        {kMenuZentraGt, 12, "#01_Off Road 2WD Blinky", "Demo Mode - Zentra GT", 5},
        {kMenuZentraMini, 6, "#01_Off Road 2WD Blinky", "Demo Mode - Zentra Mini", 4},
        {kMenuZentraXl, 9, "#01_Buggy High Traction", "Demo Mode - Zentra XL", 5},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        f.demo(c.menuId);
        EXPECT_EQ(f.profiles()->count(), c.profiles) << c.status;
        EXPECT_EQ(f.profiles()->itemText(0).toStdString(), c.first);
        EXPECT_EQ(f.profiles()->currentIndex(), 0);
        EXPECT_EQ(static_cast<QLabel*>(f.control(kStatusText))->text().toStdString(), c.status);
        EXPECT_EQ(f.tabTitles().size(), c.tabs);
    }
}

// The XL's SBEC Voltage slider spans 60 to 72 and its loaded value shows at 67.
TEST(PanelDemo, ZentraXlSbecVoltageStandsAtPosition67) {
    PanelFixture f;
    f.demo(kMenuZentraXl);
    const ParamControl& row = f.row("SBEC Voltage");
    EXPECT_EQ(row.valueText->text().toStdString(), "7.4V");
    EXPECT_EQ(row.slider->minimum(), 60);
    EXPECT_EQ(row.slider->maximum(), 72);
    EXPECT_EQ(row.slider->value(), 67);
}

TEST(PanelPages, ChangingTabsHidesThePreviousPage) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    f.selectTab(1);
    EXPECT_EQ(f.shownRows(),
              (std::vector<std::string>{"Battery Cut Off", "Motor Temp-Cut", "ESC Temp-Cut"}));
    // isVisibleTo checks visibility relative to the dialog, so the result does not depend on
    // whether the dialog itself is on screen.
    EXPECT_FALSE(f.row("Run Mode").slider->isVisibleTo(f.dlg.get()));
    EXPECT_FALSE(f.row("Run Mode").valueText->isVisibleTo(f.dlg.get()));
    // ESC Temp-Cut is the third row of the Protection page, at 15 + 2 x 28 = 71.
    EXPECT_EQ(f.row("ESC Temp-Cut").label->y(), 15 + 2 * 28);
}

TEST(PanelPages, RowsArePlacedWithTheScale) {
    struct Case {
        float scale;
        int y;
        int labelX;
        int sliderX;
        int valueX;
        QSize window;
    };
    const Case cases[] = {
        {1.0f, 71, 5, 143, 403, QSize(590, 500)},
        {1.25f, 88, 6, 178, 503, QSize(737, 625)},
    };
    for (const Case& c : cases) {
        PanelFixture f(c.scale);
        f.demo(kMenuZentraGt);
        // The third shown row of General Settings.
        const ParamControl& row = f.row("Forward Power");
        EXPECT_EQ(row.label->geometry().topLeft(), QPoint(c.labelX, c.y)) << c.scale;
        EXPECT_EQ(row.slider->geometry().topLeft(), QPoint(c.sliderX, c.y)) << c.scale;
        EXPECT_EQ(row.valueText->geometry().topLeft(), QPoint(c.valueX, c.y)) << c.scale;
        EXPECT_EQ(row.label->height(), static_cast<int>(28 * c.scale));
        EXPECT_EQ(f.dlg->windowSize(), c.window);
        // The row font: Arial (Liberation Sans here) with a cell height of 18 x scale.
        EXPECT_NEAR(QFontMetrics(row.label->font()).height(), static_cast<int>(18 * c.scale), 1);
    }
}

TEST(PanelPages, WithoutRowsTheWindowIsCompact) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    ASSERT_EQ(f.dlg->windowSize(), QSize(590, 500));
    // The controls are destroyed directly, then a page refresh is posted and pumped, so the layout
    // is rebuilt with no rows at all.
    f.dlg->DestroyControls();
    f.dlg->postUiCommand(UiCommand::RefreshPages);
    PanelFixture::pump();
    EXPECT_EQ(f.dlg->windowSize(), QSize(590, 170));
    // Without rows the two buttons take the profile group's place again.
    EXPECT_TRUE(f.control(kEscSetup)->isVisible());
    EXPECT_FALSE(f.control(kProfileGroup)->isVisible());
}

// The close prompt needs pending changes outside demo mode: a Zentra GT identified after the demo
// loaded its tables, whose ESC Setup reads (ended by the idle link) show them, stands for a
// connected ESC here.
class ClosePrompt : public ::testing::Test {
  protected:
    // The steps run in this order: the demo loads the tables, the identification ends demo mode,
    // ESC Setup reads the parameters, the pump lets those reads finish, and only then does the
    // slider move create a pending change outside demo mode.
    void SetUp() override {
        f.demo(kMenuZentraGt);
        identify(f, identityOf('Z', 'V', 21, 17));
        ASSERT_FALSE(f.dlg->session().demoMode());
        f.dlg->OnEscSetup();
        PanelFixture::pump();
        f.moveSlider("Forward Power", 80);
        ASSERT_TRUE(f.dlg->model().HasPendingChanges());
    }
    PanelFixture f;
};

TEST_F(ClosePrompt, CancelKeepsTheWindow) {
    // The scripted answer is queued before the close, because the prompt is shown synchronously
    // from inside close().
    f.prompter.answerNext(Prompter::Answer::Cancel);
    f.dlg->close();
    ASSERT_EQ(f.prompter.questions().size(), 1u);
    const auto& q = f.prompter.questions()[0];
    EXPECT_EQ(q.title.toStdString(), "PENDING CHANGES");
    EXPECT_EQ(q.text.toStdString(),
              "Do you want to save your changes? Press Cancel to return to the settings page.");
    EXPECT_EQ(q.buttons, Prompter::Buttons::YesNoCancel);
    EXPECT_EQ(q.icon, Prompter::Icon::Question);
    EXPECT_TRUE(f.dlg->isVisible());
    // Cancel leaves the edit pending, so a later close asks again.
    EXPECT_TRUE(f.dlg->model().HasPendingChanges());
}

TEST_F(ClosePrompt, NoClosesWithoutSaving) {
    // The block is copied before the close, to show that answering No writes nothing into it.
    const std::vector<uint8_t> before = f.dlg->link().paramBlock.data;
    f.prompter.answerNext(Prompter::Answer::No);
    // Exit goes through the same close prompt as close().
    static_cast<QAbstractButton*>(f.control(kExit))->click();
    EXPECT_EQ(f.prompter.questions().size(), 1u);
    EXPECT_FALSE(f.dlg->isVisible());
    EXPECT_EQ(f.dlg->link().paramBlock.data, before);
}

TEST_F(ClosePrompt, YesSavesFirstAndTheNextRequestCloses) {
    f.prompter.answerNext(Prompter::Answer::Yes);
    f.dlg->close();
    // The working copy went into the block to write, with the extended write code.
    EXPECT_TRUE(f.dlg->isVisible());
    EXPECT_TRUE(f.dlg->closingAfterSave());
    EXPECT_EQ(f.dlg->link().paramBlock.data, f.dlg->model().workingCopy());
    EXPECT_EQ(f.dlg->link().paramBlock.code, CmdWriteParamsExt);
    // The pump lets the queued save run before the second close request.
    PanelFixture::pump();

    // With closeAfterSave set a further request closes without asking.
    f.dlg->close();
    // The question count stays at 1, so the second request closed the window without a new prompt.
    EXPECT_EQ(f.prompter.questions().size(), 1u);
    EXPECT_FALSE(f.dlg->isVisible());
}

TEST_F(ClosePrompt, EscapeIsACloseRequestToo) {
    f.prompter.answerNext(Prompter::Answer::Cancel);
    // reject(), which Escape triggers, raises the same prompt, and a Cancel answer keeps the
    // window open.
    f.dlg->reject();
    EXPECT_EQ(f.prompter.questions().size(), 1u);
    EXPECT_TRUE(f.dlg->isVisible());
}

}  // namespace
}  // namespace torvik::test
