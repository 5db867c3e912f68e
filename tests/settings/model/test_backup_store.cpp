#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace torvik::settings {
namespace {

namespace fs = std::filesystem;
using demo::DemoModel;
using test::DemoDevice;

unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0xFFFF;
}

std::string timeOf(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02dT10:00:00Z", n);
    return text;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class BackupStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("backup-store-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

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
    EXPECT_EQ(first, folder / "5A_Zentra-GT_V2.1_20261216T175925Z.tvsettings");
    EXPECT_EQ(modeOf(first), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(root_ / "data"), 0700u);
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
    odd.source.modelName = "../../Zentra/GT \xC3\xBC";
    odd.source.versionLetter = '/';
    const fs::path oddPath = save(store, odd);
    EXPECT_EQ(oddPath.parent_path(), folder);
    EXPECT_EQ(oddPath.filename(), "5A_....ZentraGT-_2.1_20261216T175925Z.tvsettings");
}

TEST_F(BackupStoreTest, EleventhBackupRemovesTheOldestOfThatModelOnly) {
    BackupStore store(root_);
    const DemoDevice gt(DemoModel::ZentraGT);
    const DemoDevice xl(DemoModel::ZentraXL);
    const fs::path xlOld = save(store, xl.file(timeOf(1)));
    // Files that are not this model's backups: foreign names, a damaged backup, a settings file
    // the user put there, a folder.
    { std::ofstream(root_ / "notes.txt") << "keep me"; }
    { std::ofstream(root_ / "5A_Zentra-GT_V2.1_20261201T000000Z.tvsettings") << "{ damaged"; }
    ASSERT_EQ(saveSettingsFile(gt.file(timeOf(2)), (root_ / "my-race-gt.tvsettings").string()), "");
    fs::create_directories(root_ / "5A_folder.tvsettings");

    std::vector<fs::path> gtBackups;
    for (int day = 10; day < 20; ++day)
        gtBackups.push_back(save(store, gt.file(timeOf(day))));
    EXPECT_EQ(store.list('Z').size(), 11u);  // ten backups and the user's file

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
    EXPECT_EQ(all.size(), 12u);
    EXPECT_EQ(store.list('j').size(), 1u);

    // A clock that went back: the new backup stays, the oldest of the others goes.
    const fs::path behind = save(store, gt.file(timeOf(5)));
    EXPECT_TRUE(fs::exists(behind));
    EXPECT_FALSE(fs::exists(gtBackups[1]));
}

TEST_F(BackupStoreTest, SaveFailsWithTheCallThatFailed) {
    { std::ofstream(root_ / "file") << "x"; }
    BackupStore store(root_ / "file" / "backups");
    std::string error;
    EXPECT_FALSE(store.save(DemoDevice(DemoModel::ZentraMini).file(), error));
    EXPECT_NE(error.find("mkdir"), std::string::npos) << error;
    EXPECT_TRUE(store.list().empty());
}

class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name))
            saved_ = v;
    }
    ~EnvironmentGuard() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(BackupFolder, FollowsXdgDataHomeThenHome) {
    const EnvironmentGuard data("XDG_DATA_HOME");
    const EnvironmentGuard home("HOME");
    struct Case {
        const char* data;  // nullptr: unset
        const char* home;
        std::optional<fs::path> folder;
    };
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
    const std::string now = utcTimestampNow();
    SettingsFile file = DemoDevice(DemoModel::ZentraGT).file(now);
    const ParseResult parsed = parseSettingsFile(serialize(file));
    ASSERT_TRUE(parsed.file) << now << ": " << parsed.error;
    EXPECT_EQ(parsed.file->savedAt, now);
}

}  // namespace
}  // namespace torvik::settings
