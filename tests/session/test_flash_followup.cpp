// The session's flash journal without Qt or threads: which entries an identified ESC is checked
// against or offered, and the session's writes, checks and offers as the link's events drive them.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/utf8_text.h"
#include "session/flash_followup.h"
#include "tests/support/firmware_images.h"
#include "tests/support/session_harness.h"

namespace torvik::test {
namespace {

constexpr const char* kPort = "usb:/sys/devices/pci0000:00/usb1/1-2";

// The marker is kValidMarker so the identity counts as valid. The version defaults to 21, while
// entry() images default to 23, so device(m, l) reports an ESC the write did not change and
// device(m, l, 23) reports one running the image.
DeviceIdentity device(uint8_t model, uint8_t level, uint8_t version = 21) {
    DeviceIdentity id;
    id.modelCode = model;
    id.identityMarker = DeviceIdentity::kValidMarker;
    id.versionLetter = 'V';
    id.versionNumber = version;
    id.featureLevel = level;
    return id;
}

// An entry on kPort for ESC 'X' at level 17 with a 40-block local-file image. A Writing entry
// stands at 10 of 40 blocks and any other state at 40 of 40, which is why the offer text below
// reads "after 10 of 40 blocks".
FlashEntry entry(const char* id, FlashState state, uint8_t imageVersion = 23) {
    FlashEntry e;
    e.id = id;
    e.port = kPort;
    e.esc = device('X', 17);
    e.image.source = ImageSource::LocalFile;
    e.image.identity = {'X', 'V', imageVersion};
    e.image.blocks = 40;
    e.state = state;
    e.blocksDone = state == FlashState::Writing ? 10 : 40;
    e.blocksTotal = 40;
    return e;
}

// Joins the UTF-16 log into one UTF-8 string, with a newline after each line, to print when an
// assertion fails.
std::string logText(const SessionHarness& h) {
    std::string all;
    for (const std::u16string& line : h.view.log)
        all += utf16ToUtf8(line) + "\n";
    return all;
}

bool logHas(const SessionHarness& h, std::u16string_view line) {
    return std::find(h.view.log.begin(), h.view.log.end(), line) != h.view.log.end();
}

std::vector<std::string> ids(const std::vector<FlashEntry>& entries) {
    std::vector<std::string> out;
    for (const FlashEntry& e : entries)
        out.push_back(e.id);
    return out;
}

// Each case runs journalFollowUp on the entries, the identified ESC and its port. A Written entry
// on the same port is checked whether or not the version matches. A Writing entry is offered when
// its ESC comes back at level 0xF8, as model 0xFE or unchanged; it is checked instead when the ESC
// reports the image's version 23. Another model or port yields nothing, Checked and Failed entries
// yield nothing, and of two Writing entries only the later one is offered.
TEST(JournalFollowUp, ChecksWrittenEntriesAndOffersTheNewestUnfinishedOne) {
    using Ids = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<FlashEntry> entries;
        DeviceIdentity esc;
        const char* port;
        Ids checks;
        Ids resume;
    };
    const Case cases[] = {
        {"written, back on its port",
         {entry("a", FlashState::Written)},
         device('X', 17, 23),
         kPort,
         {"a"},
         {}},
        {"written, checked even when it did not take",
         {entry("a", FlashState::Written)},
         device('X', 17),
         kPort,
         {"a"},
         {}},
        {"written, another port",
         {entry("a", FlashState::Written)},
         device('X', 17, 23),
         "tcp:127.0.0.1:18100",
         {},
         {}},
        {"closed entries ask for nothing",
         {entry("a", FlashState::Checked), entry("b", FlashState::Failed)},
         device('X', 0xF8),
         kPort,
         {},
         {}},
        {"cut off, recovery mode",
         {entry("a", FlashState::Writing)},
         device('X', 0xF8),
         kPort,
         {},
         {"a"}},
        {"cut off, recovery loader",
         {entry("a", FlashState::Writing)},
         device(0xFE, 17),
         kPort,
         {},
         {"a"}},
        {"cut off, unchanged",
         {entry("a", FlashState::Writing)},
         device('X', 17),
         kPort,
         {},
         {"a"}},
        {"cut off, runs the image anyway",
         {entry("a", FlashState::Writing)},
         device('X', 17, 23),
         kPort,
         {"a"},
         {}},
        {"cut off, another ESC", {entry("a", FlashState::Writing)}, device('Z', 17), kPort, {}, {}},
        {"cut off, recovery mode on another port",
         {entry("a", FlashState::Writing)},
         device('X', 0xF8),
         "tcp:127.0.0.1:18100",
         {},
         {}},
        {"two cut off: the newest",
         {entry("a", FlashState::Writing), entry("b", FlashState::Writing, 24)},
         device('X', 0xF8),
         kPort,
         {},
         {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalFollowUp next = journalFollowUp(c.entries, c.esc, c.port);
        EXPECT_EQ(ids(next.checks), c.checks);
        EXPECT_EQ(ids(next.resume), c.resume);
    }
}

// The file name comes from image.origin without its folders. Model 'X' is printed as 0x58 beside
// version 23 as V2.3, and the block counts are entry()'s 10 of 40.
TEST(JournalFollowUp, OfferNamesTheImageAndHowFarItGot) {
    FlashEntry e = entry("a", FlashState::Writing);
    e.image.origin = "/home/racer/firmware/mini23.fwu";
    e.startedAt = "2026-12-17T06:00:00Z";
    EXPECT_EQ(resumeOfferText(e),
              u"The firmware update of this ESC did not finish: the write of mini23.fwu (model "
              u"0x58 V2.3) stopped after 10 of 40 blocks (started 2026-12-17T06:00:00Z).");
}

// The session against the harness's link: a local file written and cut off, the ESC back in
// recovery mode.
class SessionJournal : public ::testing::Test {
  protected:
    void SetUp() override {
        h.identify('X', 17);
        ASSERT_EQ(h.session.state(), ConnectionState::Identified);
    }
    // Opens the journal in the folder the session's firmware uses, under the name "test", and
    // reads it afresh on each call. A read error fails the test, but whatever was read is still
    // returned.
    [[nodiscard]] std::vector<FlashEntry> entries() {
        FlashJournal journal(*h.session.firmware().journalFolder(), "test");
        std::string error;
        std::vector<FlashEntry> all = journal.entries(error);
        EXPECT_EQ(error, "");
        return all;
    }
    // A local file of 4 blocks, written without a backup (the harness ESC's settings do not
    // read; Yes writes without one).
    void startWrite() {
        // The steps run in this order: choosing the file queues the settings read, and only its
        // failure and the Yes answer let the write transfer start.
        chooseFile();
        skipBackup();
        ASSERT_EQ(h.transfer(), "write 0x81") << logText(h);
    }
    void chooseFile() {
        TorvikLinkCore& link = h.session.link();
        // loadImage must report a nonzero result for the container to count as loaded. imageLoaded
        // then names /tmp/mini23.fwu as its origin, and drain runs the queued work so the settings
        // read is pending.
        ASSERT_GT(link.loadImage(image, h.session.firmware().image(ImageSource::LocalFile)), 0u);
        h.session.firmware().imageLoaded(ImageSource::LocalFile, "/tmp/mini23.fwu", image);
        h.session.firmware().writeFirmwareFile(h.session.connection());
        h.drain();
    }
    void skipBackup() {
        ASSERT_EQ(h.transfer(), "read 0x83") << logText(h);
        h.idle();
        h.event(ReadFailed, CmdReadParamsExt);
        h.answer(SessionBox::BackupFailed, true);
    }
    // The link's progress as each block starts, then the ESC goes away after `done`.
    void cutAfter(unsigned done) {
        // The value falls by one per block: cutAfter(1) sends 4 and then 3, which the journal
        // records as 1 block done, before LinkLost ends the write.
        for (unsigned block = 0; block <= done; ++block)
            h.event(WriteProgress, static_cast<intptr_t>(4 - block));
        h.event(LinkLost);
    }
    [[nodiscard]] size_t boxes(SessionBox box) const {
        return static_cast<size_t>(std::count_if(h.view.boxes.begin(), h.view.boxes.end(),
                                                 [&](const auto& b) { return b.first == box; }));
    }

    SessionHarness h;
    // A container for model 'X' version 23. The session keeps it without its first 9 bytes, while
    // the journal hashes all of it.
    const std::vector<uint8_t> image = testing::makeContainer(1028, 9, 4 * 1028, -1, 'X', 23);
};

TEST_F(SessionJournal, CutWriteIsOfferedDeclinedKeptThenWrittenAgainOnItsConnection) {
    startWrite();
    // Recorded before the first block.
    std::vector<FlashEntry> all = entries();
    // The entry exists before any progress event, at 0 blocks, with the sha256 of the whole
    // container rather than of the trimmed image.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].state, FlashState::Writing);
    EXPECT_EQ(all[0].blocksDone, 0u);
    EXPECT_EQ(all[0].image.sha256, sha256Hex(image));
    cutAfter(1);
    EXPECT_EQ(entries()[0].blocksDone, 1u);

    // Back in recovery mode: offered; declined keeps the entry.
    h.identify('X', 0xF8);
    ASSERT_EQ(boxes(SessionBox::ResumeFlash), 1u);
    h.session.answer(SessionBox::ResumeFlash, h.session.connection(), false);
    EXPECT_EQ(h.transfer(), "");
    EXPECT_EQ(entries()[0].state, FlashState::Writing);

    // Offered again on the next connection; an answer for an older connection writes nothing.
    h.event(LinkLost);
    // The number of the connection just lost. identify opens a new one, so an answer carrying this
    // number must write nothing.
    const unsigned stale = h.session.connection();
    h.identify('X', 0xF8);
    ASSERT_EQ(boxes(SessionBox::ResumeFlash), 2u);
    h.session.answer(SessionBox::ResumeFlash, stale, true);
    h.drain();
    EXPECT_EQ(h.transfer(), "");
    // Accepting on the current connection reloads the kept image, and the same entry, not a new
    // one, counts a second attempt and restarts at 0 blocks.
    h.session.answer(SessionBox::ResumeFlash, h.session.connection(), true);
    h.drain();
    EXPECT_EQ(h.transfer(), "write 0x81") << logText(h);
    EXPECT_EQ(h.session.firmware().image(ImageSource::LocalFile).data,
              std::vector<uint8_t>(image.begin() + 9, image.end()));
    all = entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].attempts, 2u);
    EXPECT_EQ(all[0].blocksDone, 0u);

    // Through; the ESC restarts into it and is checked.
    h.idle();
    // WriteDone marks the entry Written. After the ESC announces itself and the link drops,
    // identifying it at version 23 logs the check and closes the entry as Checked.
    h.event(WriteDone, CmdWriteFirmware);
    EXPECT_EQ(entries()[0].state, FlashState::Written);
    h.event(DeviceAnnounced);
    h.event(LinkLost);
    h.identify('X', 17, 23);
    EXPECT_TRUE(logHas(h, u"Firmware check: the ESC reports V2.3, as written.")) << logText(h);
    EXPECT_EQ(entries()[0].state, FlashState::Checked);
    EXPECT_EQ(boxes(SessionBox::FirmwareCheckFailed), 0u);
}

TEST_F(SessionJournal, TheAutomaticUpdateGoesFirstAndClosesTheEntry) {
    startWrite();
    cutAfter(2);
    // A Zentra Mini left between the stages is asked for its second stage; OK writes it: no
    // offer.
    h.identify('X', 0xF0);
    h.answer(SessionBox::UpdateNotice, true);
    EXPECT_EQ(boxes(SessionBox::ResumeFlash), 0u);
    EXPECT_EQ(h.transfer(), "write 0x81") << logText(h);
    // The embedded write closes the cut-off local-file entry as Failed with a note, and records
    // its own Writing entry after it.
    const std::vector<FlashEntry> all = entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].state, FlashState::Failed);
    EXPECT_EQ(all[0].note, "closed: another image was written to this ESC");
    EXPECT_EQ(all[1].image.source, ImageSource::Embedded);
    EXPECT_EQ(all[1].state, FlashState::Writing);
}

TEST_F(SessionJournal, WithoutAUsableJournalNothingIsWritten) {
    const std::filesystem::path blocker = h.backups / "not-a-folder";
    std::filesystem::create_directories(h.backups);
    std::ofstream(blocker) << "x";
    h.session.firmware().setJournalFolder(blocker / "journal");
    chooseFile();
    skipBackup();
    // The write stops after the settings-read step with no transfer, and the last log line starts
    // with the refusal; rfind at position 0 tests that prefix.
    EXPECT_EQ(h.transfer(), "");
    EXPECT_EQ(h.lastLog().rfind(u"No firmware was written: the flash journal cannot be ", 0), 0u)
        << logText(h);
}

}  // namespace
}  // namespace torvik::test
