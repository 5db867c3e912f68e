// The window's link-event handler driven with prepared identity words and posted events, without
// a device: identification texts and what each identity enables, link loss, failures, stalls,
// progress and the BlackBox hook.
#include <QAction>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>

#include <gtest/gtest.h>

#include "firmware/model/embedded_catalogue.h"
#include "tests/support/link_test_access.h"
#include "tests/support/panel_fixture.h"

namespace torvik::test {
namespace {

using namespace panel_id;
using Lines = std::vector<std::string>;

// Turns the window's UTF-16 text into UTF-8 through QString, so it can be compared with the plain
// narrow literals in the expectations.
std::string utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

// paramBlock.info as the link stores an identification answer.
bool logHas(const CTorvikPanelDlg& dlg, const std::string& line) {
    // Walks the whole status log and returns true on the first entry that equals `line` exactly
    // once converted to UTF-8. A partial match does not count, and an empty log gives false. This
    // serves tests that build the dialog by hand and have no fixture `log()`.
    for (const auto& entry : dlg.statusOutputs().log())
        if (QString::fromStdU16String(entry).toStdString() == line)
            return true;
    return false;
}

// Only the model code and name are set; every other field of the row keeps its default.
FirmwareDbEntry dbRow(uint8_t model, std::u16string name) {
    FirmwareDbEntry row;
    row.modelCode = model;
    row.name = std::move(name);
    return row;
}

// One row of the parameterised identification table. The four unnamed booleans in each row fill
// setup, firmware, dataLog and ready in that order. Rows that leave out the tenth value get
// autoUpdate false.
struct IdentityCase {
    const char* what;
    DeviceIdentity id;
    const char* statusLine;
    Lines log;
    bool setup;     // ESC Setup enabled
    bool firmware;  // Firmware Update enabled
    // Expected enabled state of the Data Log menu item.
    bool dataLog;
    // Expected `deviceReady()`. It also sets whether the link still reports identities afterwards:
    // a ready device is not reported again.
    bool ready;
    // The automatic update would write: a build of stand-in images says why it does not.
    bool autoUpdate = false;
};

// Lets gtest print only the row's name in failure messages instead of a byte dump of the struct.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.what;
}

class Identification : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identification, NamesTheDeviceAndEnablesWhatItAllows) {
    const IdentityCase& c = GetParam();
    PanelFixture f;
    // Row 0 is the header and is never matched; of two rows with one code the first wins.
    changeFirmwareDb(*f.dlg, [&](FirmwareDb& db) {
        // Row 0 is the header, so 'D' resolves to "Dynamo" (row 2), not "Dynamo Two" (row 3). 'E'
        // resolves to "Other". Any code without a row here goes to the database cases or the
        // new-model naming.
        db.rows = {dbRow('D', u"HEADER"), dbRow('E', u"Other"), dbRow('D', u"Dynamo"),
                   dbRow('D', u"Dynamo Two")};
    });
    // The skip comes after the fixture and database are set up but before identification. It only
    // affects autoUpdate rows, and only in a build with real firmware images.
    if (c.autoUpdate && !embeddedFirmwareIsStandIn())
        GTEST_SKIP() << "real firmware images: the update notice or the write would follow";
    identify(f, c.id);
    EXPECT_EQ(utf8(f.dlg->statusOutputs().statusLine()), c.statusLine);
    Lines log = c.log;
    if (c.autoUpdate)
        log.emplace_back(
            "This build carries no firmware images: update the ESC with Firmware Update (local "
            "file or database).");
    EXPECT_EQ(f.log(), log);
    EXPECT_EQ(f.control(kEscSetup)->isEnabled(), c.setup);
    EXPECT_EQ(f.control(kFirmwareUpdate)->isEnabled(), c.firmware);
    EXPECT_EQ(f.dlg->menuItem(kMenuDataLog)->isEnabled(), c.dataLog);
    // `deviceReady()` is compared as an unsigned count, hence 1u/0u rather than a bool.
    EXPECT_EQ(f.dlg->session().deviceReady(), c.ready ? 1u : 0u);
    // Every accepted identity takes the demo menu away and lights the connection green.
    EXPECT_FALSE(f.dlg->menuItem(kMenuZentraGt)->isEnabled());
    EXPECT_EQ(f.dlg->connectionLightIcon(), kLightGreen);
    // A reported device is not reported again; an unsupported one is.
    EXPECT_EQ(f.dlg->link().reportsIdentity(), !c.ready);
    EXPECT_FALSE(f.dlg->session().updateAccepted());
    // A recovering ESC waits for its second stage.
    EXPECT_EQ(f.dlg->session().secondStage(),
              c.id.featureLevel == 0xF0 && c.id.modelCode != 0xB3 && c.id.modelCode != 0xB1);
    EXPECT_TRUE(f.prompter.questions().empty());
}

// `identityOf` takes model code, version letter, version number, feature level, and optionally a
// sub-version letter and number. The number 21 shows as "2.1" and 34 with 'C' as "C3.4". With a
// sub-version, database and new models use the long form on the status line: 5 with 'b',5 shows as
// "V 5b05" and 21 as "V21b05". Zentra models keep "V0.5".
const IdentityCase kIdentityCases[] = {
    {"MiniAlternateCode",
     identityOf('Y', 'V', 21, 20),
     "ESC Online Zentra Mini V2.1",
     {"Zentra Mini V2.1 connected."},
     true,
     true,
     true,
     true},
    {"GtAlternateCode",
     identityOf('[', 'V', 21, 20),
     "ESC Online Zentra GT V2.1",
     {"Zentra GT V2.1 connected."},
     true,
     true,
     true,
     true},
    {"XlAlternateCode",
     identityOf('k', 'C', 34, 17),
     "ESC Online Zentra XL C3.4",
     {"Zentra XL C3.4 connected."},
     true,
     true,
     true,
     true},
    // Zentra models take the short form even with a sub-version.
    {"ZentraWithSubVersion",
     identityOf('Z', 'V', 5, 20, 'b', 5),
     "ESC Online Zentra GT V0.5",
     {"Zentra GT V0.5 connected."},
     true,
     true,
     true,
     true},
    {"Cordex",
     identityOf(0xB1, 'C', 21, 20),
     "Device Online Cordex V2.1",
     {"Cordex C2.1 connected."},
     false,
     true,
     false,
     true},
    {"Skyvane",
     identityOf(0xB3, 'S', 12, 20),
     "Device Online Skyvane S1.2",
     {"Skyvane S1.2 connected."},
     false,
     true,
     false,
     true},
    {"SkyvaneRecovery",
     identityOf(0xB3, 'S', 12, 0xF8),
     "Device Recovery Mode (S1.2)",
     {"Skyvane S1.2 connected."},
     false,
     true,
     false,
     true},
    {"RecoveryCode",
     identityOf(0xFE, 'V', 5, 20),
     "ESC Recovery Mode (V0.5)",
     {"ESC connected."},
     false,
     true,
     false,
     true},
    {"ZentraRecoveryMode",
     identityOf('Z', 'V', 17, 0xF8),
     "ESC Recovery Mode (V1.7)",
     {"Zentra GT V1.7 connected."},
     false,
     true,
     false,
     true},
    {"ZentraRecovering",
     identityOf('Z', 'V', 21, 0xF0),
     "ESC Firmware Recovering...",
     {"Zentra GT V2.1 connected."},
     false,
     true,
     false,
     true,
     true},
    {"UnsupportedAt255",
     identityOf('M', 'V', 21, 0xFF),
     "Device Offline",
     {"Connected ESC not in support list."},
     false,
     false,
     false,
     false},
    // The level test comes before the database.
    {"DatabaseModelAt255",
     identityOf('D', 'V', 21, 0xFF),
     "Device Offline",
     {"Connected ESC not in support list."},
     false,
     false,
     false,
     false},
    {"DatabaseModel",
     identityOf('D', 'V', 5, 20),
     "ESC Online Dynamo V0.5",
     {"Dynamo V0.5 connected."},
     true,
     true,
     true,
     true},
    {"DatabaseModelWithSubVersion",
     identityOf('D', 'V', 5, 20, 'b', 5),
     "ESC Online Dynamo V 5b05",
     {"Dynamo V0.5 connected."},
     true,
     true,
     true,
     true},
    {"DatabaseModelRecovering",
     identityOf('E', 'V', 5, 0xF0),
     "ESC Firmware Recovering...",
     {"Other V0.5 connected."},
     false,
     true,
     false,
     true,
     true},
    {"NewModel",
     identityOf('N', 'V', 21, 20),
     "ESC Online New Model V2.1",
     {"ESC New Model V2.1 connected."},
     true,
     true,
     true,
     true},
    {"NewModelWithSubVersion",
     identityOf('N', 'V', 21, 20, 'b', 5),
     "ESC Online New Model V21b05",
     {"ESC New Model V2.1 connected."},
     true,
     true,
     true,
     true},
    {"NewModelRecoveryMode",
     identityOf('N', 'V', 21, 0xF8),
     "ESC Recovery Mode (V2.1)",
     {"ESC New Model V2.1 connected."},
     false,
     true,
     false,
     true},
    // DataLog exactly from 12 to 239; below 12 the outdated firmware also keeps the settings
    // closed, from 12 to 16 they stay open.
    {"Level11",
     identityOf('Z', 'V', 21, 11),
     "ESC Online Zentra GT V2.1",
     {"Zentra GT V2.1 connected."},
     false,
     true,
     false,
     true,
     true},
    {"Level12",
     identityOf('Z', 'V', 21, 12),
     "ESC Online Zentra GT V2.1",
     {"Zentra GT V2.1 connected."},
     true,
     true,
     true,
     true,
     true},
    {"Level239",
     identityOf('Z', 'V', 21, 239),
     "ESC Online Zentra GT V2.1",
     {"Zentra GT V2.1 connected."},
     true,
     true,
     true,
     true},
    {"Level240",
     identityOf('Z', 'V', 21, 240),
     "ESC Firmware Recovering...",
     {"Zentra GT V2.1 connected."},
     false,
     true,
     false,
     true,
     true},
    // Zentra firmware at 255 needs an update rather than being unsupported.
    {"ZentraAt255",
     identityOf('Z', 'V', 21, 0xFF),
     "ESC Online Zentra GT V2.1",
     {"Zentra GT V2.1 connected."},
     false,
     true,
     false,
     true,
     true},
};

// The generator names each instance after `what`, so every `what` must be unique and use only
// identifier characters.
INSTANTIATE_TEST_SUITE_P(Cases, Identification, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& info) { return std::string(info.param.what); });

// With only the header row, 'D' matches nothing in the database and is named like an unknown code,
// the same as 'N' in the table.
TEST(IdentificationEdges, OnlyTheHeaderRowMakesEveryOtherCodeANewModel) {
    PanelFixture f;
    changeFirmwareDb(*f.dlg, [&](FirmwareDb& db) { db.rows = {dbRow('D', u"HEADER")}; });
    identify(f, identityOf('D', 'V', 21, 20));
    EXPECT_EQ(f.log(), (Lines{"ESC New Model V2.1 connected."}));
}

// A database row's name is text from a server: the status line shows its tags as they are.
TEST(IdentificationEdges, ADatabaseNameWithMarkupShowsLiterally) {
    PanelFixture f;
    // The name holds tags, and the label's plain-text format keeps them from being rendered. The
    // full text, tags included, must appear in the status line.
    const std::u16string name = u"<b><font color=red size=7>Dynamo</font></b><img src=\"x.png\">";
    changeFirmwareDb(*f.dlg, [&](FirmwareDb& db) {
        db.rows = {dbRow('D', u"HEADER"), dbRow('D', name)};
    });
    identify(f, identityOf('D', 'V', 21, 20));
    // `qobject_cast` gives null if the control is not a QLabel; the ASSERT stops the test before
    // it is dereferenced.
    auto* status = qobject_cast<QLabel*>(f.control(kStatusText));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text().toStdU16String(), u"ESC Online " + name + u" V2.1");
}

TEST(IdentificationEdges, AWrongMarkerRestartsTheHandshakeSilently) {
    PanelFixture f;
    TorvikLinkCore& link = f.dlg->link();
    // Park the worker and give the link a state the rejection must replace.
    link.holdWorker();
    // After this the state is Idle, as the ASSERT confirms. The later Reset can therefore only
    // come from the rejection of the identity.
    link.abandonRead();
    ASSERT_EQ(LinkBaseTestAccess(link).linkState.load(), Idle);
    DeviceIdentity id = identityOf('Z', 'V', 21, 20);
    // Only the marker differs from an accepted Zentra GT identity, so rejection is due to the
    // marker alone. Nothing is logged and every control stays off.
    id.identityMarker = 0x55;
    identify(f, id);
    EXPECT_EQ(LinkBaseTestAccess(link).linkState.load(), Reset);
    // The worker is released only after the state is read, so it cannot move the state on before
    // the check.
    link.releaseWorker();
    EXPECT_TRUE(f.log().empty());
    EXPECT_EQ(utf8(f.dlg->statusOutputs().statusLine()), "Device Offline");
    EXPECT_FALSE(f.control(kEscSetup)->isEnabled());
    EXPECT_FALSE(f.control(kFirmwareUpdate)->isEnabled());
    EXPECT_FALSE(f.dlg->session().deviceReady());
}

TEST(IdentificationEdges, IdentificationEndsTheDemo) {
    PanelFixture f;
    f.demo(kMenuZentraGt);
    ASSERT_TRUE(f.dlg->session().demoMode());
    identify(f, identityOf('Z', 'V', 21, 20));
    EXPECT_FALSE(f.dlg->session().demoMode());
    EXPECT_FALSE(f.dlg->session().extendedParams());
    // The demo rows are gone: the window shows the two buttons again.
    EXPECT_FALSE(f.dlg->model().hasControls());
    EXPECT_TRUE(f.control(kEscSetup)->isVisible());
    // 590 by 170 is the window size expected for the plain two-button layout after the demo rows
    // are removed.
    EXPECT_EQ(f.dlg->windowSize(), QSize(590, 170));
}

TEST(LinkLoss, ReportsAnIdentifiedDeviceOnceAndGoesOffline) {
    PanelFixture f;
    identify(f, identityOf('Z', 'V', 21, 20));
    ASSERT_FALSE(f.dlg->link().reportsIdentity());
    // Cleared by hand so the later check proves that link loss sets it again.
    LinkBaseTestAccess(f.dlg->link()).identifyPending = false;

    (void)f.dlg->OnLinkEvent(LinkLost, 0);
    (void)f.dlg->OnLinkEvent(0, 0);  // handled alike
    // The handler's effects reach the log, status line and controls only once the queued UI work
    // is pumped.
    PanelFixture::pump();
    // The identification line stays and the two loss events together add exactly one line, so the
    // second event does not report the device again.
    EXPECT_EQ(f.log(), (Lines{"Zentra GT V2.1 connected.", "Device disconnected."}));
    EXPECT_TRUE(f.dlg->link().reportsIdentity());
    EXPECT_TRUE(LinkBaseTestAccess(f.dlg->link()).identifyPending.load());
    EXPECT_FALSE(f.dlg->session().deviceReady());
    EXPECT_EQ(utf8(f.dlg->statusOutputs().statusLine()), "Device Offline");
    EXPECT_EQ(f.dlg->connectionLightIcon(), kLightRed);
    // Going offline gives the demo menu back, which identification had disabled.
    for (const int id : {kMenuZentraGt, kMenuZentraMini, kMenuZentraXl})
        EXPECT_TRUE(f.dlg->menuItem(id)->isEnabled()) << id;
    EXPECT_FALSE(f.dlg->menuItem(kMenuDataLog)->isEnabled());
    EXPECT_FALSE(f.control(kEscSetup)->isEnabled());
}

TEST(LinkEvents, OutcomesAreReportedInTheStatusLog) {
    struct Case {
        uint32_t code;
        intptr_t argument;
        Lines log;
    };
    // ReadFailed for extended parameters and the BlackBox head share one generic text. WriteFailed
    // on CmdWriteFirmwareAlt gives the parameters error, and on CmdWriteBlackBox it logs nothing.
    // Code 7 is not a link event and also logs nothing.
    const Case cases[] = {
        {ReadFailed, CmdReadParams, {"Fail to get Parameters!"}},
        {ReadFailed, CmdReadAttribTable, {"Fail to get Attribute Table!"}},
        {ReadFailed, CmdReadParamsExt, {"Read operation Fail!"}},
        {ReadFailed, CmdReadBlackBoxHead, {"Read operation Fail!"}},
        {WriteFailed, CmdWriteFirmware, {"Fail to Update Firmware!"}},
        {WriteFailed, CmdWriteFirmwareAlt, {"Update Parameters ERROR!!"}},
        {WriteFailed, CmdWriteParams, {"Update Parameters ERROR!!"}},
        {WriteFailed, CmdWriteParamsExt, {"Update Parameters ERROR!!"}},
        {WriteFailed, CmdWriteBlackBox, {}},
        {WriteDone, CmdWriteFirmware, {"Updating Firmware Completed."}},
        {WriteDone, CmdWriteBlackBox, {"Updating BlackBox Area Completed."}},
        {ReadDone, CmdWriteFirmwareAlt, {"Getting BlackBox Area... Done."}},
        {ReadDone, CmdResetBlackBox, {}},
        {WriteBlockStarted, CmdWriteParamsExt, {"Updating Parameters to ESC..."}},
        {WriteBlockStarted, CmdWriteFirmware, {}},
        {7, 0, {}},  // not a link event
    };
    PanelFixture f;
    for (const Case& c : cases) {
        // Each case starts from an empty log with identity reporting switched on. This way the
        // ReadFailed check below sees the flag turned off by that event alone.
        f.dlg->clearStatusLog();
        f.dlg->link().setReportIdentity(true);
        (void)f.dlg->OnLinkEvent(c.code, c.argument);
        PanelFixture::pump();
        EXPECT_EQ(f.log(), c.log) << c.code << " " << c.argument;
        if (c.code == ReadFailed) {
            EXPECT_FALSE(f.dlg->link().reportsIdentity()) << c.argument;
        }
    }
}

TEST(LinkEvents, FirmwareWriteShowsProgressAndAFailureGivesTheButtonsBack) {
    PanelFixture f;
    auto* progress = static_cast<QProgressBar*>(f.control(kProgress));
    // The range comes from StartProgress and the block total is set before any progress event
    // arrives. With these numbers an argument of 70 leaves the bar at 0 and an argument of 1 moves
    // it to 69.
    f.dlg->postUiCommand(UiCommand::StartProgress, 69);
    f.dlg->link().setBlocksTotal(70);
    (void)f.dlg->OnLinkEvent(WriteBlockStarted, CmdWriteFirmware);
    (void)f.dlg->OnLinkEvent(WriteProgress, 70);
    PanelFixture::pump();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(f.control(kFile)->isEnabled());
    EXPECT_EQ(progress->value(), 0);
    (void)f.dlg->OnLinkEvent(WriteProgress, 1);
    PanelFixture::pump();
    EXPECT_EQ(progress->value(), 69);

    (void)f.dlg->OnLinkEvent(WriteFailed, CmdWriteFirmware);
    PanelFixture::pump();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(f.control(kFile)->isEnabled());

    // Timeouts hide it too.
    for (const uint32_t code : {HandshakeTimeout, IdentifyTimeout, WriteTimeout}) {
        // The bar is shown again before each timeout, so each code is tested for hiding it on its
        // own.
        f.dlg->postUiCommand(UiCommand::ShowProgress);
        (void)f.dlg->OnLinkEvent(code, 0);
        PanelFixture::pump();
        EXPECT_FALSE(progress->isVisible()) << code;
    }
}

// A box of the update flow belongs to its connection: when the device goes away the box is
// taken off the screen unanswered and nothing is written; answered in time, the update goes on.
TEST(LinkEvents, UpdateNoticeOfALostConnectionIsWithdrawnAndWritesNothing) {
    // With `lost` false the notice is answered and the flow goes on to the settings backup box.
    // With `lost` true the link is lost while the notice is open.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost);
        ManualClock clock;
        sim::EscSimulator esc;
        sim::FakeHidAdapter adapter{esc, clock};
        // Unplugged, so no ESC answers: the identity is injected by hand and the backup reads
        // cannot succeed.
        adapter.unplug();
        ScriptedPrompter prompter;
        // Boxes stay open until the test answers them, which lets the link be lost while the
        // notice is still on screen.
        prompter.holdUnanswered(true);
        CTorvikPanelDlg dlg(adapter, prompter, clock, 1.0f);
        dlg.allowStandInFirmware(true);
        dlg.show();
        PanelFixture::pump();

        prepareIdentity(dlg, identityOf('Z', 'V', 21, 13));
        (void)dlg.OnLinkEvent(IdentityReceived, 0);
        PanelFixture::pump();
        ASSERT_EQ(prompter.openTitles(), std::vector<QString>{QStringLiteral("UPDATE NOTICE")});
        if (lost) {
            (void)dlg.OnLinkEvent(LinkLost, 0);
            PanelFixture::pump();
            EXPECT_TRUE(prompter.openTitles().empty());
            EXPECT_FALSE(dlg.sessionBoxes().sessionBoxOpen());
            EXPECT_TRUE(logHas(dlg, "The ESC went away: \"UPDATE NOTICE\" is closed unanswered."));
            // Nothing is open any more, so an answer finds no box to take it.
            EXPECT_FALSE(prompter.answerOpen(Prompter::Answer::Ok));
        } else {
            ASSERT_TRUE(prompter.answerOpen(Prompter::Answer::Ok));
        }
        PanelFixture::pump();
        EXPECT_EQ(dlg.session().updateAccepted(), !lost);
        if (lost) {
            // After the withdrawal no embedded image is loaded. `continue` skips the backup stage,
            // which only the answered path reaches.
            EXPECT_TRUE(dlg.session().firmware().image(ImageSource::Embedded).data.empty());
            continue;
        }
        // No ESC answers the settings backup's reads: the window asks whether to flash anyway;
        // Yes loads the image for the write.
        ASSERT_EQ(prompter.openTitles(), std::vector<QString>{QStringLiteral("SETTINGS BACKUP")});
        ASSERT_TRUE(prompter.answerOpen(Prompter::Answer::Yes));
        PanelFixture::pump();
        EXPECT_FALSE(dlg.session().firmware().image(ImageSource::Embedded).data.empty());
    }
}

TEST(LinkEvents, BlackBoxHeadIsFollowedByTheDataAndTheSummaryHook) {
    PanelFixture f;
    int summaries = 0;
    // The addresses are compared, so the hook must get the link's own head and data blocks.
    f.dlg->setBlackBoxSummaryHandler([&](const DataBlock& head, const DataBlock& data) {
        ++summaries;
        EXPECT_EQ(&head, &f.dlg->link().blackBoxHead);
        EXPECT_EQ(&data, &f.dlg->link().blackBoxData);
    });
    // Without a device the data request gives up and reports the data block as done.
    (void)f.dlg->OnLinkEvent(ReadDone, CmdReadBlackBoxHead);
    PanelFixture::pump();
    EXPECT_EQ(f.dlg->link().blackBoxData.code, CmdReadBlackBoxData);
    EXPECT_EQ(summaries, 1);
}

TEST(LinkEvents, StalledBlackBoxReadsAreAbandonedOrReplaced) {
    PanelFixture f;
    TorvikLinkCore& link = f.dlg->link();
    // The parked worker leaves the link to the window's requests.
    link.holdWorker();
    link.abandonRead();

    // A timeout on the reset request moves the link on to reading the data block. A timeout on the
    // head request instead returns it to Idle.
    ASSERT_TRUE(link.requestBlackBox(CmdResetBlackBox));
    (void)f.dlg->OnLinkEvent(ReadTimeout, CmdResetBlackBox);
    EXPECT_EQ(LinkBaseTestAccess(link).linkState.load(), Reading);
    EXPECT_EQ(LinkBaseTestAccess(link).currentCode.load(), CmdReadBlackBoxData);

    link.abandonRead();
    ASSERT_TRUE(link.requestBlackBox(CmdReadBlackBoxHead));
    (void)f.dlg->OnLinkEvent(ReadTimeout, CmdReadBlackBoxHead);
    EXPECT_EQ(LinkBaseTestAccess(link).linkState.load(), Idle);
    // The worker is released and events pumped so nothing is left pending when the fixture is
    // destroyed.
    link.releaseWorker();
    PanelFixture::pump();
}

TEST(StatusLog, EveryLineAlsoGoesToTheStatusCategory) {
    // The handler is a captureless lambda turned into a function pointer, so it can only reach
    // static storage. It is cleared because the vector outlives a single run.
    static std::vector<std::pair<std::string, std::string>> messages;
    messages.clear();
    // Only categories starting with "torvik" are kept. A message of any type other than info gets
    // a suffix, so a wrong type shows up in the comparison.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            const std::string category = context.category ? context.category : "";
            if (category.starts_with("torvik"))
                messages.emplace_back(category + (type == QtInfoMsg ? "" : " (not info)"),
                                      text.toStdString());
        });
    {
        // The fixture is destroyed inside this scope, before the previous handler is restored, so
        // all of its messages are captured.
        PanelFixture f;
        f.dlg->appendStatusLog(u"Waiting ESC...");
        // The status line is not a log line, and nothing for it appears in the expected messages.
        f.dlg->setStatusLine(u"not a log line");
        // A name's control characters are shown escaped, on standard error (a terminal) too.
        f.dlg->appendStatusLog(u"Dynamo\u001B]0;title\u0007\r\u001B[2K\u009B connected.");
    }
    qInstallMessageHandler(previous);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"torvik.status", "Waiting ESC..."},
        {"torvik.status", "Dynamo\\x1B]0;title\\x07\\r\\x1B[2K\\u009B connected."}};
    EXPECT_EQ(messages, expected);
}

}  // namespace
}  // namespace torvik::test
