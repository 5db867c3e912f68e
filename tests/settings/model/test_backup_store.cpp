/*
 * Checks BackupStore on a real temporary folder per test: backup names and permissions, numbered
 * names for saves in the same second, newest-first listing, pruning to ten backups of a model,
 * removal of only its own names, refusal of folders others control, and the default folder chosen
 * from XDG_DATA_HOME or HOME. Each test builds SettingsFile values from DemoDevice and saves
 * through store.save, which returns a path or fills the error string; the folder is then inspected
 * with std::filesystem.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/model/backup_store.h"
#include "settings_fixtures.h"
#include "tests/support/environment_guard.h"

namespace torvik::settings {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using demo::DemoModel;
using test::DemoDevice;

// Only permission bits are kept; a failed stat gives 0xFFFF, which no masked mode equals, so a
// missing path fails every mode check.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
}

// Only the day varies, e.g. timeOf(5) gives day 05 at 10:00:00Z, so larger n means a later backup.
std::string timeOf(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02dT10:00:00Z", n);
    return text;
}

// Names only, one level deep, files and folders alike.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class BackupStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel test processes out of each other's folders; anything left
        // from an earlier run is removed first.
        root_ = fs::temp_directory_path() / ("backup-store-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Expects success with an empty error; on failure it returns an empty path, so later checks
    // fail without throwing.
    fs::path save(BackupStore& store, const SettingsFile& file) {
        std::string error;
        const auto path = store.save(file, error);
        EXPECT_TRUE(path) << error;
        EXPECT_EQ(error, "");
        return path.value_or(fs::path());
    }

    fs::path root_;
};

TEST_F(BackupStoreTest, NamesPermissionsAndSameSecond) {
    const fs::path folder = root_ / "data" / "torvik-panel" / "backups";
    BackupStore store(folder);
    const SettingsFile file = DemoDevice(DemoModel::ZentraGT).file();

    const fs::path first = save(store, file);
    // The name comes from the file's identity and savedAt: version number 21 appears as 2.1, and
    // the timestamp loses its dashes and colons.
    EXPECT_EQ(first, folder / "5A_Zentra-GT_V2.1_20261216T175925Z.tvsettings");
    // The backup is readable by its owner only, and each folder the store created is 0700.
    EXPECT_EQ(modeOf(first), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(root_ / "data"), 0700u);
    // Saves in the same second get -2 and -3 while the first keeps its plain name.
    EXPECT_EQ(save(store, file).filename(), "5A_Zentra-GT_V2.1_20261216T175925Z-2.tvsettings");
    EXPECT_EQ(save(store, file).filename(), "5A_Zentra-GT_V2.1_20261216T175925Z-3.tvsettings");
    // The first save was not overwritten, and no temporary file is left.
    EXPECT_EQ(namesIn(folder).size(), 3u);

    // Newest first: the same second orders by the number after the name.
    const auto listed = store.list();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].path.filename(), "5A_Zentra-GT_V2.1_20261216T175925Z-3.tvsettings");
    EXPECT_EQ(listed[2].path, first);
    EXPECT_EQ(listed[2].source, file.source);
    EXPECT_EQ(listed[2].savedAt, file.savedAt);

    // A name from the device cannot leave the folder or make a hidden file.
    SettingsFile odd = file;
    // A model name with path separators, leading dots, a space and non-ASCII bytes, and a '/' as
    // version letter.
    odd.source.modelName = "../../Zentra/GT \xC3\xBC";
    odd.source.versionLetter = '/';
    const fs::path oddPath = save(store, odd);
    EXPECT_EQ(oddPath.parent_path(), folder);
    // The slashes vanish, the space becomes a dash as in the plain name, the non-ASCII bytes leave
    // nothing and the '/' letter leaves just 2.1; the name still starts with the model code, so it
    // neither climbs out nor hides.
    EXPECT_EQ(oddPath.filename(), "5A_....ZentraGT-_2.1_20261216T175925Z.tvsettings");
}

TEST_F(BackupStoreTest, EleventhBackupRemovesTheOldestOfThatModelOnly) {
    BackupStore store(root_);
    const DemoDevice gt(DemoModel::ZentraGT);
    const DemoDevice xl(DemoModel::ZentraXL);
    // Another model's backup, which the pruning below must not touch.
    const fs::path xlOld = save(store, xl.file(timeOf(1)));
    // Files that are not this model's backups: foreign names, a damaged backup, a settings file
    // the user put there, a folder.
    { std::ofstream(root_ / "notes.txt") << "keep me"; }
    { std::ofstream(root_ / "5A_Zentra-GT_V2.1_20261201T000000Z.tvsettings") << "{ damaged"; }
    // Written directly with saveSettingsFile under a non-backup name: listed for its model, never
    // pruned.
    ASSERT_EQ(saveSettingsFile(gt.file(timeOf(2)), (root_ / "my-race-gt.tvsettings").string()), "");
    fs::create_directories(root_ / "5A_folder.tvsettings");

    std::vector<fs::path> gtBackups;
    for (int day = 10; day < 20; ++day)
        gtBackups.push_back(save(store, gt.file(timeOf(day))));
    // The damaged file and the folder with a backup's name are not listed.
    EXPECT_EQ(store.list('Z').size(), 11u);  // ten backups and the user's file

    // The eleventh backup removes only the day-10 one.
    const fs::path eleventh = save(store, gt.file(timeOf(20)));
    EXPECT_FALSE(fs::exists(gtBackups.front()));
    for (size_t i = 1; i < gtBackups.size(); ++i)
        EXPECT_TRUE(fs::exists(gtBackups[i])) << i;
    EXPECT_TRUE(fs::exists(eleventh));
    for (const char* kept : {"notes.txt", "5A_Zentra-GT_V2.1_20261201T000000Z.tvsettings",
                             "my-race-gt.tvsettings", "5A_folder.tvsettings"})
        EXPECT_TRUE(fs::exists(root_ / kept)) << kept;
    EXPECT_TRUE(fs::exists(xlOld));

    const auto gtList = store.list('Z');
    ASSERT_EQ(gtList.size(), 11u);
    EXPECT_EQ(gtList.front().path, eleventh);
    EXPECT_EQ(gtList.back().path, root_ / "my-race-gt.tvsettings");
    const auto all = store.list();
    // Eleven files of this model plus the other model's one backup.
    EXPECT_EQ(all.size(), 12u);
    EXPECT_EQ(store.list('j').size(), 1u);

    // A clock that went back: the new backup stays, the oldest of the others goes.
    const fs::path behind = save(store, gt.file(timeOf(5)));
    EXPECT_TRUE(fs::exists(behind));
    EXPECT_FALSE(fs::exists(gtBackups[1]));
}

TEST_F(BackupStoreTest, SaveFailsWithTheCallThatFailed) {
    { std::ofstream(root_ / "file") << "x"; }
    // A regular file stands where a folder must be created, so the save fails, its error names
    // mkdir and the list stays empty.
    BackupStore store(root_ / "file" / "backups");
    std::string error;
    EXPECT_FALSE(store.save(DemoDevice(DemoModel::ZentraMini).file(), error));
    EXPECT_NE(error.find("mkdir"), std::string::npos) << error;
    EXPECT_TRUE(store.list().empty());
}

// The clean-up removes only the names it generates, and temporaries of such names only when a
// day old.
TEST_F(BackupStoreTest, CleanUpTouchesOnlyItsOwnNames) {
    BackupStore store(root_);
    const DemoDevice gt(DemoModel::ZentraGT);
    // Settings files of the same model that a user keeps there: one starts like a backup, one
    // has a backup's name that does not match its content.
    const std::vector<std::string> users = {"5A_users-own-race-setup.tvsettings",
                                            "5A_Zentra-GT_V2.1_20261201T000000Z.tvsettings",
                                            "5A_Zentra-GT_V2.1_20261202T000000Z-1.tvsettings"};
    for (const std::string& name : users)
        ASSERT_EQ(saveSettingsFile(gt.file(timeOf(1)), (root_ / name).string()), "");

    const std::string temp = "5A_Zentra-GT_V2.1_20261216T175925Z.tvsettings.tmp-";
    // Writes a half file and sets its access and modification times to now minus age.
    const auto make = [this](const std::string& name, std::chrono::hours age) {
        { std::ofstream(root_ / name) << "{ half"; }
        const auto when = std::chrono::system_clock::now() - age;
        const timespec times[2] = {{std::chrono::system_clock::to_time_t(when), 0},
                                   {std::chrono::system_clock::to_time_t(when), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (root_ / name).c_str(), times, 0), 0);
    };
    make(temp + "Old123", std::chrono::hours(48));
    make(temp + "New123", std::chrono::hours(1));
    make("notes.txt.tmp-Old123", std::chrono::hours(48));
    make("5A_users-own-race-setup.tvsettings.tmp-Old123", std::chrono::hours(48));
    // A folder with a temporary's name, which must not be removed.
    fs::create_directory(root_ / (temp + "Dir123"));

    std::vector<fs::path> backups;
    // Twelve backups, days 10 to 21: the two oldest go, leaving ten.
    for (int day = 10; day < 22; ++day)
        backups.push_back(save(store, gt.file(timeOf(day))));
    EXPECT_FALSE(fs::exists(backups[0]));
    EXPECT_FALSE(fs::exists(backups[1]));
    EXPECT_TRUE(fs::exists(backups[2]));
    for (const std::string& name : users)
        EXPECT_TRUE(fs::exists(root_ / name)) << name;
    // Only the day-old temporary with a backup's name is removed; the new one, old ones under
    // other names and the folder stay.
    EXPECT_FALSE(fs::exists(root_ / (temp + "Old123")));
    for (const std::string& kept :
         {temp + "New123", "notes.txt.tmp-Old123"s,
          "5A_users-own-race-setup.tvsettings.tmp-Old123"s, temp + "Dir123"})
        EXPECT_TRUE(fs::exists(root_ / kept)) << kept;
}

// A folder that someone else owns or may write to gets no backup and offers none; the "flash
// anyway?" question follows from the error.
TEST_F(BackupStoreTest, RefusesFoldersOthersControl) {
    const DemoDevice mini(DemoModel::ZentraMini);
    const fs::path good = root_ / "good";
    fs::create_directory(good);
    // A private folder and a link to it, used at the end.
    ASSERT_EQ(::chmod(good.c_str(), 0700), 0);
    fs::create_directory_symlink(good, root_ / "link-to-good");

    struct Case {
        std::string folder;
        mode_t mode;
        uid_t owner;       // 0: ours
        const char* says;  // nullptr: accepted
    };
    // Folders others may write to are refused; 0755 only lets others read, so it is accepted.
    std::vector<Case> cases = {
        {"group-writable", 0770, 0, "mode 0770"},
        {"world-writable", 0707, 0, "mode 0707"},
        {"sticky-tmp-like", 01777, 0, "mode 1777"},
        {"readable-by-all", 0755, 0, nullptr},
    };
    // Giving a folder away needs privileges; as root it is one more case.
    const fs::path probe = root_ / "probe";
    fs::create_directory(probe);
    // Giving a folder to another uid needs privileges; without them the foreign case is left out.
    if (::chown(probe.c_str(), 65534, 65534) == 0)
        cases.push_back({"foreign", 0700, 65534, "belongs to another user"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = root_ / c.folder;
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        }
        // A backup already there, put by whoever may write to the folder.
        ASSERT_EQ(
            saveSettingsFile(mini.file(timeOf(1)),
                             (folder / "58_Zentra-Mini_V2.1_20261201T100000Z.tvsettings").string()),
            "");
        BackupStore store(folder);
        std::string error;
        // In the accepted case the list shows the existing backup and the new one.
        const auto path = store.save(mini.file(), error);
        if (c.says == nullptr) {
            EXPECT_TRUE(path) << error;
            EXPECT_EQ(store.list().size(), 2u);
            continue;
        }
        // A refusal names its reason and the folder, checkFolder gives the same text, nothing is
        // listed and the folder keeps only the file that was there.
        EXPECT_FALSE(path);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        EXPECT_EQ(store.checkFolder(), error);
        EXPECT_TRUE(store.list().empty());
        EXPECT_EQ(namesIn(folder).size(), 1u);
    }

    // A link to a folder is judged by the folder.
    std::string error;
    // Through the link the private folder is accepted; through a link to the group-writable one
    // the save fails with that folder's mode.
    EXPECT_TRUE(BackupStore(root_ / "link-to-good").save(mini.file(), error)) << error;
    fs::create_directory_symlink(root_ / "group-writable", root_ / "link-to-shared");
    EXPECT_FALSE(BackupStore(root_ / "link-to-shared").save(mini.file(), error));
    EXPECT_NE(error.find("mode 0770"), std::string::npos) << error;
}

TEST(BackupFolder, FollowsXdgDataHomeThenHome) {
    // The guards put both variables back after the test.
    const torvik::test::EnvironmentGuard data("XDG_DATA_HOME");
    const torvik::test::EnvironmentGuard home("HOME");
    struct Case {
        const char* data;  // nullptr: unset
        const char* home;
        std::optional<fs::path> folder;
    };
    // XDG_DATA_HOME is used only when absolute; unset, empty or relative falls back to
    // HOME/.local/share, and with no absolute HOME there is no folder.
    const std::vector<Case> cases = {
        {"/xdg/data", "/home/racer", fs::path("/xdg/data/torvik-panel/backups")},
        {nullptr, "/home/racer", fs::path("/home/racer/.local/share/torvik-panel/backups")},
        {"", "/home/racer", fs::path("/home/racer/.local/share/torvik-panel/backups")},
        {"relative/data", "/home/racer", fs::path("/home/racer/.local/share/torvik-panel/backups")},
        {"relative/data", "relative/home", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto set = [](const char* name, const char* value) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        set("XDG_DATA_HOME", c.data);
        set("HOME", c.home);
        EXPECT_EQ(BackupStore::defaultFolder(), c.folder)
            << (c.data ? c.data : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(UtcTimestamp, IsWhatSavedAtHolds) {
    // The current UTC time must survive serialize and parseSettingsFile unchanged as savedAt.
    const std::string now = utcTimestampNow();
    SettingsFile file = DemoDevice(DemoModel::ZentraGT).file(now);
    const ParseResult parsed = parseSettingsFile(serialize(file));
    ASSERT_TRUE(parsed.file) << now << ": " << parsed.error;
    EXPECT_EQ(parsed.file->savedAt, now);
}

}  // namespace
}  // namespace torvik::settings
