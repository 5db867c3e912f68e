// The journal's side of a firmware write as the panel and torvik-cli share it: recorded before
// the first block, superseding this ESC's unfinished writes, its end, its check, and an
// unfinished write taken up again with the image the journal kept.
#include <gtest/gtest.h>

#include <fstream>

#include "session/flash_record.h"
#include "tests/support/firmware_images.h"
#include "tests/support/session_harness.h"

namespace torvik::test {
namespace {

namespace fs = std::filesystem;

// A valid ESC of model 'Z' at level 17. Tests pass 21 for the version before a write and 23 for
// the container's image.
DeviceIdentity escAt(uint8_t version) {
    DeviceIdentity id;
    id.modelCode = 'Z';
    id.identityMarker = DeviceIdentity::kValidMarker;
    id.versionLetter = 'V';
    id.versionNumber = version;
    id.featureLevel = 17;
    return id;
}

// Each test gets its own FlashRecord named "test" in a journal folder under the harness backups.
// The first callback collects messages and the second collects errors prefixed "error: ", both
// into said.
struct Recorded : ::testing::Test {
    Recorded() {
        record.setFolder(h.backups / "journal");
        container = testing::makeContainer(1028, 9, 4 * 1028, -1, 'Z', 23);
    }

    FlashEntry fresh() const {
        FlashEntry e;
        e.port = "tcp:127.0.0.1:8800";
        e.esc = escAt(21);
        e.image.source = ImageSource::LocalFile;
        e.image.origin = "/tmp/upgrade.fwu";
        e.image.identity = {'Z', 'V', 23};
        e.image.blocks = 4;
        e.blocksTotal = 4;
        return e;
    }

    // Reads the journal afresh for entry `id`. When that entry is missing, the test fails and
    // Failed is returned.
    FlashState stateOf(const std::string& id) {
        std::string why;
        for (const FlashEntry& e : record.entries(why))
            if (e.id == id)
                return e.state;
        ADD_FAILURE() << "no entry " << id << " " << why;
        return FlashState::Failed;
    }

    SessionHarness h;
    std::vector<std::string> said;
    FlashRecord record{"test", [this](const std::string& s) { said.push_back(s); },
                       [this](const std::string& s) { said.push_back("error: " + s); }};
    std::vector<uint8_t> container;
};

TEST_F(Recorded, AWriteSupersedesTheUnfinishedOneAndClosesAtItsCheck) {
    FlashEntry first = fresh();
    std::vector<FlashEntry> superseded;
    ASSERT_EQ(record.begin(first, container, superseded), "");
    EXPECT_TRUE(superseded.empty());
    record.progress(2);
    ASSERT_TRUE(record.stopped(false));
    EXPECT_EQ(stateOf(first.id), FlashState::Writing);

    // A second begin for the same ESC hands back the unfinished first entry, still at 2 blocks,
    // and closes it as Failed.
    FlashEntry second = fresh();
    ASSERT_EQ(record.begin(second, container, superseded), "");
    ASSERT_EQ(superseded.size(), 1u);
    EXPECT_EQ(superseded[0].id, first.id);
    EXPECT_EQ(superseded[0].blocksDone, 2u);
    EXPECT_EQ(stateOf(first.id), FlashState::Failed);
    // written() ends the write as Written and returns the entry; afterwards no write is current.
    const std::optional<FlashEntry> written = record.written();
    ASSERT_TRUE(written);
    EXPECT_EQ(stateOf(second.id), FlashState::Written);
    EXPECT_EQ(record.current(), nullptr);

    // Back with the old version: the check fails and closes the entry; with the new it passes.
    EXPECT_FALSE(record.check(*written, escAt(21)).passed);
    EXPECT_EQ(stateOf(second.id), FlashState::Failed);
    FlashEntry third = fresh();
    ASSERT_EQ(record.begin(third, container, superseded), "");
    const std::optional<FlashEntry> done = record.written();
    EXPECT_TRUE(record.check(*done, escAt(23)).passed);
    EXPECT_EQ(stateOf(third.id), FlashState::Checked);
    // No message and no error was reported through all these steps.
    EXPECT_TRUE(said.empty()) << said.front();
}

TEST_F(Recorded, AWriteRefusedBeforeItsFirstBlockLeavesNothingToFinish) {
    // Refused with 0 blocks done, the entry closes as Failed. Refused after 1 block, it stays
    // Writing so it can still be taken up again.
    for (const unsigned blocks : {0u, 1u}) {
        SCOPED_TRACE(blocks);
        FlashEntry e = fresh();
        std::vector<FlashEntry> superseded;
        ASSERT_EQ(record.begin(e, container, superseded), "");
        record.progress(blocks);
        const std::optional<FlashEntry> ended = record.stopped(true);
        ASSERT_TRUE(ended);
        EXPECT_EQ(stateOf(e.id), blocks == 0 ? FlashState::Failed : FlashState::Writing);
    }
}

TEST_F(Recorded, AnUnfinishedWriteGoesAgainOnlyWithTheImageItWrote) {
    FlashEntry e = fresh();
    std::vector<FlashEntry> superseded;
    ASSERT_EQ(record.begin(e, container, superseded), "");
    record.progress(1);
    (void)record.stopped(false);

    TorvikLinkCore& link = h.session.link();
    DataBlock block;
    std::string why;
    // resumeImage loads the copy kept at begin, with the entry's identity and its 4 blocks. resume
    // then makes the entry current again at 0 blocks.
    ASSERT_TRUE(record.resumeImage(e, true, link, block, why)) << why;
    EXPECT_EQ(ImageIdentity::FromBlock(block), e.image.identity);
    EXPECT_EQ(block.count, 4u);
    ASSERT_EQ(record.resume(e), "");
    EXPECT_TRUE(record.resumed());
    EXPECT_EQ(record.current()->blocksDone, 0u);

    // A stand-in embedded image that may not go out, an entry that names another block count,
    // and a kept copy changed since: nothing loads.
    FlashEntry embedded = e;
    embedded.image.source = ImageSource::Embedded;
    embedded.image.embeddedId = 128;
    // An embedded image with embeddedImagesUsable false is refused, with a reason that says why.
    EXPECT_FALSE(record.resumeImage(embedded, false, link, block, why));
    EXPECT_NE(why.find("stand-in"), std::string::npos) << why;
    FlashEntry longer = e;
    longer.blocksTotal = 5;
    // A block count of 5 against the kept 4 is refused and leaves block empty.
    EXPECT_FALSE(record.resumeImage(longer, true, link, block, why));
    EXPECT_TRUE(block.data.empty());
    // Appending a byte to every kept .fwu file changes the copy, so the entry that loaded above no
    // longer does.
    for (const fs::directory_entry& kept : fs::recursive_directory_iterator(h.backups / "journal"))
        if (kept.path().extension() == ".fwu")
            std::ofstream(kept.path(), std::ios::app) << "x";
    EXPECT_FALSE(record.resumeImage(e, true, link, block, why));
}

TEST_F(Recorded, AJournalThatCannotBeWrittenIsSaidOnceAndRefusesTheWrite) {
    FlashEntry e = fresh();
    std::vector<FlashEntry> superseded;
    ASSERT_EQ(record.begin(e, container, superseded), "");
    // The folder turns into a file: every step fails, and the write in progress says it once.
    fs::remove_all(h.backups / "journal");
    std::ofstream(h.backups / "journal") << "not a folder";
    // Each of these steps fails against the file, yet only one message reaches said.
    record.progress(1);
    record.progress(2);
    (void)record.written();
    EXPECT_EQ(said.size(), 1u);
    FlashEntry next = fresh();
    // begin refuses the next write with a non-empty error.
    EXPECT_NE(record.begin(next, container, superseded), "");
}

}  // namespace
}  // namespace torvik::test
