// The run library on disk: each run kept once, listed newest first, damaged and foreign files
// skipped and left alone, load, remove and ids given by their beginning.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runs/model/run_library.h"
#include "sim/blackbox_gen.h"
#include "tests/support/environment_guard.h"

namespace torvik::runs {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The same seed always gives the same BlackBox. That lets tests read one log again at another
// time, or under another model code.
std::vector<StoredRun> simRuns(uint32_t seed, uint8_t modelCode, int64_t readAtMs) {
    sim::BlackBoxGenOptions o;
    o.seed = seed;
    const sim::GeneratedBlackBox box = sim::generateBlackBox(o);
    const RunEsc esc{modelCode, 'V', 21, 20, 0xFF, 0xFF, "Model"};
    return runsOfBlackBox(esc, readAtMs, box.head, box.data, uint16_t(box.data.size()),
                          std::nullopt);
}

std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes. The tests use this to check that stored files are left
    // unchanged.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void write(const fs::path& path, const std::string& content) {
    // The ofstream is a temporary, so it is destroyed at the end of this statement. That truncates
    // the file, writes the content and closes it before the test goes on.
    std::ofstream(path, std::ios::binary) << content;
}

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Keeps the permission bits, plus setuid, setgid and sticky, so that 0700 and 0600 compare
    // exactly.
    return st.st_mode & 07777;
}

struct RunLibraryTest : ::testing::Test {
    RunLibraryTest()
        : dir(fs::temp_directory_path() / ("torvik-runs-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
    }
    ~RunLibraryTest() override { fs::remove_all(dir); }

    std::vector<std::string> listedIds(std::optional<uint8_t> model = std::nullopt) const {
        std::vector<std::string> ids;
        for (const RunEntry& e : library.list(model).runs)
            ids.push_back(e.id);
        return ids;
    }

    // dir must be declared before library. library's initializer reads dir, and members are
    // initialized in declaration order.
    fs::path dir;
    // The nested path makes store() create several missing folders. The test then checks that the
    // intermediate "data" folder gets mode 0700 too.
    RunLibrary library{dir / "data" / "torvik-panel" / "runs"};
};

TEST_F(RunLibraryTest, KeepsARunReadTwiceOnceInPrivateFiles) {
    const auto first = simRuns(5, 0x5A, 1000);
    StoreResult stored = library.store(first);
    EXPECT_EQ(stored.error, "");
    ASSERT_EQ(stored.added.size(), 3u);
    EXPECT_TRUE(stored.alreadyKept.empty());
    EXPECT_EQ(modeOf(library.folder()), 0700u);
    EXPECT_EQ(modeOf(dir / "data"), 0700u);
    for (const std::string& id : stored.added)
        EXPECT_EQ(modeOf(library.pathOf(id)), 0600u);

    // Read again later, with one more run in the log: only the new run is written, and the kept
    // files are not touched.
    const std::string before = contentOf(library.pathOf(stored.added[0]));
    // Reading the same log at a later time gives the same ids, because an id depends on the run's
    // bytes and model, not on the read time. So all three runs come back as alreadyKept.
    auto again = simRuns(5, 0x5A, 9000);
    again.push_back(simRuns(6, 0x5A, 9000).back());
    const StoreResult second = library.store(again);
    EXPECT_EQ(second.error, "");
    EXPECT_EQ(second.alreadyKept, stored.added);
    ASSERT_EQ(second.added.size(), 1u);
    EXPECT_EQ(contentOf(library.pathOf(stored.added[0])), before);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(library.folder()))
        ++files;
    // Four files: the three runs of the first read plus the one new run. Nothing was duplicated or
    // rewritten.
    EXPECT_EQ(files, 4u);

    // Newest first: the later read, then within one read the later run.
    EXPECT_EQ(listedIds(), (std::vector<std::string>{second.added[0], stored.added[2],
                                                     stored.added[1], stored.added[0]}));
    // The same bytes from another model are a run of their own; the filter keeps models apart.
    const StoreResult other = library.store({simRuns(5, 0x6A, 500).back()});
    ASSERT_EQ(other.added.size(), 1u);
    EXPECT_EQ(listedIds(0x6A), other.added);
    EXPECT_EQ(listedIds(0x5A).size(), 4u);
}

TEST_F(RunLibraryTest, SkipsDamagedAndForeignFilesAndLeavesThemAlone) {
    const auto runs = simRuns(7, 0x5A, 1000);
    const StoreResult stored = library.store(runs);
    ASSERT_EQ(stored.added.size(), 3u);
    const fs::path folder = library.folder();

    // A kept run cut short, another with a byte changed, a foreign file and a settings file
    // under run names, a file not named as a run, and a link to a good run.
    std::string cut = contentOf(library.pathOf(stored.added[0]));
    cut.resize(cut.size() / 2);
    write(library.pathOf(stored.added[0]), cut);
    std::string flipped = contentOf(library.pathOf(stored.added[1]));
    flipped[flipped.size() / 2] ^= 0x20;
    write(library.pathOf(stored.added[1]), flipped);
    write(folder / "0123456789ab.tvrun", "PK\x03\x04 a zip file");
    write(folder / "ba9876543210.tvrun", "{\"format\": \"torvik-settings\"}\n");
    write(folder / "notes.tvrun", "x");
    write(folder / "readme.txt", "not a run at all");
    fs::create_symlink(library.pathOf(stored.added[2]), folder / "aaaaaaaaaaaa.tvrun");
    fs::create_directory(folder / "bbbbbbbbbbbb.tvrun");

    const RunListing listing = library.list();
    ASSERT_EQ(listing.runs.size(), 1u);
    EXPECT_EQ(listing.runs[0].id, stored.added[2]);
    std::vector<std::pair<std::string, std::string>> skipped;
    for (const SkippedFile& s : listing.skipped)
        skipped.emplace_back(s.path.filename().string(), s.reason.substr(0, 22));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0123456789ab.tvrun", "not a Torvik run file"},
        {"aaaaaaaaaaaa.tvrun", "not a regular file"},
        {"ba9876543210.tvrun", "not a Torvik run file"},
        {"bbbbbbbbbbbb.tvrun", "not a regular file"},
        {"notes.tvrun", "not named as a stored "},
        {stored.added[0] + ".tvrun", "damaged: check word mi"},
        {stored.added[1] + ".tvrun", "damaged: check word mi"},
    };
    // Skipped files are reported in name order. readme.txt is absent from the list, because only
    // names ending in .tvrun are examined.
    auto sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(skipped, sortedExpected);

    // Nothing was removed or changed; loading one says why it cannot be used.
    EXPECT_EQ(contentOf(library.pathOf(stored.added[0])), cut);
    EXPECT_EQ(contentOf(library.pathOf(stored.added[1])), flipped);
    EXPECT_TRUE(fs::exists(folder / "readme.txt"));
    const LoadedRun damaged = library.load(stored.added[1]);
    EXPECT_FALSE(damaged.run);
    EXPECT_NE(damaged.error.find("damaged"), std::string::npos) << damaged.error;
    EXPECT_NE(damaged.error.find(stored.added[1]), std::string::npos) << damaged.error;

    // Storing the damaged run again leaves the damaged file and keeps the run beside it.
    const StoreResult restored = library.store({runs[1]});
    EXPECT_EQ(restored.error, "");
    ASSERT_EQ(restored.added, std::vector<std::string>{stored.added[1] + "-2"});
    EXPECT_EQ(contentOf(library.pathOf(stored.added[1])), flipped);
    ASSERT_TRUE(library.load(restored.added[0]).run);
    EXPECT_EQ(*library.load(restored.added[0]).run, runs[1]);
}

TEST_F(RunLibraryTest, LoadsRemovesAndResolvesIds) {
    const auto runs = simRuns(9, 0x5A, 1000);
    const StoreResult stored = library.store(runs);
    ASSERT_EQ(stored.added.size(), 3u);
    const LoadedRun loaded = library.load(stored.added[2]);
    ASSERT_TRUE(loaded.run) << loaded.error;
    EXPECT_EQ(*loaded.run, runs[2]);

    std::string error;
    // Resolving the id's first 12 characters returns the whole id when exactly one stored file
    // matches.
    EXPECT_EQ(library.resolve(stored.added[2].substr(0, 12), error), stored.added[2]);
    // Two files beginning alike: a short prefix is ambiguous, a longer one is not.
    const std::string& id = stored.added[2];
    // The twin shares the first 6 characters with id and differs at the 7th. So a 6-character
    // prefix matches two files, and a 7-character one matches only id.
    const std::string twin = id.substr(0, 6) + (id[6] == '0' ? "1" : "0") + "00000";
    fs::copy_file(library.pathOf(id), library.pathOf(twin));
    EXPECT_FALSE(library.resolve(id.substr(0, 6), error));
    EXPECT_NE(error.find("2 stored runs"), std::string::npos) << error;
    EXPECT_EQ(library.resolve(id.substr(0, 7), error), id);
    EXPECT_FALSE(library.resolve("abc", error));
    EXPECT_FALSE(library.resolve("ffffffffffff", error));
    EXPECT_NE(error.find("no stored run"), std::string::npos) << error;

    EXPECT_EQ(library.remove(stored.added[0]), "");
    EXPECT_FALSE(fs::exists(library.pathOf(stored.added[0])));
    // Removing an id a second time fails, and the error mentions unlink.
    EXPECT_NE(library.remove(stored.added[0]).find("unlink"), std::string::npos);
    // Ids are names, never paths.
    for (const char* bad : {"../../x", "", "0123456789ab/../x", "0123456789AB"}) {
        EXPECT_FALSE(library.load(bad).run) << bad;
        EXPECT_NE(library.remove(bad), "") << bad;
    }
}

TEST_F(RunLibraryTest, FilesThatAreNotRegularAreSkippedUnread) {
    const StoreResult stored = library.store(simRuns(5, 0x5A, 1000));
    ASSERT_FALSE(stored.added.empty());
    const fs::path folder = library.folder();
    // Reading a FIFO with no writer would block, and /dev/zero never ends. Both must be refused by
    // file type before any read.
    ASSERT_EQ(::mkfifo((folder / "0123456789ab.tvrun").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "0123456789ac.tvrun");
    const RunListing listing = library.list();
    EXPECT_EQ(listing.runs.size(), stored.added.size());
    ASSERT_EQ(listing.skipped.size(), 2u);
    for (const SkippedFile& s : listing.skipped)
        EXPECT_EQ(s.reason, "not a regular file") << s.path;
    for (const char* id : {"0123456789ab", "0123456789ac"}) {
        const LoadedRun loaded = library.load(id);
        EXPECT_FALSE(loaded.run) << id;
        EXPECT_NE(loaded.error.find("not a regular file"), std::string::npos) << loaded.error;
    }
}

TEST_F(RunLibraryTest, AFolderOfAnotherUserOrOpenToOthersIsNotUsed) {
    const auto runs = simRuns(5, 0x5A, 1000);
    const StoreResult stored = library.store({runs[0]});
    ASSERT_EQ(stored.added.size(), 1u);
    const fs::path folder = library.folder();
    // In the refused state, every operation fails. The reason is given with the folder path at the
    // start, and the kept file stays in place.
    const auto refused = [&](const std::string& why) {
        const RunListing listing = library.list();
        EXPECT_TRUE(listing.runs.empty());
        EXPECT_NE(listing.error.find(why), std::string::npos) << listing.error;
        EXPECT_EQ(listing.error.rfind(folder.string(), 0), 0u) << listing.error;
        EXPECT_NE(library.load(stored.added[0]).error.find(why), std::string::npos);
        std::string error;
        EXPECT_FALSE(library.resolve(stored.added[0], error));
        EXPECT_NE(error.find(why), std::string::npos) << error;
        const StoreResult more = library.store({runs[1]});
        EXPECT_TRUE(more.added.empty());
        EXPECT_NE(more.error.find(why), std::string::npos) << more.error;
        EXPECT_NE(library.remove(stored.added[0]).find(why), std::string::npos);
        EXPECT_TRUE(fs::exists(library.pathOf(stored.added[0])));
    };
    ::chmod(folder.c_str(), 0777);
    refused("other users may write to it (mode 0777)");
    ::chmod(folder.c_str(), 0700);
    // Only root can give the folder to another uid, so this case runs only as root. The folder is
    // given back to root afterwards so cleanup can proceed.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), 4321, 4321), 0);
        refused("belongs to another user (uid 4321)");
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
    // Once the mode is back to 0700 the folder is used again. A refusal is decided on each call,
    // not remembered.
    EXPECT_EQ(library.list().runs.size(), 1u);
    EXPECT_EQ(library.list().error, "");
}

TEST_F(RunLibraryTest, AFolderThatCannotBeMadeIsAnErrorNotACrash) {
    fs::create_directories(dir);
    // A regular file stands where the "data" folder must go. Creating the folder fails, and store
    // reports the mkdir error instead of crashing.
    write(dir / "data", "a file where the folder should be");
    const StoreResult stored = library.store(simRuns(5, 0x5A, 1000));
    EXPECT_TRUE(stored.added.empty());
    EXPECT_NE(stored.error.find("mkdir"), std::string::npos) << stored.error;
    EXPECT_TRUE(library.list().runs.empty());
}

TEST(RunLibraryFolder, FollowsXdgDataHomeThenHome) {
    const torvik::test::EnvironmentGuard data("XDG_DATA_HOME");
    const torvik::test::EnvironmentGuard home("HOME");
    struct Case {
        const char* data;  // nullptr: unset
        const char* home;
        std::optional<fs::path> folder;
    };
    // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share. With neither variable
    // set there is no folder at all.
    for (const Case& c : std::vector<Case>{
             {"/xdg/data", "/home/racer", fs::path("/xdg/data/torvik-panel/runs")},
             {nullptr, "/home/racer", fs::path("/home/racer/.local/share/torvik-panel/runs")},
             {"relative/data", "/home/racer",
              fs::path("/home/racer/.local/share/torvik-panel/runs")},
             {nullptr, nullptr, std::nullopt},
         }) {
        // Each case sets or unsets both variables, so no value carries over from the case before.
        for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", c.data}, {"HOME", c.home}}) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        EXPECT_EQ(RunLibrary::defaultFolder(), c.folder) << (c.data ? c.data : "(unset)");
    }
}

}  // namespace
}  // namespace torvik::runs
