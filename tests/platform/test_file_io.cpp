/*
 * Exercises the file helpers in a private temporary folder per test. writeFileAtomically refuses
 * any target that is not a regular file and applies either the umask rule or a fixed mode.
 * atomicWriteTarget maps a temporary's name back to its target, and readRegularFile reads under a
 * size cap. checkPrivateFolder and makePrivateFolder accept only folders of this user that no one
 * else may write to. The fixture sets umask 022 for each test and restores the caller's mask
 * afterwards, so the expected modes do not depend on the environment. Several tests compare the
 * folder listing to show no stray files are left.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_io.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;

class FileIo : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name carries the process id, so concurrent test processes do not share it.
        // remove_all clears anything left by an earlier run with the same id.
        dir_ = fs::temp_directory_path() / ("file-io-test-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // umask returns the previous mask, which TearDown puts back.
        savedUmask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(savedUmask_);
        fs::remove_all(dir_);
    }

    [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string contentOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static unsigned modeOf(const std::string& p) {
        struct stat st {};
        // lstat reads a link's own mode, not its target's. Only the permission bits are kept, and
        // failure gives ~0u, which matches no expected mode.
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : ~0u;
    }
    // Names in the folder, to see that no temporary is left behind.
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    mode_t savedUmask_ = 022;
};

// Anything but a regular file at the target is refused and left as it was, whichever mode rule
// the caller uses; nothing is written through a link.
TEST_F(FileIo, RefusesTargetsThatAreNotRegularFiles) {
    { std::ofstream(path("victim")) << "keep me"; }
    fs::create_symlink(path("victim"), path("link"));
    fs::create_symlink(path("nowhere"), path("dangling"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(path("folder"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    // The zero-initialised address keeps a terminating NUL only if the path is shorter than
    // sun_path, so a long temporary path stops the test rather than binding a cut-off name.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A device node needs privileges to make; as root it is one more case.
    const bool device = ::mknod(path("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    struct Case {
        std::string name;
        const char* says;
    };
    std::vector<Case> cases = {
        {"link", "symbolic link"},   {"dangling", "symbolic link"}, {"fifo", "not a regular"},
        {"folder", "not a regular"}, {"socket", "not a regular"},
    };
    if (device)
        cases.push_back({"device", "not a regular"});
    // The listing taken before the writes must match the one after, which shows no temporary or
    // new file was left.
    const std::vector<std::string> before = names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = path(c.name);
        // The same target is tried under the default mode rule and under a fixed 0600 with
        // Replace::Allowed, and both refusals must name the kind of target.
        const std::string user = writeFileAtomically(p, "new");
        const std::string fixed = writeFileAtomically(p, "new", 0600, Replace::Allowed);
        EXPECT_NE(user.find(c.says), std::string::npos) << user;
        EXPECT_NE(fixed.find(c.says), std::string::npos) << fixed;
        EXPECT_NE(user.find(p), std::string::npos) << user;
        bool exists = false;
        // With Replace::Never the call still fails, and it reports that the path exists, even for
        // a dangling link.
        EXPECT_NE(writeFileAtomically(p, "new", 0600, Replace::Never, &exists), "");
        EXPECT_TRUE(exists);
    }
    ::close(sock);
    EXPECT_EQ(contentOf(path("victim")), "keep me");
    // The dangling link's target was never created, so nothing was written through it.
    EXPECT_FALSE(fs::exists(path("nowhere")));
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_EQ(names(), before);
}

TEST_F(FileIo, UserFilesTakeTheUmaskOrKeepTheirMode) {
    struct Case {
        const char* what;
        mode_t umask;
        int existingMode;  // -1: no file yet
        unsigned expected;
    };
    // A new file gets 0666 with the umask bits cleared: 022 gives 0644, 077 gives 0600 and 002
    // gives 0664. An existing file keeps its own mode whatever the umask.
    const Case cases[] = {
        {"new, umask 022", 022, -1, 0644},
        {"new, umask 077", 077, -1, 0600},
        {"new, umask 002", 002, -1, 0664},
        {"existing 0600 under umask 022", 022, 0600, 0600},
        {"existing 0664 under umask 077", 077, 0664, 0664},
        {"existing 0755", 022, 0755, 0755},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own file, so an earlier case never counts as an existing file for a
        // later one.
        const std::string p = path("file" + std::to_string(n++));
        if (c.existingMode >= 0) {
            { std::ofstream(p) << "old"; }
            ASSERT_EQ(::chmod(p.c_str(), mode_t(c.existingMode)), 0);
        }
        ::umask(c.umask);
        ASSERT_EQ(writeFileAtomically(p, "new content"), "");
        EXPECT_EQ(modeOf(p), c.expected);
        EXPECT_EQ(contentOf(p), "new content");
    }
    EXPECT_EQ(names().size(), std::size(cases));  // no temporaries left
}

TEST_F(FileIo, FixedPermissionsIgnoreTheUmaskAndNeverKeepsWhatExists) {
    ::umask(077);
    const std::string p = path("backup");
    ASSERT_EQ(writeFileAtomically(p, "one", 0644, Replace::Never), "");
    EXPECT_EQ(modeOf(p), 0644u);
    bool exists = false;
    const std::string again = writeFileAtomically(p, "two", 0600, Replace::Never, &exists);
    EXPECT_TRUE(exists);
    EXPECT_NE(again.find("link"), std::string::npos) << again;
    // The refused write leaves the first content in place.
    EXPECT_EQ(contentOf(p), "one");
    // Replace::Allowed overwrites the file and sets the requested 0600.
    ASSERT_EQ(writeFileAtomically(p, "three", 0600, Replace::Allowed), "");
    EXPECT_EQ(contentOf(p), "three");
    EXPECT_EQ(modeOf(p), 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"backup"});

    // A missing parent folder fails at open, and the message carries the system's error text.
    const std::string missing = writeFileAtomically(path("no-folder/x"), "x");
    EXPECT_NE(missing.find("open"), std::string::npos) << missing;
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
}

TEST_F(FileIo, TemporaryNames) {
    // A temporary name is the target followed by ".tmp-" and six name characters. Four characters,
    // a dot among them, a different mark or an empty target all give an empty result.
    const std::pair<std::string, std::string> cases[] = {
        {"a.txt.tmp-Ab3xZ9", "a.txt"},
        {"5A_Zentra-GT_V2.1_20261216T175925Z.tvsettings.tmp-000000",
         "5A_Zentra-GT_V2.1_20261216T175925Z.tvsettings"},
        {"a.txt.tmp-Ab3x", ""},    // too short
        {"a.txt.tmp-Ab3x.9", ""},  // not a name character
        {"a.txt.tmpxAb3xZ9", ""},  // no mark
        {".tmp-Ab3xZ9", ""},       // stands for nothing
        {"a.txt", ""},
    };
    for (const auto& [name, target] : cases)
        EXPECT_EQ(atomicWriteTarget(name), target) << name;
}

TEST_F(FileIo, ReadsOnlyRegularFilesWithinTheCap) {
    { std::ofstream(path("small")) << "12345"; }
    { std::ofstream(path("large")) << std::string(100, 'x'); }
    fs::create_symlink(path("small"), path("link"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);

    struct Case {
        std::string path;
        size_t cap;
        std::string content;  // when read
        std::vector<std::string> says;
    };
    // A file exactly at the cap is read. A file one byte over is refused as too large, and the
    // message names both sizes. Non-regular paths, including a fifo with no writer, are refused
    // before any read.
    const std::vector<Case> cases = {
        {path("small"), 5, "12345", {}},
        {path("link"), 64, "12345", {}},  // reads follow a link to a regular file
        {path("large"), 99, "", {"large", "too large", "100 bytes", "at most 99"}},
        {"/dev/zero", 1 << 20, "", {"/dev/zero", "not a regular file"}},
        {path("fifo"), 64, "", {"not a regular file"}},  // no writer: a blocking open would hang
        {dir_.string(), 64, "", {"not a regular file"}},
        {path("missing"), 64, "", {"missing", "stat", "No such file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both outputs are preset to the wrong answer, so each call must overwrite them: bytes is
        // cleared on failure, and tooLarge is true only for the oversized file.
        std::string bytes = "stale";
        bool tooLarge = true;
        const std::string error = readRegularFile(c.path, c.cap, bytes, &tooLarge);
        EXPECT_EQ(bytes, c.content);
        EXPECT_EQ(tooLarge, c.path == path("large"));
        if (c.says.empty()) {
            EXPECT_EQ(error, "");
        }
        for (const std::string& word : c.says)
            EXPECT_NE(error.find(word), std::string::npos) << error;
        // Error messages stay on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// The program's own folders (backups, the flash journal, the run library): made 0700, and used
// only while they are folders of this user that no one else may write to.
TEST_F(FileIo, PrivateFoldersAreTheUsersAlone) {
    const std::string made = path("a/b/c");
    EXPECT_EQ(makePrivateFolder(made), "");
    // The intermediate folders made on the way are 0700 as well.
    EXPECT_EQ(modeOf(path("a")), 0700u);
    EXPECT_EQ(modeOf(made), 0700u);
    { std::ofstream(path("file")) << "x"; }
    fs::create_directory(path("open"));
    ::chmod(path("open").c_str(), 0777);
    fs::create_directory(path("group"));
    ::chmod(path("group").c_str(), 0770);
    fs::create_directory(path("readable"));
    ::chmod(path("readable").c_str(), 0755);
    fs::create_directory_symlink(made, path("link"));

    struct Case {
        std::string folder;
        std::string says;  // empty: usable
        bool missing = false;
    };
    std::vector<Case> cases = {
        {made, ""},
        {path("readable"), ""},
        {path("link"), ""},  // a link to a folder of this user counts as that folder
        {path("open"), "other users may write to it (mode 0777)"},
        {path("group"), "other users may write to it (mode 0770)"},
        {path("file"), "not a folder"},
        {path("missing"), "stat: No such file", true},
        {"/dev/zero", "not a folder"},
    };
    // Only root can hand a folder to another uid, so the foreign-owner cases run only as root. The
    // link to that folder is refused too, because the check follows links.
    if (::geteuid() == 0) {
        fs::create_directory(path("theirs"));
        ASSERT_EQ(::chown(path("theirs").c_str(), 4321, 4321), 0);
        ::chmod(path("theirs").c_str(), 0700);
        cases.push_back({path("theirs"), "belongs to another user (uid 4321)"});
        fs::create_directory_symlink(path("theirs"), path("link-to-theirs"));
        cases.push_back({path("link-to-theirs"), "belongs to another user (uid 4321)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // missing is preset to the opposite of the expected value, so the check must set it.
        bool missing = !c.missing;
        const std::string why = checkPrivateFolder(c.folder, &missing);
        EXPECT_EQ(missing, c.missing);
        if (c.says.empty()) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(makePrivateFolder(c.folder), "");
        } else {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            // rfind with position 0 checks that the message begins with the folder path.
            EXPECT_EQ(why.rfind(c.folder, 0), 0u) << why;
            if (!c.missing) {
                // For an existing but refused path, makePrivateFolder gives the same reason as the
                // check instead of changing the folder.
                EXPECT_EQ(makePrivateFolder(c.folder), why);
            }
        }
    }
    // A folder that exists keeps its mode: it is refused, not changed.
    EXPECT_EQ(modeOf(path("open")), 0777u);
}

}  // namespace
}  // namespace torvik
