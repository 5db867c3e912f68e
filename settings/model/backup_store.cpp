#include "settings/model/backup_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <system_error>

#include "platform/app_folders.h"
#include "platform/file_io.h"

namespace torvik::settings {

namespace {

namespace fs = std::filesystem;

constexpr unsigned kFilePermissions = 0600;
// Two writers in the same second get -2, -3, ...; past this something else is wrong.
constexpr int kMaxSameSecond = 100;
constexpr size_t kMaxNameChars = 40;

bool safeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Keeps only characters that are safe in a file name; spaces become '-'.
std::string safePart(std::string_view text, size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() >= limit)
            break;
        if (c == ' ')
            out.push_back('-');
        else if (safeChar(c))
            out.push_back(c);
    }
    return out;
}

std::string codePrefix(uint8_t modelCode) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X_", modelCode);
    return text;
}

// "5A_Zentra-GT_V2.1_20261216T175925Z"; `sequence` 2 and up is appended as "-2".
std::string backupStem(const SettingsSource& s, const std::string& savedAt, int sequence) {
    std::string name = safePart(s.modelName, kMaxNameChars);
    if (name.empty())
        name = "Model";
    char version[16];
    std::snprintf(version, sizeof version, "%u.%u", unsigned(s.versionNumber / 10),
                  unsigned(s.versionNumber % 10));
    std::string time;
    for (const char c : savedAt)
        if (c != '-' && c != ':')
            time.push_back(c);
    std::string stem = codePrefix(s.modelCode) + name + "_" +
                       safePart(std::string(1, char(s.versionLetter)), 1) + version + "_" +
                       safePart(time, kMaxNameChars);
    if (sequence > 1)
        stem += "-" + std::to_string(sequence);
    return stem;
}

// Whether a file name has the shape backupStem gives a name, with the suffix.
bool isBackupName(const std::string& name) {
    static const std::regex pattern(
        "[0-9A-F]{2}_[A-Za-z0-9._-]{1,40}_[A-Za-z0-9._-]?[0-9]{1,2}\\.[0-9]_[0-9]{8}T[0-9]{6}Z"
        "(-[0-9]{1,3})?\\.tvsettings");
    return std::regex_match(name, pattern);
}

// The number a backup's name ends with before the suffix: 1 without one. Orders backups saved
// in the same second.
int sequenceOf(const fs::path& path) {
    const std::string stem = path.stem().string();
    const size_t dash = stem.rfind('-');
    if (dash == std::string::npos || dash + 1 == stem.size())
        return 1;
    int n = 0;
    for (size_t i = dash + 1; i < stem.size(); ++i) {
        if (stem[i] < '0' || stem[i] > '9' || n > kMaxSameSecond)
            return 1;
        n = n * 10 + (stem[i] - '0');
    }
    return n;
}

bool newerFirst(const BackupEntry& a, const BackupEntry& b) {
    if (a.savedAt != b.savedAt)
        return a.savedAt > b.savedAt;
    const int sa = sequenceOf(a.path);
    const int sb = sequenceOf(b.path);
    if (sa != sb)
        return sa > sb;
    return a.path.filename() > b.path.filename();
}

// Removes what a write interrupted long ago left behind: temporaries of backup names only,
// regular files only.
void removeStaleTemporaries(const fs::path& folder) {
    const auto now = std::chrono::system_clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isBackupName(std::string(atomicWriteTarget(name))))
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
        if (now - modified > BackupStore::kStaleTemporaryAge)
            (void)::unlink(it->path().c_str());
    }
}

}  // namespace

BackupStore::BackupStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::filesystem::path> BackupStore::defaultFolder() {
    if (const auto data = appDataFolder())
        return *data / "backups";
    return std::nullopt;
}

std::string BackupStore::defaultFolderText() {
    const auto folder = defaultFolder();
    if (!folder)
        return "none (neither XDG_DATA_HOME nor HOME names a folder)";
    return homeRelativeText(*folder);
}

std::string BackupStore::checkFolder() const {
    return checkPrivateFolder(folder_.string());
}

std::optional<std::filesystem::path> BackupStore::save(const SettingsFile& file,
                                                       std::string& error) {
    error = makePrivateFolder(folder_.string());
    if (!error.empty())
        return std::nullopt;
    removeStaleTemporaries(folder_);
    const std::string content = serialize(file);
    std::optional<fs::path> written;
    for (int sequence = 1; sequence <= kMaxSameSecond && !written; ++sequence) {
        const fs::path path =
            folder_ / (backupStem(file.source, file.savedAt, sequence) + std::string(kFileSuffix));
        bool exists = false;
        error =
            writeFileAtomically(path.string(), content, kFilePermissions, Replace::Never, &exists);
        if (error.empty())
            written = path;
        else if (!exists)
            return std::nullopt;
    }
    if (!written)
        return std::nullopt;
    error.clear();

    // Only this model's backups are removed: files that read as its settings and carry exactly
    // the name a backup of their content gets (a user's own file beside them stays). The one
    // just written always stays, even when its clock is behind the others.
    size_t kept = 1;
    for (const BackupEntry& entry : list(file.source.modelCode)) {
        const std::string name = entry.path.filename().string();
        const std::string generated =
            backupStem(entry.source, entry.savedAt, sequenceOf(entry.path)) +
            std::string(kFileSuffix);
        if (entry.path == *written || name != generated || !isBackupName(name))
            continue;
        if (kept < kKeepPerModel) {
            ++kept;
            continue;
        }
        std::error_code ec;
        fs::remove(entry.path, ec);
    }
    return written;
}

std::vector<BackupEntry> BackupStore::list() const {
    std::vector<BackupEntry> entries;
    // Files in a folder others may write to are not offered for a restore.
    if (!checkFolder().empty())
        return entries;
    std::error_code ec;
    fs::directory_iterator it(folder_, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        std::error_code typeError;
        if (path.extension() != kFileSuffix || it->is_symlink(typeError) ||
            !it->is_regular_file(typeError))
            continue;
        ParseResult parsed = loadSettingsFile(path.string());
        if (!parsed.file)
            continue;
        entries.push_back({path, parsed.file->source, parsed.file->savedAt});
    }
    std::sort(entries.begin(), entries.end(), newerFirst);
    return entries;
}

std::vector<BackupEntry> BackupStore::list(uint8_t modelCode) const {
    std::vector<BackupEntry> entries = list();
    std::erase_if(entries,
                  [modelCode](const BackupEntry& e) { return e.source.modelCode != modelCode; });
    return entries;
}

std::string utcTimestampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace torvik::settings
