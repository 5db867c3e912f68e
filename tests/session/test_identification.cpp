/*
 * Table-driven checks of identifyDevice, which turns a DeviceIdentity, a model database and update
 * flags into an IdentifyOutcome. The outcome holds the device kind, the status and log lines,
 * which pages are enabled, and the firmware steps. When the outcome carries an update notice, its
 * write stays None and settings stay unoffered until answerUpdateNotice is called on that same
 * outcome, which then fills them in. Every call gets a fresh database from database(). A last
 * table checks firmwareWriteCompleted, which maps the stage flag, the accepted flag and the
 * feature level to what follows a finished write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/identification.h"

namespace torvik {
namespace {

using Kind = IdentifyOutcome::Kind;

// The second field is 0xA8, which the tables treat as identified, and the last two default to
// 0xFF. Rows that pass 'b', 5 get the sub-version shown as b05 in a database model's status line.
DeviceIdentity identityOf(uint8_t model, uint8_t letter, uint8_t number, uint8_t level,
                          uint8_t subLetter = 0xFF, uint8_t subNumber = 0xFF) {
    return DeviceIdentity{model, 0xA8, letter, number, level, 0, subLetter, subNumber};
}

std::vector<FirmwareDbEntry> database() {
    // Sets only the model code and the name. In the cases, 'D' resolves to the first of its two
    // rows, and 'Q', matched by no row, is shown as New Model.
    const auto row = [](uint8_t model, std::u16string name) {
        FirmwareDbEntry entry;
        entry.modelCode = model;
        entry.name = std::move(name);
        return entry;
    };
    // Row 0 is the header and is never matched; of two rows with one code the first wins.
    return {row('D', u"HEADER"), row('E', u"Other"), row('D', u"Dynamo"), row('D', u"Dynamo Two")};
}

// One expectation per IdentifyOutcome field; the six flags follow the same order as the checks
// below.
struct Case {
    const char* what;
    DeviceIdentity id;
    bool updateAccepted;
    Kind kind;
    std::u16string status;
    std::u16string log;
    // `notice`: the update notice is shown (and declined here).
    bool ready, blocked, offered, dataLog, firmware, notice;
};

// A database model with a sub-version puts V21b05 in the status line but V2.1 in the log. Adapters
// are blocked and get no settings or data log. Level 0xFF makes 'Q' Unsupported but 'Z' an ESC
// with the notice. A declined notice keeps settings at level 12 and blocks them at 5.
// updateAccepted suppresses the level-12 notice. At 0xF8, version 16 gets the notice and version
// 17 does not.
TEST(IdentifyDevice, StatusLogAndEnablesByDevice) {
    const Case cases[] = {
        {"Zentra, second code", identityOf('Y', 'V', 21, 20), false, Kind::Esc,
         u"ESC Online Zentra Mini V2.1", u"Zentra Mini V2.1 connected.", true, false, true, true,
         true, false},
        {"Zentra keeps the short version", identityOf('Z', 'V', 5, 20, 'b', 5), false, Kind::Esc,
         u"ESC Online Zentra GT V0.5", u"Zentra GT V0.5 connected.", true, false, true, true, true,
         false},
        {"database model, first row", identityOf('D', 'V', 21, 20, 'b', 5), false, Kind::Esc,
         u"ESC Online Dynamo V21b05", u"Dynamo V2.1 connected.", true, false, true, true, true,
         false},
        {"only the header row names it", identityOf('Q', 'V', 21, 20), false, Kind::Esc,
         u"ESC Online New Model V2.1", u"ESC New Model V2.1 connected.", true, false, true, true,
         true, false},
        {"back after an accepted update", identityOf('Z', 'V', 21, 20), true, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, false, true, true, true,
         false},
        {"Cordex adapter", identityOf(0xB1, 'C', 21, 20), false, Kind::Adapter,
         u"Device Online Cordex V2.1", u"Cordex C2.1 connected.", true, true, false, false, true,
         false},
        {"Skyvane in recovery", identityOf(0xB3, 'S', 12, 0xF8), false, Kind::Adapter,
         u"Device Recovery Mode (S1.2)", u"Skyvane S1.2 connected.", true, true, false, false, true,
         false},
        {"recovery loader", identityOf(0xFE, 'V', 5, 20), false, Kind::Adapter,
         u"ESC Recovery Mode (V0.5)", u"ESC connected.", true, true, false, false, true, false},
        {"not in the support list", identityOf('Q', 'V', 21, 0xFF), false, Kind::Unsupported, u"",
         u"Connected ESC not in support list.", false, false, false, false, false, false},
        {"Zentra at level 255: update notice", identityOf('Z', 'V', 21, 0xFF), false, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, true, false, false, true,
         true},
        {"outdated, BlackBox level", identityOf('Z', 'V', 21, 12), false, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, false, true, true, true,
         true},
        {"level 12 back after an accepted update: no second notice", identityOf('Z', 'V', 21, 12),
         true, Kind::Esc, u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, false,
         true, true, true, false},
        {"outdated below the BlackBox levels", identityOf('Z', 'V', 21, 5), false, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, true, false, false, true,
         true},
        {"recovering, asked for its second stage", identityOf('Z', 'V', 21, 0xF0), false, Kind::Esc,
         u"ESC Firmware Recovering...", u"Zentra GT V2.1 connected.", true, true, false, false,
         true, true},
        {"recovery mode, current recovery firmware", identityOf('Z', 'V', 17, 0xF8), false,
         Kind::Esc, u"ESC Recovery Mode (V1.7)", u"Zentra GT V1.7 connected.", true, true, false,
         false, true, false},
        {"recovery mode, old recovery firmware", identityOf('Z', 'V', 16, 0xF8), false, Kind::Esc,
         u"ESC Recovery Mode (V1.6)", u"Zentra GT V1.6 connected.", true, true, false, false, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only updateAccepted is given; the other flags keep their defaults.
        IdentifyOutcome out =
            identifyDevice(c.id, database(), {.updateAccepted = c.updateAccepted});
        EXPECT_EQ(out.updateNotice, c.notice);
        if (out.updateNotice)
            out.answerUpdateNotice(false);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.statusLine, c.status);
        EXPECT_EQ(out.logLine, c.log);
        EXPECT_EQ(out.deviceReady, c.ready);
        EXPECT_EQ(out.settingsBlocked, c.blocked);
        EXPECT_EQ(out.settingsOffered, c.offered);
        EXPECT_EQ(out.dataLogEnabled, c.dataLog);
        EXPECT_EQ(out.firmwareEnabled, c.firmware);
        // Comes back false in every row, including those that passed updateAccepted true.
        EXPECT_FALSE(out.updateAccepted);
        // Adapters and the update notice also take the pages down.
        if (c.kind == Kind::Adapter || c.notice) {
            EXPECT_TRUE(out.destroyControls);
        }
    }
}

TEST(IdentifyDevice, WithoutTheMarkerNothingIsShown) {
    DeviceIdentity id = identityOf('Z', 'V', 21, 20);
    // Only the marker differs from the table's identities.
    id.identityMarker = 0xA7;
    const IdentifyOutcome out = identifyDevice(id, database(), {});
    EXPECT_EQ(out.kind, Kind::Rejected);
    EXPECT_TRUE(out.statusLine.empty());
    EXPECT_TRUE(out.logLine.empty());
    EXPECT_FALSE(out.deviceReady);
    EXPECT_FALSE(out.settingsOffered);
}

// The firmware steps: the continuation after an accepted update, the update notice and its
// answer, and the automatic write.
TEST(IdentifyDevice, FirmwareUpdateSteps) {
    using Cont = IdentifyOutcome::Continuation;
    using Write = IdentifyOutcome::FirmwareWrite;
    enum class Answer { None, Ok, Cancel };
    struct FwCase {
        const char* what;
        DeviceIdentity id;
        UpdateFlags in;
        Answer answer;  // None: no notice is expected
        Cont continuation;
        uint8_t level;  // kept by the window
        Write write;
        bool accepted, secondStage, blocked, offered;
    };
    // standIns sets only embeddedImagesUsable to false; each other set gives one flag, and rows
    // that need two flags spell them out.
    const UpdateFlags none{};
    const UpdateFlags accepted{.updateAccepted = true};
    const UpdateFlags second{.secondStage = true};
    const UpdateFlags standIns{.embeddedImagesUsable = false};
    // OK writes the embedded image and sets accepted at levels 12 and 13 and at 0xF8 version 16.
    // Cancel keeps settings offered at 12 and 16 but blocks them at 11 and at 0xF8. The notice
    // asks at level 16 but not at 17, and at 0xF8 only below version 17. At 0xF0, OK writes the
    // second stage without setting accepted, and the secondStage flag writes it at once with no
    // notice.
    const FwCase cases[] = {
        {"level 13, OK", identityOf('Z', 'V', 21, 13), none, Answer::Ok, Cont::None, 13,
         Write::Embedded, true, false, false, false},
        {"level 12, OK", identityOf('X', 'V', 21, 12), none, Answer::Ok, Cont::None, 12,
         Write::Embedded, true, false, false, false},
        {"level 12, Cancel keeps the settings", identityOf('X', 'V', 21, 12), none, Answer::Cancel,
         Cont::None, 12, Write::None, false, false, false, true},
        {"level 11, Cancel closes them", identityOf('X', 'V', 21, 11), none, Answer::Cancel,
         Cont::None, 11, Write::None, false, false, true, false},
        {"level 16 asks", identityOf('Z', 'V', 21, 16), none, Answer::Cancel, Cont::None, 16,
         Write::None, false, false, false, true},
        {"level 17 does not", identityOf('Z', 'V', 21, 17), none, Answer::None, Cont::None, 17,
         Write::None, false, false, false, true},
        {"0xF8, version 16 asks", identityOf('Z', 'V', 16, 0xF8), none, Answer::Cancel, Cont::None,
         0xF8, Write::None, false, false, true, false},
        {"0xF8, version 17 does not", identityOf('Z', 'V', 17, 0xF8), none, Answer::None,
         Cont::None, 0xF8, Write::None, false, false, true, false},
        {"0xF8, version 16, OK", identityOf('Z', 'V', 16, 0xF8), none, Answer::Ok, Cont::None, 0xF8,
         Write::Embedded, true, false, true, false},
        // Left between the stages by no first stage written here: the second stage is asked for.
        {"0xF0, OK: the second stage", identityOf('Z', 'V', 21, 0xF0), none, Answer::Ok, Cont::None,
         0xF0, Write::Embedded, false, true, true, false},
        {"0xF0, Cancel: nothing", identityOf('Z', 'V', 21, 0xF0), none, Answer::Cancel, Cont::None,
         0xF0, Write::None, false, false, true, false},
        {"0xF0 after its first stage here: at once", identityOf('Z', 'V', 21, 0xF0), second,
         Answer::None, Cont::None, 0xF0, Write::Embedded, false, true, true, false},
        {"back for the second stage: no notice, no settings while it is written",
         identityOf('Z', 'P', 11, 17),
         {.updateAccepted = true, .secondStage = true},
         Answer::None,
         Cont::None,
         17,
         Write::Embedded,
         false,
         true,
         false,
         false},
        {"back at level 11: the 0x88 write", identityOf('Z', 'V', 21, 11), accepted, Answer::None,
         Cont::RewriteImage, 17, Write::None, false, false, false, false},
        {"back at level 11 between stages: the next stage waits for the 0x88 write",
         identityOf('Z', 'V', 21, 11),
         {.updateAccepted = true, .secondStage = true},
         Answer::None,
         Cont::RewriteImage,
         17,
         Write::None,
         false,
         true,
         false,
         false},
        {"back at level 255: the plain parameter read", identityOf('Z', 'V', 21, 0xFF), accepted,
         Answer::None, Cont::ReadParams, 17, Write::None, false, false, false, true},
        {"recovery loader between stages", identityOf(0xFE, 'V', 5, 20), second, Answer::None,
         Cont::None, 20, Write::Embedded, false, true, true, false},
        {"never an ESC image for an adapter",
         identityOf(0xB1, 'C', 21, 20),
         {.updateAccepted = true, .secondStage = true},
         Answer::None,
         Cont::None,
         20,
         Write::None,
         true,
         true,
         true,
         false},
        {"nor for an unsupported ESC", identityOf('Q', 'V', 21, 0xFF), second, Answer::None,
         Cont::None, 0xFF, Write::None, false, true, false, false},
        {"stand-ins, level 13: no notice, settings as if declined", identityOf('Z', 'V', 21, 13),
         standIns, Answer::None, Cont::None, 13, Write::NoImages, false, false, false, true},
        {"stand-ins, level 11", identityOf('Z', 'V', 21, 11), standIns, Answer::None, Cont::None,
         11, Write::NoImages, false, false, true, false},
        {"stand-ins, 0xF0", identityOf('Z', 'V', 21, 0xF0), standIns, Answer::None, Cont::None,
         0xF0, Write::NoImages, false, true, true, false},
    };
    // Back with updateAccepted, level 11 continues with RewriteImage and level 0xFF with
    // ReadParams, both keeping level 17. Adapters and unsupported ESCs never get a write and keep
    // the flags they came with, while the 0xFE loader between stages still gets the embedded
    // write. Without usable embedded images there is no notice, the write is NoImages, and
    // settings follow the declined result.
    for (const FwCase& c : cases) {
        SCOPED_TRACE(c.what);
        IdentifyOutcome out = identifyDevice(c.id, database(), c.in);
        // A notice is expected exactly when a row names an answer. ASSERT ends the whole test at
        // the first mismatch, because the later checks depend on the answer being given.
        ASSERT_EQ(out.updateNotice, c.answer != Answer::None);
        if (out.updateNotice) {
            // Nothing is decided until the notice is answered.
            EXPECT_EQ(out.write, Write::None);
            EXPECT_FALSE(out.settingsOffered);
            out.answerUpdateNotice(c.answer == Answer::Ok);
        }
        EXPECT_EQ(out.continuation, c.continuation);
        // The level the outcome keeps; after an accepted update it reads 17 rather than the
        // identity's level.
        EXPECT_EQ(out.featureLevel, c.level);
        EXPECT_EQ(out.write, c.write);
        EXPECT_EQ(out.updateAccepted, c.accepted);
        EXPECT_EQ(out.secondStage, c.secondStage);
        EXPECT_EQ(out.settingsBlocked, c.blocked);
        EXPECT_EQ(out.settingsOffered, c.offered);
    }
}

TEST(FirmwareWriteCompleted, RuleTableAndLevelTest) {
    // Each row maps secondStage, accepted and level to the three expected results. A second stage
    // written without accepted clears the stage and shows the box. An accepted single-stage write
    // at 12 shows the box only, and at 13 also marks an upgrade in progress. With both flags, 13
    // and 0xF8 mark it in progress without a box, and 12 yields nothing.
    struct Row {
        bool secondStage, accepted;
        uint8_t level;
        FirmwareCompletion expected;  // clear second stage, box, upgrade in progress
    };
    const Row rows[] = {
        {true, false, 17, {true, true, false}},     // the second stage written: done
        {false, false, 17, {false, false, false}},  // a write of the update dialog
        {false, true, 12, {false, true, false}},    // single stage
        {false, true, 13, {false, true, true}},
        {true, true, 13, {false, false, true}},  // after the first stage: no box yet
        {true, true, 12, {false, false, false}},
        {true, true, 0xF8, {false, false, true}},
    };
    for (const Row& r : rows) {
        // The flags and level print with the failure, the level through int so it shows as a
        // number rather than a character.
        EXPECT_EQ(firmwareWriteCompleted(r.secondStage, r.accepted, r.level), r.expected)
            << r.secondStage << r.accepted << " level " << int{r.level};
    }
}

}  // namespace
}  // namespace torvik
