// The report of the programs' --version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "diagnose/build_report.h"
#include "settings/model/backup_store.h"

namespace torvik {
namespace {

// The backup folder in the version report: XDG_DATA_HOME wins, the home folder reads "~".
TEST(BuildReport, NamesTheBackupFolder) {
    // Each case sets or unsets XDG_DATA_HOME and sets HOME. The cases show that a relative
    // XDG_DATA_HOME is ignored, that a trailing slash on HOME still matches, and that HOME becomes
    // "~" only at a whole folder name: a home that is a plain prefix of a longer folder name is
    // not shortened.
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, "/home/ann", "~/.local/share/torvik-panel/backups"},
        {"/home/ann/data", "/home/ann/", "~/data/torvik-panel/backups"},
        {"/srv/data", "/home/ann", "/srv/data/torvik-panel/backups"},
        {"relative", "/home/annex", "~/.local/share/torvik-panel/backups"},
        {nullptr, "/home/an", "~/.local/share/torvik-panel/backups"},
        {"/home/annex/d", "/home/ann", "/home/annex/d/torvik-panel/backups"},
    };
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied before the loop, because setenv and unsetenv may invalidate the
    // pointers that getenv returned.
    const std::string xdgBefore = savedXdg ? savedXdg : "";
    const std::string homeBefore = savedHome ? savedHome : "";
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(settings::BackupStore::defaultFolderText(), c.expected)
            << (c.xdg ? c.xdg : "-") << " " << c.home;
    }
    // With neither variable set, the text names "none". Afterwards only the variables that were
    // set before are set again, so one that was unset stays unset.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_NE(settings::BackupStore::defaultFolderText().find("none"), std::string::npos);
    if (savedXdg)
        setenv("XDG_DATA_HOME", xdgBefore.c_str(), 1);
    if (savedHome)
        setenv("HOME", homeBefore.c_str(), 1);
    EXPECT_NE(versionReport("torvik-cli").find("\nbackups: "), std::string::npos);
}

}  // namespace
}  // namespace torvik
