// The connection's state machine, walked without Qt or threads on the manual clock: every state
// against every link event and user request, the next state and what the session did; and what
// a lost link resets in every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "demo/demo_tables.h"
#include "tests/support/firmware_images.h"
#include "tests/support/session_harness.h"

namespace torvik::test {
namespace {

using S = ConnectionState;

enum class In {
    Announced,   // the handshake ended (DeviceAnnounced)
    Identified,  // IdentityReceived: a Zentra GT at level 17
    Lost,        // LinkLost
    Done,        // the running transfer ended well (ReadDone / WriteDone of its code)
    Failed,      // it arrived damaged or the device refused it (ReadFailed / WriteFailed)
    Stalled,     // the running read stalls (ReadTimeout with its code)
    Polled,      // a keep-alive poll (IdentifyStarted, KeepAliveAnswered)
    EscSetup,
    Save,
    ReadSettings,
    DataLog,
    ResetData,
    Flash,  // a local firmware file of the ESC's model
    Demo,
};

constexpr In kInputs[] = {In::Announced, In::Identified, In::Lost,     In::Done, In::Failed,
                          In::Stalled,   In::Polled,     In::EscSetup, In::Save, In::ReadSettings,
                          In::DataLog,   In::ResetData,  In::Flash,    In::Demo};

const char* name(In in) {
    constexpr const char* kNames[] = {"Announced", "Identified", "Lost",     "Done", "Failed",
                                      "Stalled",   "Polled",     "EscSetup", "Save", "Read",
                                      "DataLog",   "ResetData",  "Flash",    "Demo"};
    return kNames[static_cast<int>(in)];
}

void loadFile(SessionHarness& h, uint8_t model) {
    TorvikLinkCore& link = h.session.link();
    std::vector<uint8_t> container = testing::makeContainer(1028, 9, 3 * 1028, -1, model);
    ASSERT_GT(link.loadImage(container, h.session.firmware().image(ImageSource::LocalFile)), 0u);
    h.session.firmware().imageLoaded(ImageSource::LocalFile, "/tmp/upgrade.fwu",
                                     std::move(container));
}

void startDemo(SessionHarness& h) {
    h.session.startDemo(u"Zentra GT", demo::demoParamBlock(demo::DemoModel::ZentraGT),
                        demo::demoAttribTable(demo::DemoModel::ZentraGT));
    h.drain();
}

// Brings a fresh session into `state` the way the link and the user would.
void reach(SessionHarness& h, S state) {
    switch (state) {
        case S::NoAdapter:
            return;
        case S::WaitingForEsc:
            h.event(DeviceAnnounced);
            return;
        case S::Demo:
            startDemo(h);
            // No device answers: the reads end as the link ends them for a busy link.
            h.idle();
            h.event(ReadDone, CmdReadParamsExt);
            h.idle();
            h.event(ReadDone, CmdReadAttribTable);
            return;
        case S::WritingFirmware:
        case S::WaitingAfterWrite:
            // Left between two stages: OK writes the second stage.
            h.identify('Z', 0xF0);
            h.answer(SessionBox::UpdateNotice, true);
            if (state == S::WaitingAfterWrite) {
                h.idle();
                h.event(WriteDone, CmdWriteFirmware);
            }
            return;
        case S::PendingSecondStage:
            // In recovery mode with old recovery firmware, OK writes the first stage (no
            // settings to back up); the ESC goes away before its second.
            h.identify('Z', 0xF8, 16);
            h.answer(SessionBox::UpdateNotice, true);
            h.idle();
            h.event(WriteDone, CmdWriteFirmware);
            h.event(LinkLost);
            return;
        default:
            break;
    }
    h.identify('Z', 17);
    switch (state) {
        case S::ReadingSettings:
            h.session.escSetup();
            break;
        case S::WritingSettings:
            (void)h.session.writeSettings(demo::demoParamBlock(demo::DemoModel::ZentraGT),
                                          CmdWriteParamsExt);
            break;
        case S::ReadingBlackBox:
            h.session.readBlackBox();
            break;
        case S::BackingUp:
            loadFile(h, 'Z');
            h.session.firmware().writeFirmwareFile(h.session.connection());
            break;
        default:
            break;
    }
    h.drain();
}

// Applies one input and says what the session did: the link transfer it started ("read 0x86"),
// "waits" (queued behind the running job), "refused" (a reason in the status log), "box"
// (a question to the user), or "-".
std::string apply(SessionHarness& h, In in) {
    const size_t logBefore = h.view.log.size();
    const size_t boxesBefore = h.view.boxes.size();
    const size_t waitingBefore = h.session.jobs().waiting().size();
    const std::string before = h.transfer();
    const uint8_t code = h.runningCode();
    const bool reading = before.starts_with("read");
    switch (in) {
        case In::Announced:
            h.event(DeviceAnnounced);
            break;
        case In::Identified:
            h.identify('Z', 17);
            break;
        case In::Lost:
            h.event(LinkLost);
            break;
        case In::Done:
        case In::Failed:
            if (before.empty()) {
                h.event(in == In::Done ? ReadDone : ReadFailed, CmdReadParamsExt);
            } else {
                // The answer as the link stores it in the read block.
                DataBlock* block = h.in.readBlock.load();
                if (reading && in == In::Done && block) {
                    block->data.assign(64, 1);
                    block->length = 64;
                }
                h.idle();
                h.event(reading ? (in == In::Done ? ReadDone : ReadFailed)
                                : (in == In::Done ? WriteDone : WriteFailed),
                        code);
            }
            break;
        case In::Stalled:
            h.event(ReadTimeout, before.empty() ? intptr_t{CmdReadParamsExt} : intptr_t{code});
            break;
        case In::Polled:
            h.event(IdentifyStarted);
            h.event(KeepAliveAnswered);
            break;
        case In::EscSetup:
            h.session.escSetup();
            break;
        case In::Save:
            (void)h.session.writeSettings(demo::demoParamBlock(demo::DemoModel::ZentraGT),
                                          CmdWriteParamsExt);
            break;
        case In::ReadSettings:
            (void)h.session.readSettings([](const SettingsBlocks&, JobEnd) {});
            break;
        case In::DataLog:
            h.session.readBlackBox();
            break;
        case In::ResetData:
            h.session.resetBlackBox();
            break;
        case In::Flash:
            loadFile(h, h.session.identity().modelCode);
            h.session.firmware().writeFirmwareFile(h.session.connection());
            break;
        case In::Demo:
            startDemo(h);
            break;
    }
    h.drain();
    if (h.view.boxes.size() > boxesBefore)
        return "box";
    if (h.session.jobs().waiting().size() > waitingBefore)
        return "waits";
    const std::string after = h.transfer();
    if (after != before && !after.empty())
        return after;
    if (in >= In::EscSetup && h.view.log.size() > logBefore)
        return "refused";
    return "-";
}

struct Cell {
    S next;
    const char* effect;
};

// The table: for each state, what each input (in the order of kInputs) leads to.
const std::map<S, std::vector<Cell>> kTable = {
    {S::NoAdapter,
     {{S::WaitingForEsc, "-"},
      {S::Identified, "-"},
      {S::NoAdapter, "-"},
      {S::NoAdapter, "-"},
      {S::NoAdapter, "-"},
      {S::NoAdapter, "-"},
      {S::NoAdapter, "-"},
      {S::ReadingSettings, "read 0x83"},
      {S::WritingSettings, "write 0xA2"},
      {S::ReadingSettings, "read 0x83"},
      {S::ReadingBlackBox, "read 0x91"},
      {S::ReadingBlackBox, "read 0x93"},
      {S::WritingFirmware, "write 0x81"},
      {S::ReadingSettings, "read 0x83"}}},
    {S::WaitingForEsc,
     {{S::WaitingForEsc, "-"},
      {S::Identified, "-"},
      {S::NoAdapter, "-"},
      {S::WaitingForEsc, "-"},
      {S::WaitingForEsc, "-"},
      {S::WaitingForEsc, "-"},
      {S::WaitingForEsc, "-"},
      {S::ReadingSettings, "read 0x83"},
      {S::WritingSettings, "write 0xA2"},
      {S::ReadingSettings, "read 0x83"},
      {S::ReadingBlackBox, "read 0x91"},
      {S::ReadingBlackBox, "read 0x93"},
      {S::WritingFirmware, "write 0x81"},
      {S::ReadingSettings, "read 0x83"}}},
    {S::Identified,
     {{S::Identified, "-"},
      {S::Identified, "-"},
      {S::NoAdapter, "-"},
      {S::Identified, "-"},
      {S::Identified, "-"},
      {S::Identified, "-"},
      {S::Identified, "-"},
      {S::ReadingSettings, "read 0x83"},
      {S::WritingSettings, "write 0xA2"},
      {S::ReadingSettings, "read 0x83"},
      {S::ReadingBlackBox, "read 0x91"},
      {S::ReadingBlackBox, "read 0x93"},
      {S::BackingUp, "read 0x83"},
      {S::Identified, "refused"}}},
    {S::ReadingSettings,
     {{S::ReadingSettings, "-"},
      {S::ReadingSettings, "-"},
      {S::NoAdapter, "-"},
      {S::ReadingSettings, "read 0x86"},
      {S::Identified, "-"},
      {S::ReadingSettings, "read 0x82"},
      {S::ReadingSettings, "-"},
      {S::ReadingSettings, "waits"},
      {S::ReadingSettings, "waits"},
      {S::ReadingSettings, "waits"},
      {S::ReadingSettings, "waits"},
      {S::ReadingSettings, "waits"},
      {S::ReadingSettings, "waits"},
      {S::ReadingSettings, "waits"}}},
    {S::WritingSettings,
     {{S::WritingSettings, "-"},
      {S::WritingSettings, "-"},
      {S::NoAdapter, "-"},
      {S::ReadingSettings, "read 0x82"},
      {S::Identified, "-"},
      {S::WritingSettings, "-"},
      {S::WritingSettings, "-"},
      {S::WritingSettings, "waits"},
      {S::WritingSettings, "waits"},
      {S::WritingSettings, "waits"},
      {S::WritingSettings, "waits"},
      {S::WritingSettings, "waits"},
      {S::WritingSettings, "waits"},
      {S::WritingSettings, "waits"}}},
    {S::ReadingBlackBox,
     {{S::ReadingBlackBox, "-"},
      {S::ReadingBlackBox, "-"},
      {S::NoAdapter, "-"},
      {S::ReadingBlackBox, "read 0x95"},
      {S::Identified, "-"},
      {S::Identified, "-"},
      {S::ReadingBlackBox, "-"},
      {S::ReadingBlackBox, "waits"},
      {S::ReadingBlackBox, "waits"},
      {S::ReadingBlackBox, "waits"},
      {S::ReadingBlackBox, "waits"},
      {S::ReadingBlackBox, "waits"},
      {S::ReadingBlackBox, "waits"},
      {S::ReadingBlackBox, "waits"}}},
    {S::BackingUp,
     {{S::BackingUp, "-"},
      {S::BackingUp, "-"},
      {S::NoAdapter, "-"},
      {S::BackingUp, "read 0x86"},
      {S::BackingUp, "box"},
      {S::BackingUp, "read 0x82"},
      {S::BackingUp, "-"},
      {S::BackingUp, "refused"},
      {S::BackingUp, "refused"},
      {S::BackingUp, "refused"},
      {S::BackingUp, "refused"},
      {S::BackingUp, "refused"},
      {S::BackingUp, "refused"},
      {S::BackingUp, "refused"}}},
    {S::WritingFirmware,
     {{S::WritingFirmware, "-"},
      {S::WritingFirmware, "-"},
      // The second stage asked for went with its connection: the journal offers it again.
      {S::NoAdapter, "-"},
      {S::WaitingAfterWrite, "box"},
      {S::Identified, "-"},
      {S::WritingFirmware, "-"},
      {S::WritingFirmware, "-"},
      {S::WritingFirmware, "refused"},
      {S::WritingFirmware, "refused"},
      {S::WritingFirmware, "refused"},
      {S::WritingFirmware, "refused"},
      {S::WritingFirmware, "refused"},
      {S::WritingFirmware, "refused"},
      {S::WritingFirmware, "refused"}}},
    {S::WaitingAfterWrite,
     {{S::WaitingAfterWrite, "-"},
      {S::Identified, "-"},
      {S::NoAdapter, "-"},
      {S::WaitingAfterWrite, "-"},
      {S::WaitingAfterWrite, "-"},
      {S::WaitingAfterWrite, "-"},
      {S::WaitingAfterWrite, "-"},
      {S::ReadingSettings, "read 0x83"},
      {S::WritingSettings, "write 0xA2"},
      {S::ReadingSettings, "read 0x83"},
      {S::ReadingBlackBox, "read 0x91"},
      {S::ReadingBlackBox, "read 0x93"},
      {S::WaitingAfterWrite, "refused"},
      {S::WaitingAfterWrite, "refused"}}},
    {S::PendingSecondStage,
     {{S::WaitingForEsc, "-"},
      // The second stage goes out; the first stage's check fails (the ESC reports V2.1, not
      // the stage-one image) and says so in a box.
      {S::WritingFirmware, "box"},
      {S::PendingSecondStage, "-"},
      {S::PendingSecondStage, "-"},
      {S::PendingSecondStage, "-"},
      {S::PendingSecondStage, "-"},
      {S::PendingSecondStage, "-"},
      {S::ReadingSettings, "read 0x83"},
      {S::WritingSettings, "write 0xA2"},
      {S::ReadingSettings, "read 0x83"},
      {S::ReadingBlackBox, "read 0x91"},
      {S::ReadingBlackBox, "read 0x93"},
      {S::WritingFirmware, "write 0x81"},
      {S::ReadingSettings, "read 0x83"}}},
    {S::Demo,
     {{S::Demo, "-"},
      {S::Identified, "-"},
      {S::NoAdapter, "-"},
      {S::Demo, "-"},
      {S::Demo, "-"},
      {S::Demo, "-"},
      {S::Demo, "-"},
      {S::ReadingSettings, "read 0x83"},
      {S::WritingSettings, "write 0xA2"},
      {S::Demo, "refused"},
      {S::Demo, "refused"},
      {S::Demo, "refused"},
      {S::Demo, "refused"},
      {S::ReadingSettings, "read 0x83"}}},
};

TEST(ConnectionStates, EveryStateAgainstEveryEventAndRequest) {
    ASSERT_EQ(kTable.size(), kConnectionStates.size());
    for (const S state : kConnectionStates) {
        const std::vector<Cell>& row = kTable.at(state);
        ASSERT_EQ(row.size(), std::size(kInputs));
        for (size_t i = 0; i < std::size(kInputs); ++i) {
            SessionHarness h;
            reach(h, state);
            ASSERT_EQ(stateName(h.session.state()), stateName(state));
            const std::string effect = apply(h, kInputs[i]);
            EXPECT_EQ(stateName(h.session.state()), stateName(row[i].next))
                << stateName(state) << " + " << name(kInputs[i]);
            EXPECT_EQ(effect, row[i].effect) << stateName(state) << " + " << name(kInputs[i]);
        }
    }
}

// A lost link ends every job and replaces the connection; what outlives it is named: the
// pending second stage, the restore offer, the update flags the next identification judges.
TEST(ConnectionStates, LinkLossResetsExactlyThePerConnectionState) {
    for (const S state : kConnectionStates) {
        SCOPED_TRACE(stateName(state));
        SessionHarness h;
        reach(h, state);
        const unsigned connection = h.session.connection();
        const bool upgrading = h.session.upgradeInProgress();
        const bool demo = h.session.demoMode();
        h.event(LinkLost);
        EXPECT_TRUE(h.session.jobs().idle());
        EXPECT_FALSE(h.session.deviceReady());
        EXPECT_FALSE(h.session.setupActive());
        EXPECT_NE(h.session.connection(), connection);
        // Kept as they were: the second stage owed (after a first stage written here), the
        // wait for the restart and the demo.
        EXPECT_EQ(h.session.secondStage(), state == S::PendingSecondStage);
        EXPECT_EQ(h.session.upgradeInProgress(), upgrading);
        EXPECT_EQ(h.session.demoMode(), demo);
        // Only a first stage written here leaves its second stage owed.
        EXPECT_EQ(h.session.state() == S::PendingSecondStage, state == S::PendingSecondStage);
        // A box asked before the loss acts for nobody.
        const size_t logged = h.view.log.size();
        h.session.answer(SessionBox::BackupFailed, connection, true);
        h.session.answer(SessionBox::UpdateCompleted, connection, true);
        h.drain();
        EXPECT_EQ(h.view.log.size(), logged);
        EXPECT_TRUE(h.transfer().empty()) << h.transfer();
    }
}

// A job asked for while another runs waits, in order, and never touches the running transfer.
TEST(SessionJobs, RequestsWaitTheirTurnInOrder) {
    SessionHarness h;
    h.identify('Z', 17);
    h.session.escSetup();
    ASSERT_EQ(h.transfer(), "read 0x83");
    DataBlock* pages = h.in.readBlock.load();
    h.session.readBlackBox();
    (void)h.session.readSettings([](const SettingsBlocks&, JobEnd) {});
    EXPECT_EQ(h.transfer(), "read 0x83");
    EXPECT_EQ(h.in.readBlock.load(), pages);
    EXPECT_EQ(h.session.jobs().waiting().size(), 2u);

    const auto answer = [&](uint8_t code) {
        DataBlock* block = h.in.readBlock.load();
        block->data.assign(64, 1);
        block->length = 64;
        h.idle();
        h.event(ReadDone, code);
    };
    answer(CmdReadParamsExt);
    EXPECT_EQ(h.transfer(), "read 0x86");
    answer(CmdReadAttribTable);
    EXPECT_EQ(h.transfer(), "read 0x91");
    answer(CmdReadBlackBoxHead);
    EXPECT_EQ(h.transfer(), "read 0x95");
    answer(CmdReadBlackBoxData);
    EXPECT_EQ(h.view.summaries, 1);
    EXPECT_EQ(h.transfer(), "read 0x83");
    EXPECT_NE(h.in.readBlock.load(), pages);
}

// The pages get the blocks of a read that ended, as values: a read in progress on the link's
// blocks does not reach them, and they end with their connection.
TEST(SessionPages, BlocksHandedOverWhenTheirReadEndsAndGoneWithTheConnection) {
    SessionHarness h;
    h.identify('Z', 17);
    h.session.escSetup();
    const auto answer = [&](uint8_t code, uint8_t fill, size_t held) {
        DataBlock* block = h.in.readBlock.load();
        block->data.assign(64, fill);
        block->length = static_cast<uint16_t>(held);
        h.idle();
        h.event(ReadDone, code);
    };
    answer(CmdReadParamsExt, 1, 48);
    answer(CmdReadAttribTable, 2, 64);
    EXPECT_EQ(h.session.pagesSettings().params, std::vector<uint8_t>(48, 1));
    EXPECT_EQ(h.session.pagesSettings().attribTable, std::vector<uint8_t>(64, 2));
    EXPECT_EQ(
        std::count(h.view.commands.begin(), h.view.commands.end(), UiCommand::ParamBlockArrived),
        1);
    ASSERT_TRUE(h.session.settledSettings().has_value());
    EXPECT_EQ(h.session.settledSettings()->readCode, CmdReadParamsExt);

    // The next read fills the link's block while the pages keep what they were given.
    h.session.escSetup();
    ASSERT_EQ(h.transfer(), "read 0x83");
    h.in.readBlock.load()->data.assign(64, 9);
    EXPECT_EQ(h.session.pagesSettings().params, std::vector<uint8_t>(48, 1));
    EXPECT_FALSE(h.session.settledSettings().has_value());

    h.event(LinkLost);
    EXPECT_TRUE(h.session.pagesSettings().params.empty());
    EXPECT_TRUE(h.session.pagesSettings().attribTable.empty());
    EXPECT_FALSE(h.session.settledSettings().has_value());
}

// Without an announcement in between, an identity is a keep-alive poll of the ESC already
// identified (or a second report the worker posted before the first was handled): it starts
// nothing, logs nothing and asks nothing again, also while its update notice is open or its
// firmware is backed up or written.
TEST(SessionIdentity, PollsOfTheSameEscChangeNothingWhileItsUpdateIsDecidedOrWritten) {
    struct Case {
        const char* what;
        uint8_t level;
        S state;
    };
    for (const Case c :
         {Case{"identified", 17, S::Identified}, Case{"notice open", 12, S::Identified},
          Case{"backing up", 12, S::BackingUp}, Case{"writing", 0xF0, S::WritingFirmware}}) {
        SCOPED_TRACE(c.what);
        SessionHarness h;
        h.session.firmware().allowStandInFirmware(true);
        h.identify('Z', c.level);
        if (c.state == S::BackingUp || c.state == S::WritingFirmware) {
            ASSERT_EQ(h.view.boxes.size(), 1u);
            h.session.answer(SessionBox::UpdateNotice, h.view.boxes[0].second, true);
            h.drain();
        }
        ASSERT_EQ(stateName(h.session.state()), stateName(c.state));
        const unsigned connection = h.session.connection();
        const size_t boxes = h.view.boxes.size();
        const std::string transfer = h.transfer();
        const size_t log = h.view.log.size();
        h.identify('Z', c.level);
        EXPECT_EQ(h.view.log.size(), log);
        EXPECT_EQ(h.session.connection(), connection);
        EXPECT_EQ(h.view.boxes.size(), boxes);
        EXPECT_EQ(h.transfer(), transfer);
        EXPECT_EQ(stateName(h.session.state()), stateName(c.state));
    }
}

// The states a connection rests in against every input that moves it, with and without an owed
// second stage and an open port.
TEST(ConnectionStates, RestingTransitionsAsATable) {
    using I = StateInput;
    constexpr S kResting[] = {S::NoAdapter,         S::WaitingForEsc,      S::Identified,
                              S::WaitingAfterWrite, S::PendingSecondStage, S::Demo};
    const auto expected = [](S from, I input, StateHeld held) {
        const S offline = held.secondStageOwed ? S::PendingSecondStage
                          : held.portOpen      ? S::WaitingForEsc
                                               : S::NoAdapter;
        switch (input) {
            case I::AdapterOpened:
                return from == S::NoAdapter ? S::WaitingForEsc : from;
            case I::AdapterClosed:
                return from == S::Demo        ? S::Demo
                       : held.secondStageOwed ? S::PendingSecondStage
                                              : S::NoAdapter;
            case I::DeviceAnnounced:
                return from == S::NoAdapter || from == S::PendingSecondStage ? S::WaitingForEsc
                                                                             : from;
            case I::Identified:
                return S::Identified;
            case I::Unidentified:
            case I::LinkLost:
                return offline;
            case I::FirmwareWritten:
                return S::WaitingAfterWrite;
            case I::DemoStarted:
                return S::Demo;
        }
        return from;
    };
    for (const S from : kResting)
        for (const I input : {I::AdapterOpened, I::AdapterClosed, I::DeviceAnnounced, I::Identified,
                              I::Unidentified, I::FirmwareWritten, I::LinkLost, I::DemoStarted})
            for (const bool owed : {false, true})
                for (const bool open : {false, true}) {
                    const StateHeld held{open, owed};
                    SCOPED_TRACE(::testing::Message()
                                 << stateName(from) << " input " << static_cast<int>(input)
                                 << " owed " << owed << " open " << open);
                    EXPECT_EQ(stateName(nextState(from, input, held)),
                              stateName(expected(from, input, held)));
                }
    // A running job shows as its own state; none shows the resting one.
    EXPECT_EQ(shownState(S::Identified, JobKind::HoldLink), S::WritingSettings);
    EXPECT_EQ(shownState(S::WaitingAfterWrite, std::nullopt), S::WaitingAfterWrite);
}

// An identity the link reports: a new connection, a poll of the ESC already identified, or the
// ESC that took a write still polled on its old firmware.
TEST(ConnectionStates, IdentityGuardsAsATable) {
    using R = IdentityReport;
    struct Case {
        S state;
        IdentitySituation situation;
        R report;
    };
    const Case cases[] = {
        {S::WaitingForEsc, {false, true, false, false}, R::Identify},
        {S::Identified, {true, false, false, false}, R::Poll},
        {S::ReadingSettings, {true, false, false, false}, R::Poll},
        {S::ReadingBlackBox, {true, false, false, false}, R::Poll},
        // Announced again: another ESC, or the same one restarted.
        {S::Identified, {true, true, false, false}, R::Identify},
        // An unsupported device is not shown: every report of it is handled.
        {S::WaitingForEsc, {false, false, false, false}, R::Identify},
        {S::Identified, {true, true, true, false}, R::Poll},
        {S::BackingUp, {true, true, false, false}, R::Poll},
        {S::WritingFirmware, {true, true, false, true}, R::Poll},
        {S::WaitingAfterWrite, {true, false, false, true}, R::OldFirmware},
        {S::WaitingAfterWrite, {true, true, false, true}, R::OldFirmware},
        {S::WaitingAfterWrite, {true, true, false, false}, R::Identify},
        {S::PendingSecondStage, {false, true, false, false}, R::Identify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << stateName(c.state) << " here " << c.situation.identifiedHere
                     << " announced " << c.situation.announced << " question "
                     << c.situation.questionOpen << " restart " << c.situation.restartAwaited);
        EXPECT_EQ(classifyIdentity(c.state, c.situation), c.report);
    }
}

}  // namespace
}  // namespace torvik::test
