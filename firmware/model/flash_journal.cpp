/*
 * Keeps a journal of firmware writes in a private state folder so that a write that did not finish
 * can be found, checked or written again later. Every change goes through modify: it takes an
 * exclusive flock on a lock file, reads and parses the journal, applies the change, trims old
 * closed entries, replaces the file as a whole, then deletes image copies no open entry needs.
 * begin records a new entry and, for a file or download, a copy of the container named by its
 * SHA-256; progress, resumed, written and close update one entry by id; image returns the bytes to
 * write again after checking their digest. A journal that cannot be trusted is renamed aside, with
 * a notice kept for takeNotices.
 */
#include "firmware/model/flash_journal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/flash_journal_format.h"
#include "platform/app_folders.h"
#include "platform/file_io.h"
#include "platform/http/http_client.h"

namespace torvik {

namespace {

namespace fs = std::filesystem;
using flash_journal::isHexDigest;
using flash_journal::kMaxBlocks;

// Owner read and write only, used for the journal, the lock file and the image copies.
constexpr unsigned kFilePermissions = 0600;
// The largest container: a 9-byte header and 255 blocks of 65535 bytes.
constexpr size_t kMaxContainerBytes = 9 + size_t{255} * 65535;
// Names for a journal set aside within the same second get -2, -3, ...
constexpr int kMaxAsideNames = 100;
// Copies are named by the container's hex SHA-256 plus this suffix; removeUnusedImages touches
// only files of that form.
constexpr const char* kImageSuffix = ".fwu";

// gmtime_r gives UTC regardless of the local zone; 32 bytes hold both formats used (20 and 16
// characters plus the terminator).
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

// No colons, so the text can go into file names and entry ids.
std::string compactNow() {
    return utcNow("%Y%m%dT%H%M%SZ");
}

// Missing lets a journal never written read as empty; Untrusted covers a link, a non-regular file
// or an oversized one, which read() sets aside and image() reports.
struct FileRead {
    enum Kind { Missing, Read, Untrusted, Failed } kind = Missing;
    std::string content;
    std::string problem;  // Untrusted: why; Failed: the system error
};

// Reads a regular file of at most `limit` bytes, never through a symbolic link.
FileRead readBounded(const fs::path& path, size_t limit) {
    FileRead r;
    // O_NOFOLLOW makes a symbolic link as the last component fail with ELOOP, reported as
    // Untrusted; O_NONBLOCK keeps the open from waiting on a FIFO, which fstat then rejects as not
    // regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        // A missing file is Missing with empty content, not an error.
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
    } else if (uint64_t(st.st_size) > limit) {
        r.kind = FileRead::Untrusted;
        r.problem = "larger than " + std::to_string(limit) + " bytes";
    } else {
        r.kind = FileRead::Read;
        char chunk[16384];
        // One byte past the limit is read so that a file grown since fstat is still refused.
        while (r.content.size() <= limit) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // A read interrupted by a signal is tried again; the content is unchanged.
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
    // RENAME_NOREPLACE tests and renames in one call, so an existing `to` is never replaced;
    // EINVAL or ENOSYS mean the file system or kernel lacks the flag.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    err = errno;
    if (err != EINVAL && err != ENOSYS)
        return false;
    // A file system without the flag: look first, then rename.
    struct stat st {};
    // lstat, so a symbolic link at `to`, even a dangling one, counts as existing.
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

// Only an open entry from a file or download keeps its copy: embedded images come from the
// program, and closed entries are never resumed.
bool keepsCopy(const FlashEntry& e) {
    return e.open() && e.image.source != ImageSource::Embedded;
}

}  // namespace

// Holds an exclusive flock on the lock file for its lifetime, so programs sharing the folder
// change the journal one at a time. The constructor waits until the lock is granted; failure is
// reported in `error`, not thrown.
class FlashJournal::Lock {
  public:
    explicit Lock(const fs::path& folder) {
        // The folder is made private first, so the lock file can be created in a fresh state
        // folder.
        error = makePrivateFolder(folder.string());
        if (!error.empty())
            return;
        const fs::path path = folder / kLockName;
        // O_NOFOLLOW makes a symbolic link in place of the lock file fail the open.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFilePermissions);
        if (fd_ < 0) {
            error = systemError(path.string(), "open", errno);
            return;
        }
        int rc = 0;
        do {
            // Retried while a signal interrupts the wait; any other failure closes the descriptor
            // and leaves fd_ at -1, so the destructor does nothing.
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
    return appStateFolder();
}

// A folder that does not exist yet is no error: the journal then reads as empty, and the lock of
// the first change creates the folder.
std::string FlashJournal::checkFolder() const {
    bool missing = false;
    const std::string why = checkPrivateFolder(folder_.string(), &missing);
    return missing ? std::string() : why;
}

// `locked` tells whether the caller holds the Lock. A journal that reads and parses is returned
// and a missing one is empty; anything else is read once more under the lock, so the recursion is
// one level deep at most.
std::optional<std::vector<FlashEntry>> FlashJournal::read(bool locked, std::string& error) {
    // Nothing is read from a folder someone else could have filled.
    if (std::string why = checkFolder(); !why.empty()) {
        error = std::move(why);
        return std::nullopt;
    }
    const FileRead file = readBounded(this->file(), kMaxFileBytes);
    if (file.kind == FileRead::Missing)
        return std::vector<FlashEntry>{};
    // A system read error goes to the caller and nothing is set aside.
    if (file.kind == FileRead::Failed) {
        error = file.problem;
        return std::nullopt;
    }
    // Holds the untrusted reason, or receives parseFlashJournal's reason when the content does not
    // parse.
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
    // Being set aside is no error: the caller gets an empty journal and the notice waits in
    // notices_.
    error = setAside(problem);
    if (!error.empty())
        return std::nullopt;
    return std::vector<FlashEntry>{};
}

std::string FlashJournal::setAside(const std::string& reason) {
    const fs::path from = file();
    // The journal's path plus ".damaged-" and the compact UTC time; another set aside in the same
    // second gets "-2", "-3", up to kMaxAsideNames.
    const std::string stem = from.string() + ".damaged-" + compactNow();
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const fs::path to = n == 1 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
        int err = 0;
        if (renameNoReplace(from, to, err)) {
            notices_.push_back("flash journal " + from.string() + ": " + reason +
                               "; set aside as " + to.string() + " and not used");
            return {};
        }
        // Only a taken name moves on to the next number; any other rename error ends the attempt
        // with that error.
        if (err != EEXIST)
            return "flash journal " + from.string() + ": " + reason +
                   "; it could not be set aside: " + systemError(to.string(), "rename", err);
    }
    return "flash journal " + from.string() + ": " + reason +
           "; it could not be set aside: too many set aside already";
}

std::vector<FlashEntry> FlashJournal::entries(std::string& error) {
    error.clear();
    // A failed read also gives an empty list, so callers tell failure from an empty journal by
    // `error` alone.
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
    // The journal file is replaced as a whole through writeFileAtomically.
    std::string error = writeFileAtomically(file().string(), serializeFlashJournal(entries),
                                            kFilePermissions, Replace::Allowed);
    // Copies are pruned only after the new journal is stored, so a failed store never leaves an
    // entry without its copy.
    if (error.empty())
        removeUnusedImages(entries);
    return error;
}

// An iteration error ends the scan and a failed removal is left for the next store; neither
// reaches the caller.
void FlashJournal::removeUnusedImages(const std::vector<FlashEntry>& entries) {
    std::error_code ec;
    fs::directory_iterator it(folder_ / kImageFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        std::error_code typeError;
        // Only regular files named as a hex digest with the copy suffix are candidates; anything
        // else in the folder is left alone.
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

// The change runs on entries read under the same lock; a failed read or a change that returns
// false leaves the file untouched, with the reason in `error`. The lock is held until store has
// finished.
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
            // A download's address is kept (and shown) without its user name and password.
            if (entry.image.source == ImageSource::Database)
                entry.image.origin = urlWithoutUserInfo(entry.image.origin);
            // This digest names the copy and is checked again by image() before any write is
            // repeated.
            entry.image.sha256 = sha256Hex(container);
            if (entry.image.sha256.empty()) {
                why = "SHA-256 of the image: the digest failed";
                return false;
            }
            // The copy is written before the entry is added, so no entry is stored before its
            // copy.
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
            // The id joins the UTC second, the process id and a counter shared by every journal in
            // the process; the loop steps the counter until the id is unused in this journal.
            static std::atomic<unsigned> sequence{0};
            const std::string stem = compactNow() + "-" + std::to_string(::getpid()) + "-";
            do {
                entry.id = stem + std::to_string(++sequence);
            } while (std::any_of(entries.begin(), entries.end(),
                                 [&](const FlashEntry& e) { return e.id == entry.id; }));
            entry.program = program_;
            entry.startedAt = entry.updatedAt = isoNow();
            entry.state = FlashState::Writing;
            // The caller's `entry` was filled in place, so it carries the new id, digest and times
            // for later update calls.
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
            // Example: a progress of 40 on an entry of 32 blocks is stored as 32; blocksTotal
            // itself is capped at kMaxBlocks first.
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

bool FlashJournal::resumed(const std::string& id, std::string& error) {
    return update(
        id,
        [](FlashEntry& e) {
            e.state = FlashState::Writing;
            // A resumed write counts from the first block again and adds one attempt.
            e.blocksDone = 0;
            ++e.attempts;
        },
        error);
}

bool FlashJournal::written(const std::string& id, std::string& error) {
    return update(
        id,
        [](FlashEntry& e) {
            e.state = FlashState::Written;
            // All blocks count as done; close then sets the final state with its note.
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

// Whatever the source, the bytes must hash to the SHA-256 recorded at begin, so a different
// build's item or an edited copy is never written again.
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
        // kMaxContainerBytes is 9 + 255 × 65535 = 16711434 bytes.
        const FileRead file = readBounded(copy, kMaxContainerBytes);
        if (file.kind != FileRead::Read) {
            // A missing copy, a system read error and an untrusted file each give their own
            // message.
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
    // Swapping hands over the queued notices and empties the queue, so each notice is returned
    // once.
    taken.swap(notices_);
    return taken;
}

}  // namespace torvik
