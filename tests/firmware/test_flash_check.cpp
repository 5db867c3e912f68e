// The check after a firmware write, the image-fit rule and what a journal entry asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/model/flash_check.h"
#include "platform/utf8_text.h"

namespace torvik {
namespace {

DeviceIdentity esc(uint8_t model, char letter, uint8_t number, uint8_t level) {
    return DeviceIdentity{model, 0xA8, static_cast<uint8_t>(letter), number, level, 0, 0xFF, 0xFF};
}

std::string utf8(const std::u16string& text) {
    return utf16ToUtf8(text);
}

TEST(FlashCheck, ComparesWhatTheEscReportsWithTheImageHeader) {
    const DeviceIdentity before = esc('Z', 'V', 21, 12);
    struct Case {
        DeviceIdentity reported;
        ImageIdentity written;
        bool passed;
        const char* line;
    };
    const std::vector<Case> cases = {
        {esc('Z', 'P', 23, 17),
         {'Z', 'P', 23},
         true,
         "Firmware check: the ESC reports P2.3, as written."},
        {esc('Z', 'V', 21, 12),
         {'Z', 'P', 23},
         false,
         "Firmware check: the ESC still reports V2.1, not P2.3: the update did not take."},
        {esc('Z', 'V', 22, 12),
         {'Z', 'P', 23},
         false,
         "Firmware check: the ESC reports V2.2, not P2.3: the update did not take."},
        {esc(0xFE, 'V', 21, 17),
         {'Z', 'P', 23},
         false,
         "Firmware check: the ESC reports the recovery loader (0xFE), not P2.3: the update did "
         "not take."},
        {esc('X', 'B', 31, 17),
         {'Z', 'P', 23},
         false,
         "Firmware check: the ESC reports model 0x58 B3.1, not model 0x5A P2.3: the update did "
         "not take."},
        {esc('Z', 'P', 23, 0xF8),
         {'Z', 'P', 23},
         false,
         "Firmware check: the ESC is in recovery mode (it reports P2.3), not running P2.3: the "
         "update did not take."},
        // A stage-one image is checked against its own version; the ESC then waits for the
        // second stage.
        {esc('Z', 'P', 11, 0xF0),
         {'Z', 'P', 11},
         true,
         "Firmware check: the ESC reports P1.1, as written."},
        // The final stage of a Zentra Mini 'X' is a 'Y' image.
        {esc('Y', 'B', 31, 17),
         {'Y', 'B', 31},
         true,
         "Firmware check: the ESC reports B3.1, as written."},
        {esc('Z', 'A', 5, 17),
         {'Z', 'A', 5},
         true,
         "Firmware check: the ESC reports A0.5, as written."},
    };
    for (const Case& c : cases) {
        const FirmwareCheck check = checkFlashedFirmware(c.reported, c.written, before);
        EXPECT_EQ(check.passed, c.passed) << c.line;
        EXPECT_EQ(utf8(check.line), c.line);
    }
    // A letter from the ESC that is a control character is not passed on as one.
    EXPECT_EQ(firmwareVersionText(0x07, 21), u"\uFFFD2.1");
    EXPECT_EQ(firmwareVersionText(0xE9, 21), u"\u00E92.1");
}

TEST(FlashCheck, AnImageFitsByTheRuleThatChoseIt) {
    FlashImage file;
    file.source = ImageSource::LocalFile;
    file.identity = {'Z', 'P', 23};
    FlashImage forced = file;
    forced.identity.modelCode = 'X';
    forced.forced = true;
    const auto embedded = [](uint16_t id) {
        FlashImage image;
        image.source = ImageSource::Embedded;
        image.embeddedId = id;
        return image;
    };
    struct Case {
        FlashImage image;
        uint8_t device;
        uint8_t level;
        uint8_t forcedOnto;
        bool fits;
    };
    const std::vector<Case> cases = {
        {file, 'Z', 12, 'Z', true},
        {file, 'X', 12, 'X', false},
        {file, 0xFE, 12, 'X', true},
        {forced, 'Z', 12, 'Z', true},   // the model the user forced it onto
        {forced, '[', 12, 'Z', false},  // not another one
        {embedded(137), 'Z', 12, 'Z', true},
        {embedded(166), 'Z', 12, 'Z', true},  // the second stage of a 'Z' is a '[' image
        {embedded(180), 'X', 0xF8, 'X', true},
        {embedded(164), 'Y', 12, 'Y', true},
        {embedded(137), 'X', 12, 'X', false},
        // The selection at the ESC's level now: a 'Z' in recovery mode takes the two stages.
        {embedded(137), 'Z', 0xF8, 'Z', false},
        {embedded(128), 'Z', 0xF8, 'Z', true},
        {embedded(182), 'Q', 12, 'Q', true},  // models outside the table take the last row
        {embedded(183), 'Q', 12, 'Q', false},
        {embedded(182), 0xFE, 12, 0xFE, true},  // as does a recovery loader
        {embedded(128), 0xFE, 12, 0xFE, false},
    };
    for (const Case& c : cases) {
        const std::u16string why =
            imageFitRefusal(c.image, esc(c.device, 'V', 21, c.level), c.forcedOnto);
        EXPECT_EQ(why.empty(), c.fits)
            << c.image.embeddedId << " " << int(c.device) << " " << utf8(why);
    }
}

TEST(FlashCheck, WhatAJournalEntryAsksForWhenAnEscIsIdentified) {
    const std::string portA = "usb:/sys/devices/usb1/1-2/1-2:1.0";
    const std::string portB = "tcp:127.0.0.1:8800";
    FlashEntry cut;
    cut.port = portA;
    cut.esc = esc('Z', 'V', 21, 12);
    cut.image.source = ImageSource::LocalFile;
    cut.image.identity = {'Z', 'P', 23};
    cut.state = FlashState::Writing;
    cut.blocksDone = 10;
    cut.blocksTotal = 40;
    FlashEntry written = cut;
    written.state = FlashState::Written;
    FlashEntry closed = cut;
    closed.state = FlashState::Checked;
    FlashEntry forced = cut;
    forced.image.identity = {'X', 'B', 31};
    forced.image.forced = true;
    FlashEntry notForced = forced;
    notForced.image.forced = false;
    FlashEntry stageTwo = cut;  // the 'X' image 180 after the stage-one 181, cut off
    stageTwo.esc = esc('X', 'P', 11, 17);
    stageTwo.image.source = ImageSource::Embedded;
    stageTwo.image.embeddedId = 180;
    stageTwo.image.identity = {'Y', 'B', 31};
    FlashEntry wrongRow = stageTwo;
    wrongRow.image.embeddedId = 137;

    using A = JournalAction;
    struct Case {
        const char* what;
        const FlashEntry& entry;
        DeviceIdentity device;
        std::string port;
        A action;
    };
    const std::vector<Case> cases = {
        {"unchanged", cut, esc('Z', 'V', 21, 12), portA, A::Resume},
        {"unchanged, through another adapter", cut, esc('Z', 'V', 21, 12), portB, A::Resume},
        {"recovery mode", cut, esc('Z', 'V', 21, 0xF8), portA, A::Resume},
        {"recovery mode on another port", cut, esc('Z', 'V', 21, 0xF8), portB, A::None},
        {"recovery loader", cut, esc(0xFE, 'L', 10, 0xF8), portA, A::Resume},
        {"recovery loader on another port", cut, esc(0xFE, 'L', 10, 0xF8), portB, A::None},
        {"recovering", cut, esc('Z', 'P', 23, 0xF0), portA, A::Resume},
        {"another model in recovery mode", cut, esc('X', 'B', 31, 0xF8), portA, A::None},
        {"another ESC", cut, esc('X', 'B', 31, 17), portA, A::None},
        {"the same model at another version", cut, esc('Z', 'V', 22, 12), portA, A::None},
        {"the last block went through", cut, esc('Z', 'P', 23, 17), portA, A::Check},
        {"the image's version elsewhere", cut, esc('Z', 'P', 23, 17), portB, A::None},
        {"written: back with the image", written, esc('Z', 'P', 23, 17), portA, A::Check},
        {"written: back unchanged", written, esc('Z', 'V', 21, 12), portA, A::Check},
        {"written: a recovery loader", written, esc(0xFE, 'L', 10, 0xF8), portA, A::Check},
        {"written: another ESC", written, esc('X', 'B', 31, 17), portA, A::None},
        {"written: another port", written, esc('Z', 'P', 23, 17), portB, A::None},
        {"closed", closed, esc('Z', 'V', 21, 12), portA, A::None},
        {"forced onto this model", forced, esc('Z', 'V', 21, 12), portA, A::Resume},
        {"forced, in recovery mode", forced, esc('Z', 'V', 21, 0xF8), portA, A::Resume},
        {"another model's image", notForced, esc('Z', 'V', 21, 12), portA, A::None},
        {"second stage, recovery mode", stageTwo, esc('X', 'P', 11, 0xF8), portA, A::Resume},
        {"second stage, as the image's model", stageTwo, esc('Y', 'P', 11, 0xF8), portA, A::Resume},
        {"an image off the ESC's row", wrongRow, esc('X', 'P', 11, 17), portA, A::None},
    };
    for (const Case& c : cases) {
        const JournalDecision d = decideJournalEntry(c.entry, c.device, c.port);
        EXPECT_EQ(d.action, c.action) << c.what << ": " << utf8(d.reason);
        EXPECT_EQ(d.reason.empty(), c.action != A::None) << c.what;
    }
    EXPECT_EQ(utf8(decideJournalEntry(cut, esc('X', 'B', 31, 17), portA).reason),
              "the connected ESC (model 0x58 B3.1 at level 17) is not the ESC the write was for "
              "(model 0x5A V2.1 at level 12) and is not in recovery");
    EXPECT_EQ(utf8(decideJournalEntry(cut, esc(0xFE, 'L', 10, 0xF8), portB).reason),
              "the ESC is on another port than the write (" + portB + ", not " + portA + ")");
}

}  // namespace
}  // namespace torvik
