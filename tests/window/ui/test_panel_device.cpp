// The window against the simulated ESC behind the fake USB adapter, through the real worker:
// ESC Setup reads both blocks and builds the pages; Save writes the edited block.
#include <QAction>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "sim/demo_device.h"
#include "tests/window/ui/panel_fixture.h"

namespace torvik::test {
namespace {

using namespace panel_id;

// Delivers events until `done` holds; the guard (real time) only stops a hang.
template <typename Pred>
bool pumpUntil(Pred done) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > guard)
            return false;
        PanelFixture::pump();
        std::this_thread::yield();
    }
    return true;
}

bool logHas(const CTorvikPanelDlg& dlg, std::u16string_view line) {
    const auto& log = dlg.statusOutputs().log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Counts the link events delivered to the window, as the window sees them.
class LinkEventSpy : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == PostedMessageEvent::eventType()) {
            const auto* message = static_cast<PostedMessageEvent*>(event);
            if (message->message() == kLinkEventMessage)
                codes.push_back(message->wParam());
        }
        return false;
    }
    [[nodiscard]] bool seen(uintptr_t code) const {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    std::vector<uintptr_t> codes;
};

std::string logText(const CTorvikPanelDlg& dlg) {
    std::string text;
    for (const auto& line : dlg.statusOutputs().log())
        text += QString::fromStdU16String(line).toStdString() + "\n";
    return text;
}

// The Zentra XL tables behind the fake adapter; ESC Setup has read both blocks.
class PanelDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::setUpDemoDevice(esc, demo::DemoModel::ZentraXL);
        dlg.installEventFilter(&spy);
        dlg.show();

        // The worker opens the adapter, completes the handshake and identifies the ESC.
        ASSERT_TRUE(pumpUntil([&] { return spy.seen(IdentityReceived); }));
        // Stand in for the identification handling, which stops further identity reports; the
        // worker is parked meanwhile, so no report is being written.
        dlg.link().holdWorker();
        dlg.link().reportIdentity = false;
        EXPECT_EQ(dlg.identity().modelCode, 'j');
        dlg.link().releaseWorker();

        dlg.OnEscSetup();
        ASSERT_TRUE(pumpUntil([&] { return logHas(dlg, u"Getting AttribTable... Done."); }))
            << logText(dlg);
        PanelFixture::pump();
    }

    [[nodiscard]] const ParamControl& row(const QString& name) {
        for (size_t r = 0; r < dlg.pages().rowCount(); ++r)
            if (dlg.pages().row(r).label->text() == name)
                return dlg.pages().row(r);
        ADD_FAILURE() << name.toStdString();
        return dlg.pages().row(0);
    }

    // The data of the next parameter block the ESC accepts.
    std::vector<uint8_t> awaitWrite() {
        std::vector<uint8_t> written;
        EXPECT_TRUE(pumpUntil([&] {
            adapter.withDevice([&](sim::EscSimulator& device) {
                if (const auto* block = device.lastWrite(CmdWriteParamsExt))
                    written = *block;
            });
            return !written.empty();
        }));
        return written;
    }

    // Real time: the requests' 500 ms claim of the idle link must not be eaten up by the worker
    // sleeping on a shared manual clock. Nothing here waits for time to pass.
    SteadyClock& clock = SteadyClock::instance();
    sim::EscSimulator esc;
    sim::FakeHidAdapter adapter{esc, clock};
    ScriptedPrompter prompter;
    LinkEventSpy spy;
    CTorvikPanelDlg dlg{adapter, prompter, clock};
};

TEST_F(PanelDevice, EscSetupBuildsThePagesAndSaveWritesTheEdit) {
    EXPECT_TRUE(dlg.flags().extendedParams);
    EXPECT_TRUE(dlg.flags().deviceReady);
    EXPECT_EQ(dlg.link().paramBlock.data, demo::demoParamBlock(demo::DemoModel::ZentraXL));
    EXPECT_EQ(static_cast<QComboBox*>(dlg.control(kProfileList))->count(), 9);
    EXPECT_EQ(dlg.pages().tabs().tabBar().count(), 5);
    // A connected ESC offers Save and Reset Profile beside the profile list.
    for (const int id : {kProfileGroup, kProfileList, kSave, kResetProfile})
        EXPECT_TRUE(dlg.control(id)->isVisible()) << id;
    EXPECT_FALSE(dlg.control(kEscSetup)->isVisible());
    EXPECT_FALSE(dlg.control(kSave)->isEnabled());

    // Profile 0 stores Forward Power 100 (parameter 2); an edit enables Save.
    row(QStringLiteral("Forward Power")).slider->setValue(80);
    PanelFixture::pump();
    EXPECT_TRUE(dlg.control(kSave)->isEnabled());

    static_cast<QAbstractButton*>(dlg.control(kSave))->click();
    const std::vector<uint8_t> written = awaitWrite();
    ASSERT_GT(written.size(), 12u + 2u);
    EXPECT_EQ(written[12 + 2], 80);
    EXPECT_EQ(written, dlg.model().workingCopy());
}

TEST_F(PanelDevice, ProfileChoiceShowsItsValuesAndResetAsksForThatProfile) {
    // Profile 2 stores Brake PWM 0xFF, above the row's range: it shows the highest choice, and
    // the replacement, like the changed active profile, is a pending change.
    dlg.SelectProfile(2);
    PanelFixture::pump();
    EXPECT_EQ(row(QStringLiteral("Brake PWM")).valueText->text().toStdString(), "6.4kHz");
    EXPECT_EQ(row(QStringLiteral("Brake PWM")).slider->value(), 3);
    EXPECT_TRUE(dlg.model().HasPendingChanges());
    EXPECT_TRUE(dlg.control(kSave)->isEnabled());

    static_cast<QAbstractButton*>(dlg.control(kResetProfile))->click();
    PanelFixture::pump();
    EXPECT_FALSE(dlg.control(kResetProfile)->isEnabled());
    const std::vector<uint8_t> written = awaitWrite();
    ASSERT_GT(written.size(), 11u);
    EXPECT_EQ(written[11], 0x32);
}

TEST(PanelDeviceChange, ArrivalOpensThePortAndRemovalClosesIt) {
    PanelFixture f;  // the adapter starts unplugged
    USBDevice& usb = f.dlg->link().usbPort;
    ASSERT_EQ(usb.state.load(), Closed);

    f.adapter.plug();
    ASSERT_TRUE(pumpUntil([&] { return logHas(*f.dlg, u"Waiting ESC..."); }));
    EXPECT_EQ(f.log(), (std::vector<std::string>{"USB Interface detected.", "Waiting ESC..."}));
    EXPECT_NE(usb.state.load(), Closed);

    f.adapter.unplug();
    ASSERT_TRUE(pumpUntil([&] { return logHas(*f.dlg, u"USB Interface removed."); }));
    EXPECT_EQ(f.log(), (std::vector<std::string>{"USB Interface removed."}));
    EXPECT_EQ(usb.state.load(), Closed);
}

}  // namespace
}  // namespace torvik::test
