/*
 * Checks identifyDevice, which turns a device identity, rows of a firmware database and whether an
 * update was already accepted into an outcome: a kind, a status line, a log line and flags saying
 * which pages and actions are enabled. One table-driven test covers Zentra, database, unknown,
 * adapter and recovery devices at various firmware levels and checks each field; another checks
 * that a wrong identity marker yields a rejected outcome with nothing shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/model/identification.h"

namespace torvik {
namespace {

using Kind = IdentifyOutcome::Kind;

// Every case shares the same fixed second and sixth fields; the sub letter and sub number default
// to 0xFF when a case leaves them out.
DeviceIdentity identityOf(uint8_t model, uint8_t letter, uint8_t number, uint8_t level,
                          uint8_t subLetter = 0xFF, uint8_t subNumber = 0xFF) {
    return DeviceIdentity{model, 0xA8, letter, number, level, 0, subLetter, subNumber};
}

std::vector<FirmwareDbEntry> database() {
    // Only the model code and the name are set; the other fields of each row keep their defaults.
    const auto row = [](uint8_t model, std::u16string name) {
        FirmwareDbEntry entry;
        entry.modelCode = model;
        entry.name = std::move(name);
        return entry;
    };
    // Row 0 is the header and is never matched; of two rows with one code the first wins.
    return {row('D', u"HEADER"), row('E', u"Other"), row('D', u"Dynamo"), row('D', u"Dynamo Two")};
}

// One table row: the inputs, then the expected kind, status and log lines, and six flags in the
// order ready, blocked, offered, dataLog, firmware, declined, matching the checks below.
struct Case {
    const char* what;
    DeviceIdentity id;
    bool updateAccepted;
    Kind kind;
    std::u16string status;
    std::u16string log;
    bool ready, blocked, offered, dataLog, firmware, declined;
};

TEST(IdentifyDevice, StatusLogAndEnablesByDevice) {
    // With letter 'V', number 21 and sub 'b' 5, a database model shows "V21b05" in the status but
    // "V2.1" in the log, while Zentra shows "V0.5" for number 5 despite its sub fields; level 0xFF
    // declines the update for Zentra but makes an unlisted model unsupported, and recovery level
    // 0xF8 declines for number 16 but not 17.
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
        {"update already accepted", identityOf('Z', 'V', 21, 20), true, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, false, false, true, true,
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
        {"Zentra at level 255: update declined", identityOf('Z', 'V', 21, 0xFF), false, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, true, false, false, true,
         true},
        {"outdated, BlackBox level", identityOf('Z', 'V', 21, 12), true, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, false, true, true, true,
         true},
        {"outdated below the BlackBox levels", identityOf('Z', 'V', 21, 5), false, Kind::Esc,
         u"ESC Online Zentra GT V2.1", u"Zentra GT V2.1 connected.", true, true, false, false, true,
         true},
        {"recovering", identityOf('Z', 'V', 21, 0xF0), false, Kind::Esc,
         u"ESC Firmware Recovering...", u"Zentra GT V2.1 connected.", true, true, false, false,
         true, false},
        {"recovery mode, current recovery firmware", identityOf('Z', 'V', 17, 0xF8), false,
         Kind::Esc, u"ESC Recovery Mode (V1.7)", u"Zentra GT V1.7 connected.", true, true, false,
         false, true, false},
        {"recovery mode, old recovery firmware", identityOf('Z', 'V', 16, 0xF8), false, Kind::Esc,
         u"ESC Recovery Mode (V1.6)", u"Zentra GT V1.6 connected.", true, true, false, false, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database is built for every case.
        const IdentifyOutcome out = identifyDevice(c.id, database(), c.updateAccepted);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.statusLine, c.status);
        EXPECT_EQ(out.logLine, c.log);
        EXPECT_EQ(out.deviceReady, c.ready);
        EXPECT_EQ(out.settingsBlocked, c.blocked);
        EXPECT_EQ(out.settingsOffered, c.offered);
        EXPECT_EQ(out.dataLogEnabled, c.dataLog);
        EXPECT_EQ(out.firmwareEnabled, c.firmware);
        EXPECT_EQ(out.updateDeclined, c.declined);
        // Adapters and declined updates also take the pages down.
        if (c.kind == Kind::Adapter || c.declined) {
            EXPECT_TRUE(out.destroyControls);
        }
    }
}

TEST(IdentifyDevice, WithoutTheMarkerNothingIsShown) {
    DeviceIdentity id = identityOf('Z', 'V', 21, 20);
    // Changing only the marker turns an identity that would otherwise be a Zentra ESC into a
    // rejected one.
    id.identityMarker = 0xA7;
    const IdentifyOutcome out = identifyDevice(id, database(), false);
    EXPECT_EQ(out.kind, Kind::Rejected);
    EXPECT_TRUE(out.statusLine.empty());
    EXPECT_TRUE(out.logLine.empty());
    EXPECT_FALSE(out.deviceReady);
    EXPECT_FALSE(out.settingsOffered);
}

}  // namespace
}  // namespace torvik
