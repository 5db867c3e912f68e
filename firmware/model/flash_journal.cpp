#include "firmware/model/flash_journal.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "firmware/model/embedded_catalogue.h"
#include "platform/file_io.h"

namespace torvik {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kFormatMarker = "torvik-panel flash journal";
constexpr unsigned kFormatVersion = 1;
constexpr unsigned kFilePermissions = 0600;
constexpr int kMaxDepth = 8;
constexpr size_t kMaxEntries = 1000;
constexpr size_t kMaxText = 4096;
constexpr size_t kMaxShortText = 64;
constexpr unsigned kMaxBlocks = 255;
constexpr unsigned kMaxAttempts = 1000000;
// The largest container: a 9-byte header and 255 blocks of 65535 bytes.
constexpr size_t kMaxContainerBytes = 9 + size_t{255} * 65535;
// Names for a journal set aside within the same second get -2, -3, ...
constexpr int kMaxAsideNames = 100;
constexpr const char* kImageSuffix = ".fwu";

std::string utcNow(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

std::string isoNow() {
    return utcNow("%Y-%m-%dT%H:%M:%SZ");
}

std::string compactNow() {
    return utcNow("%Y%m%dT%H%M%SZ");
}

bool isHexDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool isIdText(std::string_view text) {
    return !text.empty() && text.size() <= kMaxShortText &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '-';
           });
}

constexpr std::pair<ImageSource, std::string_view> kSources[] = {
    {ImageSource::Embedded, "embedded"},
    {ImageSource::Database, "database"},
    {ImageSource::LocalFile, "file"},
};
constexpr std::pair<FlashState, std::string_view> kStates[] = {
    {FlashState::Writing, "writing"},
    {FlashState::Written, "written"},
    {FlashState::Checked, "checked"},
    {FlashState::Failed, "failed"},
};

template <typename T, size_t N>
std::string_view nameOf(const std::pair<T, std::string_view> (&table)[N], T value) {
    for (const auto& [v, name] : table)
        if (v == value)
            return name;
    return {};
}

template <typename T, size_t N>
std::optional<T> valueOf(const std::pair<T, std::string_view> (&table)[N], std::string_view name) {
    for (const auto& [v, n] : table)
        if (n == name)
            return v;
    return std::nullopt;
}

// Checked reading of one JSON object; the first problem is kept in `error`.
class Reader {
  public:
    Reader(const Json& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {
        if (!object_.is_object())
            fail("is not an object");
    }

    [[nodiscard]] bool ok() const { return error_.empty(); }

    const Json* field(const char* key) {
        if (!ok())
            return nullptr;
        const auto it = object_.find(key);
        if (it == object_.end()) {
            fail(std::string(key) + " is missing");
            return nullptr;
        }
        return &*it;
    }

    uint64_t number(const char* key, uint64_t max) {
        const Json* value = field(key);
        if (value == nullptr)
            return 0;
        if (!value->is_number_unsigned() || value->get<uint64_t>() > max) {
            fail(std::string(key) + " is not a number from 0 to " + std::to_string(max));
            return 0;
        }
        return value->get<uint64_t>();
    }

    uint8_t byte(const char* key) { return static_cast<uint8_t>(number(key, 0xFF)); }

    std::string text(const char* key, size_t maxLength) {
        const Json* value = field(key);
        if (value == nullptr)
            return {};
        if (!value->is_string() || value->get_ref<const std::string&>().size() > maxLength) {
            fail(std::string(key) + " is not a text of at most " + std::to_string(maxLength) +
                 " bytes");
            return {};
        }
        return value->get<std::string>();
    }

    bool flag(const char* key) {
        const Json* value = field(key);
        if (value == nullptr)
            return false;
        if (!value->is_boolean()) {
            fail(std::string(key) + " is not true or false");
            return false;
        }
        return value->get<bool>();
    }

    template <typename T, size_t N>
    T choice(const char* key, const std::pair<T, std::string_view> (&table)[N]) {
        const std::string name = text(key, kMaxShortText);
        const auto value = valueOf(table, name);
        if (ok() && !value)
            fail(std::string(key) + " \"" + name + "\" is unknown");
        return value.value_or(table[0].first);
    }

    void fail(const std::string& what) {
        if (ok())
            error_ = where_ + ": " + what;
    }

  private:
    const Json& object_;
    std::string where_;
    std::string& error_;
};

Json identityJson(const DeviceIdentity& id) {
    return Json{{"modelCode", id.modelCode},
                {"identityMarker", id.identityMarker},
                {"versionLetter", id.versionLetter},
                {"versionNumber", id.versionNumber},
                {"featureLevel", id.featureLevel},
                {"reserved", id.reserved},
                {"subVersionLetter", id.subVersionLetter},
                {"subVersionNumber", id.subVersionNumber}};
}

DeviceIdentity readIdentity(const Json& object, const std::string& where, std::string& error) {
    Reader r(object, where, error);
    DeviceIdentity id;
    id.modelCode = r.byte("modelCode");
    id.identityMarker = r.byte("identityMarker");
    id.versionLetter = r.byte("versionLetter");
    id.versionNumber = r.byte("versionNumber");
    id.featureLevel = r.byte("featureLevel");
    id.reserved = r.byte("reserved");
    id.subVersionLetter = r.byte("subVersionLetter");
    id.subVersionNumber = r.byte("subVersionNumber");
    return id;
}

Json entryJson(const FlashEntry& e) {
    const FlashImage& i = e.image;
    return Json{
        {"id", e.id},
        {"program", e.program},
        {"startedAt", e.startedAt},
        {"updatedAt", e.updatedAt},
        {"port", e.port},
        {"esc", identityJson(e.esc)},
        {"image",
         {{"source", nameOf(kSources, i.source)},
          {"origin", i.origin},
          {"embeddedId", i.embeddedId},
          {"sha256", i.sha256},
          {"modelCode", i.identity.modelCode},
          {"versionLetter", i.identity.versionLetter},
          {"versionNumber", i.identity.versionNumber},
          {"blocks", i.blocks},
          {"forced", i.forced}}},
        {"backup", e.backup},
        {"state", flashStateName(e.state)},
        {"blocksDone", e.blocksDone},
        {"blocksTotal", e.blocksTotal},
        {"attempts", e.attempts},
        {"note", e.note},
    };
}

FlashEntry readEntry(const Json& object, size_t index, std::string& error) {
    const std::string where = "entry " + std::to_string(index + 1);
    Reader r(object, where, error);
    FlashEntry e;
    e.id = r.text("id", kMaxShortText);
    if (r.ok() && !isIdText(e.id))
        r.fail("id \"" + e.id + "\" is not an entry id");
    e.program = r.text("program", kMaxShortText);
    e.startedAt = r.text("startedAt", kMaxShortText);
    e.updatedAt = r.text("updatedAt", kMaxShortText);
    e.port = r.text("port", kMaxText);
    if (const Json* esc = r.field("esc"))
        e.esc = readIdentity(*esc, where + " esc", error);
    if (const Json* image = r.field("image")) {
        Reader i(*image, where + " image", error);
        FlashImage& m = e.image;
        m.source = i.choice("source", kSources);
        m.origin = i.text("origin", kMaxText);
        m.embeddedId = static_cast<uint16_t>(i.number("embeddedId", 0xFFFF));
        m.sha256 = i.text("sha256", kMaxShortText);
        if (i.ok() && !isHexDigest(m.sha256))
            i.fail("sha256 is not a SHA-256 in lower-case hex");
        m.identity.modelCode = i.byte("modelCode");
        m.identity.versionLetter = i.byte("versionLetter");
        m.identity.versionNumber = i.byte("versionNumber");
        m.blocks = static_cast<uint16_t>(i.number("blocks", kMaxBlocks));
        m.forced = i.flag("forced");
    }
    e.backup = r.text("backup", kMaxText);
    e.state = r.choice("state", kStates);
    e.blocksTotal = static_cast<unsigned>(r.number("blocksTotal", kMaxBlocks));
    e.blocksDone = static_cast<unsigned>(r.number("blocksDone", e.blocksTotal));
    e.attempts = static_cast<unsigned>(r.number("attempts", kMaxAttempts));
    if (r.ok() && e.attempts == 0)
        r.fail("attempts is 0");
    e.note = r.text("note", kMaxText);
    return e;
}

struct FileRead {
    enum Kind { Missing, Read, Untrusted, Failed } kind = Missing;
    std::string content;
    std::string problem;  // Untrusted: why; Failed: the system error
};

// Reads a regular file of at most `limit` bytes, never through a symbolic link.
FileRead readBounded(const fs::path& path, size_t limit) {
    FileRead r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return r;
        r.kind = err == ELOOP ? FileRead::Untrusted : FileRead::Failed;
        r.problem = err == ELOOP ? "a symbolic link" : systemError(path.string(), "open", err);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.kind = FileRead::Failed;
        r.problem = systemError(path.string(), "fstat", errno);
    } else if (!S_ISREG(st.st_mode)) {
        r.kind = FileRead::Untrusted;
        r.problem = "not a regular file";
    } else {
        r.kind = FileRead::Read;
        char chunk[16384];
        // One byte past the limit is read so that a file grown since fstat is still refused.
        while (r.content.size() <= limit) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                r.kind = FileRead::Failed;
                r.problem = systemError(path.string(), "read", errno);
                break;
            }
            if (n == 0)
                break;
            r.content.append(chunk, size_t(n));
        }
        if (r.kind == FileRead::Read && r.content.size() > limit) {
            r.kind = FileRead::Untrusted;
            r.problem = "larger than " + std::to_string(limit) + " bytes";
        }
    }
    ::close(fd);
    return r;
}

// Renames `from` to `to` unless `to` exists; EEXIST in `err` when it does.
bool renameNoReplace(const fs::path& from, const fs::path& to, int& err) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    err = errno;
    if (err != EINVAL && err != ENOSYS)
        return false;
    // A file system without the flag: look first, then rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        err = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    err = errno;
    return false;
}

fs::path imageCopyPath(const fs::path& folder, const std::string& sha256) {
    return folder / FlashJournal::kImageFolder / (sha256 + kImageSuffix);
}

bool keepsCopy(const FlashEntry& e) {
    return e.open() && e.image.source != ImageSource::Embedded;
}

}  // namespace

ImageIdentity ImageIdentity::FromBlock(const DataBlock& image) {
    return {static_cast<uint8_t>(image.info[0] & 0xFF), static_cast<uint8_t>(image.info[1] & 0xFF),
            static_cast<uint8_t>(image.info[1] >> 8)};
}

std::string flashPortKey(std::string_view adapterName) {
    constexpr std::string_view kUsb = "usb:";
    if (!adapterName.starts_with(kUsb))
        return std::string(adapterName);
    // The HID device's name, BBBB:VVVV:PPPP.NNNN, numbers the plug-in; the path above it is the
    // USB socket and interface.
    std::string path(adapterName.substr(kUsb.size()));
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    size_t start = 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, end - start);
        const bool hidName =
            part.size() > 15 && part[4] == ':' && part[9] == ':' && part[14] == '.';
        if (hidName && start > 0)
            return "usb:" + path.substr(0, start - 1);
        start = end + 1;
    }
    return "usb:" + path;
}

std::string sha256Hex(std::span<const uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return text;
}

std::string_view flashStateName(FlashState state) {
    return nameOf(kStates, state);
}

std::optional<std::vector<FlashEntry>> parseFlashJournal(std::string_view text,
                                                         std::string& error) {
    error.clear();
    bool tooDeep = false;
    const Json::parser_callback_t depthLimit = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    const Json root = Json::parse(text.begin(), text.end(), depthLimit, false);
    if (root.is_discarded() || tooDeep) {
        error = tooDeep ? "nested deeper than a flash journal is" : "not valid JSON";
        return std::nullopt;
    }
    const auto marker = root.is_object() ? root.find("format") : root.end();
    if (marker == root.end() || !marker->is_string() ||
        marker->get_ref<const std::string&>() != kFormatMarker) {
        error = "not a flash journal";
        return std::nullopt;
    }
    Reader r(root, "journal", error);
    const uint64_t version = r.number("formatVersion", 0xFFFFFFFF);
    if (r.ok() && version != kFormatVersion)
        r.fail("format version " + std::to_string(version) + " is not " +
               std::to_string(kFormatVersion));
    const Json* list = r.field("entries");
    if (r.ok() && (!list->is_array() || list->size() > kMaxEntries))
        r.fail("entries is not a list of at most " + std::to_string(kMaxEntries));
    if (!r.ok())
        return std::nullopt;
    std::vector<FlashEntry> entries;
    for (size_t i = 0; i < list->size() && error.empty(); ++i) {
        entries.push_back(readEntry((*list)[i], i, error));
        for (size_t j = 0; j + 1 < entries.size() && error.empty(); ++j)
            if (entries[j].id == entries.back().id)
                error = "entry " + std::to_string(i + 1) + ": id " + entries.back().id +
                        " is given twice";
    }
    if (!error.empty())
        return std::nullopt;
    return entries;
}

std::string serializeFlashJournal(const std::vector<FlashEntry>& entries) {
    Json list = Json::array();
    for (const FlashEntry& e : entries)
        list.push_back(entryJson(e));
    const Json root{
        {"format", kFormatMarker}, {"formatVersion", kFormatVersion}, {"entries", list}};
    // Paths that are not valid UTF-8 are replaced rather than thrown about.
    return root.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

// The advisory lock that orders changes of the journal between programs.
class FlashJournal::Lock {
  public:
    explicit Lock(const fs::path& folder) {
        error = makePrivateFolder(folder.string());
        if (!error.empty())
            return;
        const fs::path path = folder / kLockName;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFilePermissions);
        if (fd_ < 0) {
            error = systemError(path.string(), "open", errno);
            return;
        }
        int rc = 0;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            error = systemError(path.string(), "flock", errno);
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Lock() {
        if (fd_ >= 0)
            ::close(fd_);  // releases the lock
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    std::string error;

  private:
    int fd_ = -1;
};

FlashJournal::FlashJournal(std::filesystem::path folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

std::optional<std::filesystem::path> FlashJournal::defaultFolder() {
    // A relative XDG_STATE_HOME is invalid and ignored, as if it were unset.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return fs::path(state) / "torvik-panel";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return fs::path(home) / ".local" / "state" / "torvik-panel";
    return std::nullopt;
}

std::optional<std::vector<FlashEntry>> FlashJournal::read(bool locked, std::string& error) {
    const FileRead file = readBounded(this->file(), kMaxFileBytes);
    if (file.kind == FileRead::Missing)
        return std::vector<FlashEntry>{};
    if (file.kind == FileRead::Failed) {
        error = file.problem;
        return std::nullopt;
    }
    std::string problem = file.problem;
    if (file.kind == FileRead::Read) {
        if (auto entries = parseFlashJournal(file.content, problem))
            return entries;
    }
    if (!locked) {
        // Another program may be replacing it; only a journal still untrusted under the lock is
        // set aside.
        const Lock lock(folder_);
        if (!lock.error.empty()) {
            error = lock.error;
            return std::nullopt;
        }
        return read(true, error);
    }
    error = setAside(problem);
    if (!error.empty())
        return std::nullopt;
    return std::vector<FlashEntry>{};
}

std::string FlashJournal::setAside(const std::string& reason) {
    const fs::path from = file();
    const std::string stem = from.string() + ".damaged-" + compactNow();
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const fs::path to = n == 1 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
        int err = 0;
        if (renameNoReplace(from, to, err)) {
            notices_.push_back("flash journal " + from.string() + ": " + reason +
                               "; set aside as " + to.string() + " and not used");
            return {};
        }
        if (err != EEXIST)
            return "flash journal " + from.string() + ": " + reason +
                   "; it could not be set aside: " + systemError(to.string(), "rename", err);
    }
    return "flash journal " + from.string() + ": " + reason +
           "; it could not be set aside: too many set aside already";
}

std::vector<FlashEntry> FlashJournal::entries(std::string& error) {
    error.clear();
    return read(false, error).value_or(std::vector<FlashEntry>{});
}

std::string FlashJournal::store(std::vector<FlashEntry>& entries) {
    // Open entries stay; of the closed ones the newest kKeepClosed.
    size_t closed = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (!it->open())
            ++closed;
    for (auto it = entries.begin(); it != entries.end() && closed > kKeepClosed;) {
        if (!it->open()) {
            it = entries.erase(it);
            --closed;
        } else {
            ++it;
        }
    }
    std::string error = writeFileAtomically(file().string(), serializeFlashJournal(entries),
                                            kFilePermissions, Replace::Allowed);
    if (error.empty())
        removeUnusedImages(entries);
    return error;
}

void FlashJournal::removeUnusedImages(const std::vector<FlashEntry>& entries) {
    std::error_code ec;
    fs::directory_iterator it(folder_ / kImageFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        std::error_code typeError;
        if (path.extension() != kImageSuffix || !isHexDigest(path.stem().string()) ||
            it->is_symlink(typeError) || !it->is_regular_file(typeError))
            continue;
        const bool used = std::any_of(entries.begin(), entries.end(), [&](const FlashEntry& e) {
            return keepsCopy(e) && e.image.sha256 == path.stem().string();
        });
        if (!used) {
            std::error_code removeError;
            fs::remove(path, removeError);
        }
    }
}

bool FlashJournal::modify(const std::function<bool(std::vector<FlashEntry>&, std::string&)>& change,
                          std::string& error) {
    const Lock lock(folder_);
    if (!lock.error.empty()) {
        error = lock.error;
        return false;
    }
    auto entries = read(true, error);
    if (!entries || !change(*entries, error))
        return false;
    error = store(*entries);
    return error.empty();
}

bool FlashJournal::begin(FlashEntry& entry, std::span<const uint8_t> container,
                         std::string& error) {
    return modify(
        [&](std::vector<FlashEntry>& entries, std::string& why) {
            entry.image.sha256 = sha256Hex(container);
            if (entry.image.sha256.empty()) {
                why = "SHA-256 of the image: the digest failed";
                return false;
            }
            if (entry.image.source != ImageSource::Embedded) {
                const fs::path copy = imageCopyPath(folder_, entry.image.sha256);
                why = makePrivateFolder(copy.parent_path().string());
                if (why.empty())
                    why = writeFileAtomically(
                        copy.string(),
                        std::string_view(reinterpret_cast<const char*>(container.data()),
                                         container.size()),
                        kFilePermissions, Replace::Allowed);
                if (!why.empty())
                    return false;
            }
            static std::atomic<unsigned> sequence{0};
            const std::string stem = compactNow() + "-" + std::to_string(::getpid()) + "-";
            do {
                entry.id = stem + std::to_string(++sequence);
            } while (std::any_of(entries.begin(), entries.end(),
                                 [&](const FlashEntry& e) { return e.id == entry.id; }));
            entry.program = program_;
            entry.startedAt = entry.updatedAt = isoNow();
            entry.state = FlashState::Writing;
            entries.push_back(entry);
            return true;
        },
        error);
}

bool FlashJournal::update(const std::string& id, const std::function<void(FlashEntry&)>& change,
                          std::string& error) {
    return modify(
        [&](std::vector<FlashEntry>& entries, std::string& why) {
            const auto it = std::find_if(entries.begin(), entries.end(),
                                         [&](const FlashEntry& e) { return e.id == id; });
            if (it == entries.end()) {
                why = "flash journal " + file().string() + ": no entry " + id;
                return false;
            }
            change(*it);
            it->blocksTotal = std::min(it->blocksTotal, kMaxBlocks);
            it->blocksDone = std::min(it->blocksDone, it->blocksTotal);
            it->updatedAt = isoNow();
            return true;
        },
        error);
}

bool FlashJournal::progress(const std::string& id, unsigned blocksDone, std::string& error) {
    return update(
        id, [&](FlashEntry& e) { e.blocksDone = blocksDone; }, error);
}

bool FlashJournal::written(const std::string& id, std::string& error) {
    return update(
        id,
        [](FlashEntry& e) {
            e.state = FlashState::Written;
            e.blocksDone = e.blocksTotal;
        },
        error);
}

bool FlashJournal::close(const std::string& id, FlashState state, const std::string& note,
                         std::string& error) {
    return update(
        id,
        [&](FlashEntry& e) {
            e.state = state;
            e.note = note;
        },
        error);
}

std::optional<std::vector<uint8_t>> FlashJournal::image(const FlashEntry& entry,
                                                        std::string& error) const {
    std::vector<uint8_t> bytes;
    if (entry.image.source == ImageSource::Embedded) {
        const auto item = embeddedFirmware(entry.image.embeddedId);
        if (item.empty()) {
            error =
                "this build carries no embedded image " + std::to_string(entry.image.embeddedId);
            return std::nullopt;
        }
        bytes.assign(item.begin(), item.end());
    } else {
        const fs::path copy = imageCopyPath(folder_, entry.image.sha256);
        const FileRead file = readBounded(copy, kMaxContainerBytes);
        if (file.kind != FileRead::Read) {
            error = file.kind == FileRead::Missing
                        ? copy.string() + ": the copy of the image is gone"
                    : file.kind == FileRead::Failed ? file.problem
                                                    : copy.string() + ": " + file.problem;
            return std::nullopt;
        }
        bytes.assign(file.content.begin(), file.content.end());
    }
    if (sha256Hex(bytes) != entry.image.sha256) {
        error = entry.image.source == ImageSource::Embedded
                    ? "embedded image " + std::to_string(entry.image.embeddedId) +
                          " of this build is not the one written (its SHA-256 differs)"
                    : imageCopyPath(folder_, entry.image.sha256).string() +
                          ": the copy of the image was changed (its SHA-256 differs)";
        return std::nullopt;
    }
    return bytes;
}

std::vector<std::string> FlashJournal::takeNotices() {
    std::vector<std::string> taken;
    taken.swap(notices_);
    return taken;
}

}  // namespace torvik
