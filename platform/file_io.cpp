#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace torvik {

namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempRandomChars = 6;
constexpr std::string_view kTempChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names taken by other writers at the same moment; past this something else is wrong.
constexpr int kTempAttempts = 100;

// Closes a descriptor on every path out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Closes now, for the caller to see close's error.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

  private:
    int fd_;
};

std::string randomSuffix() {
    std::array<uint8_t, kTempRandomChars> noise{};
    if (::getrandom(noise.data(), noise.size(), GRND_NONBLOCK) != ssize_t(noise.size())) {
        // Without entropy the names only need to differ; O_EXCL keeps them apart.
        static std::atomic<uint64_t> counter{0};
        uint64_t mix = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                       (uint64_t(::getpid()) << 32) ^ counter.fetch_add(0x9E3779B97F4A7C15);
        for (uint8_t& b : noise) {
            b = uint8_t(mix);
            mix = mix >> 8 | mix << 56;
        }
    }
    std::string out;
    for (const uint8_t b : noise)
        out.push_back(kTempChars[b % kTempChars.size()]);
    return out;
}

// Creates a new temporary beside `path`; `mode` goes through the umask as in open(2).
int createTemporary(const std::string& path, mode_t mode, std::string& temp) {
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        temp = path + std::string(kTempMark) + randomSuffix();
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename or link in the folder durable.
std::string syncFolder(const std::string& path) {
    const std::string folder = folderOf(path);
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return systemError(folder, "open", errno);
    // Some file systems cannot sync a folder; their renames are as durable as they get.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        return systemError(folder, "fsync", errno);
    return {};
}

// 0, or the errno of the failed write.
int writeAll(int fd, std::string_view content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += size_t(n);
    }
    return 0;
}

// What is at `path` now: nothing, or a regular file (described by `st`); anything else refused.
std::string inspectTarget(const std::string& path, struct stat& st, bool& exists) {
    exists = false;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : systemError(path, "lstat", errno);
    exists = true;
    if (S_ISLNK(st.st_mode))
        return path + ": is a symbolic link; not replaced";
    if (!S_ISREG(st.st_mode))
        return path + ": not a regular file; not replaced";
    return {};
}

enum class ModeRule { Fixed, UserFile };

std::string writeAtomically(const std::string& path, std::string_view content, ModeRule rule,
                            unsigned permissions, Replace replace, bool* exists) {
    if (exists != nullptr)
        *exists = false;
    struct stat target {};
    bool targetExists = false;
    if (replace == Replace::Allowed) {
        if (std::string refusal = inspectTarget(path, target, targetExists); !refusal.empty())
            return refusal;
    }

    std::string temp;
    const mode_t createMode = rule == ModeRule::Fixed ? 0600 : 0666;
    Descriptor fd(createTemporary(path, createMode, temp));
    if (fd.get() < 0)
        return systemError(path, "open", errno);
    const auto fail = [&](const char* call, int err) {
        ::unlink(temp.c_str());
        return systemError(path, call, err);
    };
    if (rule == ModeRule::Fixed) {
        if (::fchmod(fd.get(), permissions) != 0)
            return fail("fchmod", errno);
    } else if (targetExists) {
        // Keeping the owner needs privileges a user rarely has; the mode is kept in any case.
        if (target.st_uid != ::geteuid() || target.st_gid != ::getegid())
            if (::fchown(fd.get(), target.st_uid, target.st_gid) != 0) {
                // Not permitted for most users; the new file keeps the writer's owner.
            }
        if (::fchmod(fd.get(), target.st_mode & 0777) != 0)
            return fail("fchmod", errno);
    }
    if (const int err = writeAll(fd.get(), content); err != 0)
        return fail("write", err);
    if (::fsync(fd.get()) != 0)
        return fail("fsync", errno);
    if (fd.close() != 0)
        return fail("close", errno);

    if (replace == Replace::Never) {
        // A hard link never replaces an existing name, so two writers cannot take the same one.
        const int rc = ::link(temp.c_str(), path.c_str());
        const int err = errno;
        const bool noLinks = rc != 0 && (err == EPERM || err == EOPNOTSUPP);
        if (!noLinks) {
            ::unlink(temp.c_str());
            if (rc == 0)
                return syncFolder(path);
            if (err == EEXIST && exists != nullptr)
                *exists = true;
            return systemError(path, "link", err);
        }
        // A file system without hard links: look first, then rename as for Replace::Allowed.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (exists != nullptr)
                *exists = true;
            return fail("link", EEXIST);
        }
        if (errno != ENOENT)
            return fail("lstat", errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail("rename", errno);
    return syncFolder(path);
}

std::string sizeError(const std::string& path, uint64_t size, size_t maxBytes) {
    return path + ": too large (" + (size > 0 ? std::to_string(size) : "more") +
           " bytes, at most " + std::to_string(maxBytes) + ")";
}

}  // namespace

std::string systemError(const std::string& path, const char* call, int err) {
    return path + ": " + call + ": " + std::strerror(err);
}

std::string makePrivateFolder(const std::string& folder) {
    std::filesystem::path partial;
    for (const std::filesystem::path& part : std::filesystem::path(folder)) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return systemError(partial.string(), "mkdir", errno);
    }
    return checkPrivateFolder(folder);
}

std::string checkPrivateFolder(const std::string& folder, bool* missing) {
    if (missing != nullptr)
        *missing = false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (missing != nullptr)
            *missing = errno == ENOENT;
        return systemError(folder, "stat", errno);
    }
    if (!S_ISDIR(st.st_mode))
        return folder + ": not a folder";
    if (st.st_uid != ::geteuid())
        return folder + ": belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        return folder + ": other users may write to it (mode " + mode + ")";
    }
    return {};
}

std::string writeFileAtomically(const std::string& path, std::string_view content,
                                unsigned permissions, Replace replace, bool* exists) {
    return writeAtomically(path, content, ModeRule::Fixed, permissions, replace, exists);
}

std::string writeFileAtomically(const std::string& path, std::string_view content) {
    return writeAtomically(path, content, ModeRule::UserFile, 0, Replace::Allowed, nullptr);
}

std::string_view atomicWriteTarget(std::string_view name) {
    if (name.size() <= kTempMark.size() + kTempRandomChars)
        return {};
    const std::string_view suffix = name.substr(name.size() - kTempRandomChars);
    const std::string_view target =
        name.substr(0, name.size() - kTempRandomChars - kTempMark.size());
    if (!name.substr(target.size()).starts_with(kTempMark) ||
        suffix.find_first_not_of(kTempChars) != std::string_view::npos)
        return {};
    return target;
}

std::string readRegularFile(const std::string& path, size_t maxBytes, std::string& bytes,
                            bool* tooLarge) {
    bytes.clear();
    if (tooLarge != nullptr)
        *tooLarge = false;
    const auto refuseSize = [&](uint64_t size) {
        if (tooLarge != nullptr)
            *tooLarge = true;
        return sizeError(path, size, maxBytes);
    };
    // Looked at before it is opened: opening a device or a FIFO can block or act on it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return systemError(path, "stat", errno);
    if (!S_ISREG(st.st_mode))
        return path + ": not a regular file";
    if (uint64_t(st.st_size) > maxBytes)
        return refuseSize(uint64_t(st.st_size));
    // Non-blocking, should something else have taken the name since.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return systemError(path, "open", errno);
    if (::fstat(fd.get(), &st) != 0)
        return systemError(path, "fstat", errno);
    if (!S_ISREG(st.st_mode))
        return path + ": not a regular file";
    if (uint64_t(st.st_size) > maxBytes)
        return refuseSize(uint64_t(st.st_size));
    bytes.reserve(size_t(st.st_size));
    // Reads one byte past the cap, so that a file grown since fstat is still refused.
    std::array<char, 65536> chunk{};
    while (bytes.size() <= maxBytes) {
        const size_t want = std::min(chunk.size(), maxBytes + 1 - bytes.size());
        const ssize_t n = ::read(fd.get(), chunk.data(), want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return systemError(path, "read", errno);
        }
        if (n == 0)
            return {};
        bytes.append(chunk.data(), size_t(n));
    }
    bytes.clear();
    return refuseSize(0);
}

}  // namespace torvik
