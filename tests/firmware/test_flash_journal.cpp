// The flash journal on disk: records, atomic replacement, untrusted files, two programs at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/flash_journal.h"
#include "tests/support/firmware_images.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class FlashJournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("flash-journal-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        folder_ = root_ / "state" / "torvik-panel";
    }
    void TearDown() override { fs::remove_all(root_); }

    static FlashEntry fileEntry(unsigned blocks = 40) {
        FlashEntry e;
        e.port = "usb:/sys/devices/usb1/1-2/1-2:1.0";
        e.esc = DeviceIdentity{'Z', 0xA8, 'V', 21, 12, 0, 0xFF, 0xFF};
        e.image.source = ImageSource::LocalFile;
        e.image.origin = "/home/racer/upgrade.fwu";
        e.image.identity = {'Z', 'P', 23};
        e.image.blocks = static_cast<uint16_t>(blocks);
        e.backup = "/home/racer/.local/share/torvik-panel/backups/5A_Zentra-GT_V2.1.tvsettings";
        e.blocksTotal = blocks;
        return e;
    }

    FlashEntry begin(FlashJournal& journal, FlashEntry e, const std::vector<uint8_t>& container) {
        std::string error;
        EXPECT_TRUE(journal.begin(e, container, error)) << error;
        return e;
    }

    std::vector<FlashEntry> entries(FlashJournal& journal) {
        std::string error;
        auto list = journal.entries(error);
        EXPECT_EQ(error, "");
        return list;
    }

    fs::path root_;
    fs::path folder_;
};

TEST_F(FlashJournalTest, RecordsAWriteUntilItsCheckClosesIt) {
    const auto container = testing::makeContainer(1028, 9, 40 * 1028, -1, 'Z', 23);
    FlashJournal cli(folder_, "torvik-cli");
    const FlashEntry e = begin(cli, fileEntry(), container);
    EXPECT_EQ(e.state, FlashState::Writing);
    EXPECT_EQ(e.program, "torvik-cli");
    EXPECT_EQ(e.image.sha256, sha256Hex(container));
    EXPECT_FALSE(e.id.empty());
    // The journal and the image's copy are the user's alone, with no temporary file left.
    const fs::path copy = folder_ / "images" / (e.image.sha256 + ".fwu");
    EXPECT_EQ(modeOf(folder_), 0700u);
    EXPECT_EQ(modeOf(cli.file()), 0600u);
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_EQ(namesIn(folder_),
              (std::set<std::string>{"flash-journal.json", "flash-journal.lock", "images"}));

    std::string error;
    ASSERT_TRUE(cli.progress(e.id, 10, error)) << error;
    // The next run of the other program reads it whole, image included.
    FlashJournal panel(folder_, "torvik-panel");
    auto list = entries(panel);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, e.id);
    EXPECT_EQ(list[0].blocksDone, 10u);
    EXPECT_EQ(list[0].blocksTotal, 40u);
    EXPECT_EQ(list[0].esc.versionNumber, 21);
    EXPECT_EQ(list[0].image.identity, (ImageIdentity{'Z', 'P', 23}));
    EXPECT_EQ(list[0].image.origin, "/home/racer/upgrade.fwu");
    EXPECT_EQ(list[0].backup, e.backup);
    EXPECT_TRUE(list[0].open());
    EXPECT_EQ(panel.image(list[0], error), container) << error;

    ASSERT_TRUE(panel.written(e.id, error)) << error;
    list = entries(cli);
    EXPECT_EQ(list[0].state, FlashState::Written);
    EXPECT_EQ(list[0].blocksDone, 40u);
    ASSERT_TRUE(cli.close(e.id, FlashState::Checked, "Firmware check: fine", error)) << error;
    list = entries(panel);
    EXPECT_EQ(list[0].state, FlashState::Checked);
    EXPECT_FALSE(list[0].open());
    EXPECT_EQ(list[0].note, "Firmware check: fine");
    // A closed entry needs its image no more.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(cli.update(
        "no-such-id", [](FlashEntry&) {}, error));
}

TEST_F(FlashJournalTest, ReplacesTheFileWholeSoAnOpenReaderKeepsTheOldOne) {
    FlashJournal journal(folder_, "torvik-cli");
    const FlashEntry e = begin(journal, fileEntry(), testing::makeContainer(1028, 9, 1028));
    const std::string before = slurp(journal.file());
    const int reader = ::open(journal.file().c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    std::string error;
    ASSERT_TRUE(journal.progress(e.id, 1, error)) << error;
    std::string seen(before.size() + 16, '\0');
    const ssize_t n = ::read(reader, seen.data(), seen.size());
    ::close(reader);
    seen.resize(n < 0 ? 0 : size_t(n));
    EXPECT_EQ(seen, before);
    EXPECT_NE(slurp(journal.file()), before);
}

TEST_F(FlashJournalTest, KeepsOpenEntriesAndTheNewestClosedOnes) {
    FlashJournal journal(folder_, "torvik-cli");
    const auto container = testing::makeContainer(1028, 9, 1028);
    const FlashEntry first = begin(journal, fileEntry(1), container);
    std::string error;
    std::string lastClosed;
    for (size_t i = 0; i < FlashJournal::kKeepClosed + 5; ++i) {
        const FlashEntry e = begin(journal, fileEntry(1), container);
        ASSERT_TRUE(journal.close(e.id, FlashState::Failed, "", error)) << error;
        lastClosed = e.id;
    }
    const auto list = entries(journal);
    ASSERT_EQ(list.size(), FlashJournal::kKeepClosed + 1);
    EXPECT_EQ(list.front().id, first.id);
    EXPECT_EQ(list.back().id, lastClosed);
    // The open entry still has its image.
    EXPECT_TRUE(journal.image(list.front(), error)) << error;
}

TEST_F(FlashJournalTest, AnUntrustedJournalIsSetAsideAndReported) {
    FlashJournal writer(folder_, "torvik-cli");
    const FlashEntry good = begin(writer, fileEntry(), testing::makeContainer(1028, 9, 1028));
    const std::string valid = slurp(writer.file());
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const auto withTopKey = [&](const std::string& member) {
        return replaced("\"format\":", member + " \"format\":");
    };
    std::string emptyObjects = "[{}";
    while (emptyObjects.size() + valid.size() + 100 < FlashJournal::kMaxFileBytes)
        emptyObjects += ",{}";
    emptyObjects += "]";
    // Each is refused before it is trusted, whatever its shape; none is written into.
    struct Case {
        const char* what;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"not JSON", "\x89PNG\r\n\x1a\n binary"},
        {"cut off", valid.substr(0, valid.size() / 2)},
        {"a lone value", "42"},
        {"a settings file", R"({"format": "Torvik settings", "formatVersion": 1})"},
        {"a newer format", replaced("\"formatVersion\": 1", "\"formatVersion\": 2")},
        {"more blocks done than in all", replaced("\"blocksDone\": 0", "\"blocksDone\": 41")},
        {"an unknown state", replaced("\"state\": \"writing\"", "\"state\": \"flashing\"")},
        {"a damaged digest", replaced(good.image.sha256, std::string(64, 'g'))},
        {"a byte out of range", replaced("\"featureLevel\": 12", "\"featureLevel\": 300")},
        {"a negative number", replaced("\"blocksTotal\": 40", "\"blocksTotal\": -40")},
        {"deep nesting", std::string(100, '[') + std::string(100, ']')},
        {"nesting one level too deep", replaced("\"modelCode\": 90", "\"modelCode\": [90]")},
        {"many empty objects under an unknown key", withTopKey("\"x\": " + emptyObjects + ",")},
        {"a long text",
         replaced("\"note\": \"\"", "\"note\": \"" + std::string(100000, 'n') + "\"")},
        {"a long key", withTopKey("\"" + std::string(5000, 'k') + "\": 1,")},
        {"an unknown key at the top", withTopKey("\"comment\": \"hi\",")},
        {"an unknown key in an entry", replaced("\"note\": \"\"", "\"note\": \"\", \"x\": 1")},
        {"an unknown key in the image",
         replaced("\"forced\": false", "\"forced\": false, \"x\": 0")},
        {"a key given twice",
         replaced("\"state\": \"writing\"", "\"state\": \"writing\", \"state\": \"checked\"")},
        {"an id given twice",
         [&] {
             const size_t open = valid.find('[');
             const size_t close = valid.rfind(']');
             const std::string entry = valid.substr(open + 1, close - open - 1);
             return valid.substr(0, close) + "," + entry + valid.substr(close);
         }()},
        {"a number as a text", replaced("\"attempts\": 1", "\"attempts\": \"1\"")},
        {"a number as a flag", replaced("\"forced\": false", "\"forced\": 0")},
        {"an object as the list",
         R"({"entries": {}, "format": "torvik-panel flash journal", "formatVersion": 1})"},
        {"too large", std::string(FlashJournal::kMaxFileBytes + 1, ' ')},
    };
    const auto setAside = [&]() {
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().starts_with("flash-journal.json.damaged"))
                aside.push_back(entry.path());
        return aside;
    };
    // What is at the journal's name: the bytes of a case, or something not a file.
    using Make = std::function<void(const fs::path&)>;
    std::vector<std::pair<std::string, Make>> shapes;
    for (const Case& c : cases)
        shapes.emplace_back(c.what, [&c](const fs::path& file) { spit(file, c.content); });
    shapes.emplace_back("a FIFO",
                        [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); });
    shapes.emplace_back("a folder", [](const fs::path& file) { fs::create_directory(file); });
    shapes.emplace_back("a symbolic link to /dev/zero",
                        [](const fs::path& file) { fs::create_symlink("/dev/zero", file); });
    for (size_t i = 0; i < shapes.size(); ++i) {
        const auto& [what, make] = shapes[i];
        SCOPED_TRACE(what);
        for (const fs::path& old : setAside())
            fs::remove_all(old);
        fs::remove(writer.file());
        make(writer.file());
        FlashJournal reader(folder_, "torvik-panel");
        std::string error;
        EXPECT_TRUE(reader.entries(error).empty());
        EXPECT_EQ(error, "");
        const auto notices = reader.takeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("set aside as"), std::string::npos) << notices[0];
        EXPECT_EQ(notices[0].find('\n'), std::string::npos);
        // Never deleted: the bytes are kept under the new name.
        const std::vector<fs::path> aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        if (i < cases.size()) {
            EXPECT_EQ(slurp(aside[0]), cases[i].content);
        }
        EXPECT_NE(notices[0].find(aside[0].string()), std::string::npos);
        EXPECT_FALSE(fs::exists(fs::symlink_status(reader.file())));
        // The next write starts a fresh journal.
        const FlashEntry next = begin(reader, fileEntry(), testing::makeContainer(1028, 9, 1028));
        const auto list = entries(reader);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].id, next.id);
    }
    // A symbolic link is not followed, and the file it names stays as it is.
    const fs::path target = root_ / "elsewhere.json";
    spit(target, valid);
    fs::remove(writer.file());
    fs::create_symlink(target, writer.file());
    std::string error;
    EXPECT_TRUE(writer.entries(error).empty());
    EXPECT_EQ(writer.takeNotices().size(), 1u);
    EXPECT_EQ(slurp(target), valid);
    EXPECT_FALSE(fs::is_symlink(writer.file()));
}

TEST_F(FlashJournalTest, AFolderOfAnotherUserOrOpenToOthersIsNotUsed) {
    FlashJournal journal(folder_, "torvik-cli");
    const FlashEntry e = begin(journal, fileEntry(), testing::makeContainer(1028, 9, 1028));
    const std::string before = slurp(journal.file());
    const auto refused = [&](const std::string& why) {
        std::string error;
        EXPECT_TRUE(journal.entries(error).empty());
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_NE(error.find(folder_.string()), std::string::npos) << error;
        EXPECT_FALSE(journal.progress(e.id, 3, error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
        FlashEntry next = fileEntry();
        EXPECT_FALSE(journal.begin(next, testing::makeContainer(1028, 9, 1028), error));
        EXPECT_TRUE(journal.takeNotices().empty());
        // Nothing in it is read, set aside or written.
        EXPECT_EQ(slurp(journal.file()), before);
    };
    fs::permissions(folder_, fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::add);
    refused("other users may write to it (mode 0722)");
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder_.c_str(), 4321, 4321), 0);
        refused("belongs to another user (uid 4321)");
        ASSERT_EQ(::chown(folder_.c_str(), 0, 0), 0);
    }
    std::string error;
    EXPECT_EQ(entries(journal).size(), 1u);
    EXPECT_TRUE(journal.progress(e.id, 3, error)) << error;
}

TEST_F(FlashJournalTest, ADownloadsAddressIsKeptWithoutItsUserNameAndPassword) {
    FlashJournal journal(folder_, "torvik-panel");
    FlashEntry download = fileEntry();
    download.image.source = ImageSource::Database;
    download.image.origin = "https://racer:s3cret@firmware.example/zentra/p23.fwu";
    download = begin(journal, download, testing::makeContainer(1028, 9, 1028));
    EXPECT_EQ(download.image.origin, "https://firmware.example/zentra/p23.fwu");
    EXPECT_EQ(slurp(journal.file()).find("s3cret"), std::string::npos);
    // A journal written before keeps it no longer once read.
    std::string text = slurp(journal.file());
    const std::string plain = "https://firmware.example/";
    text.replace(text.find(plain), plain.size(), "https://racer:s3cret@firmware.example/");
    spit(journal.file(), text);
    const auto list = entries(journal);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].image.origin, "https://firmware.example/zentra/p23.fwu");
    // A local file's path is kept as it is.
    FlashEntry local = fileEntry();
    local.image.origin = "/home/racer/user:pw@host/p23.fwu";
    local = begin(journal, local, testing::makeContainer(1028, 9, 1028));
    EXPECT_EQ(local.image.origin, "/home/racer/user:pw@host/p23.fwu");
}

TEST_F(FlashJournalTest, AnImageIsGivenOnlyAsItWasWritten) {
    FlashJournal journal(folder_, "torvik-cli");
    const auto container = testing::makeContainer(1028, 9, 2 * 1028);
    const FlashEntry e = begin(journal, fileEntry(2), container);
    std::string error;
    ASSERT_TRUE(journal.image(e, error)) << error;
    std::string copy = slurp(folder_ / "images" / (e.image.sha256 + ".fwu"));
    copy[100] ^= 1;
    spit(folder_ / "images" / (e.image.sha256 + ".fwu"), copy);
    EXPECT_FALSE(journal.image(e, error));
    EXPECT_NE(error.find("SHA-256 differs"), std::string::npos) << error;

    // Embedded images are not copied; the build's own image must still be the one written.
    const uint16_t id = embeddedFirmwareIds().front();
    const auto item = embeddedFirmware(id);
    FlashEntry embedded = fileEntry(item[8]);
    embedded.image.source = ImageSource::Embedded;
    embedded.image.embeddedId = id;
    embedded = begin(journal, embedded, {item.begin(), item.end()});
    EXPECT_FALSE(fs::exists(folder_ / "images" / (embedded.image.sha256 + ".fwu")));
    const auto bytes = journal.image(embedded, error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), item.begin(), item.end()));
    embedded.image.sha256 = std::string(64, '0');
    EXPECT_FALSE(journal.image(embedded, error));
    EXPECT_NE(error.find("not the one written"), std::string::npos) << error;
}

TEST_F(FlashJournalTest, TwoProgramsReadWhileAThirdWrites) {
    FlashJournal writer(folder_, "torvik-cli");
    const FlashEntry e = begin(writer, fileEntry(200), testing::makeContainer(1028, 9, 1028));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    auto read = [&](std::string* failure) {
        FlashJournal reader(folder_, "torvik-panel");
        unsigned last = 0;
        while (!done.load() || reads.load() < 20) {
            std::string error;
            const auto list = reader.entries(error);
            const auto notices = reader.takeNotices();
            const auto mine = std::find_if(list.begin(), list.end(),
                                           [&](const FlashEntry& x) { return x.id == e.id; });
            if (!error.empty() || !notices.empty() || mine == list.end() ||
                mine->blocksDone < last) {
                *failure = error + (notices.empty() ? "" : notices[0]) +
                           " entries: " + std::to_string(list.size());
                return;
            }
            last = mine->blocksDone;
            ++reads;
        }
    };
    std::string failureA;
    std::string failureB;
    std::thread a(read, &failureA);
    std::thread b(read, &failureB);
    // Another writer adds its entries meanwhile; no change of either is lost.
    std::thread other([&] {
        FlashJournal second(folder_, "torvik-panel");
        for (int i = 0; i < 20; ++i) {
            FlashEntry x = fileEntry(1);
            std::string error;
            ASSERT_TRUE(second.begin(x, testing::makeContainer(1028, 9, 1028), error)) << error;
            ASSERT_TRUE(second.close(x.id, FlashState::Checked, "", error)) << error;
        }
    });
    for (unsigned done = 1; done <= 100; ++done) {
        std::string error;
        ASSERT_TRUE(writer.progress(e.id, done, error)) << error;
    }
    other.join();
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(failureA, "");
    EXPECT_EQ(failureB, "");
    const auto list = entries(writer);
    ASSERT_EQ(list.size(), 21u);
    EXPECT_EQ(list[0].blocksDone, 100u);
}

TEST(FlashJournalFolder, ComesFromXdgStateHomeOrHome) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string savedState = state ? state : "";
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/racer", 1);
    setenv("XDG_STATE_HOME", "/var/state", 1);
    EXPECT_EQ(FlashJournal::defaultFolder(), fs::path("/var/state/torvik-panel"));
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(FlashJournal::defaultFolder(), fs::path("/home/racer/.local/state/torvik-panel"));
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(FlashJournal::defaultFolder(), fs::path("/home/racer/.local/state/torvik-panel"));
    unsetenv("HOME");
    EXPECT_EQ(FlashJournal::defaultFolder(), std::nullopt);
    if (state)
        setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST(FlashJournalText, Sha256AndPortKeys) {
    const std::string abc = "abc";
    EXPECT_EQ(sha256Hex({reinterpret_cast<const uint8_t*>(abc.data()), abc.size()}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    struct Case {
        const char* adapter;
        const char* key;
    };
    for (const Case& c : std::vector<Case>{
             {"tcp:127.0.0.1:8800", "tcp:127.0.0.1:8800"},
             {"usb:/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:10C4:FCA7.0001/"
              "hidraw/hidraw0",
              "usb:/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0"},
             // The next plug-in into the same socket: another HID number, the same key.
             {"usb:/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:10c4:fca7.0007/"
              "hidraw/hidraw3",
              "usb:/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0"},
             {"usb:/dev/hidraw0", "usb:/dev/hidraw0"},
         })
        EXPECT_EQ(flashPortKey(c.adapter), c.key) << c.adapter;
}

}  // namespace
}  // namespace torvik
