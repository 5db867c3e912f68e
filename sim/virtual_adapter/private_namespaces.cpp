/*
 * Sets up the process's private mount and network namespaces and arranges files in them without
 * changing the host's. enterPrivateNamespaces keeps a descriptor to the original network
 * namespace, which a thread later re-enters with joinNetworkNamespace. MountGraft records in own_
 * every directory it created or covered with a tmpfs. ownDir climbs to the nearest existing or
 * owned ancestor, covers an existing host directory, and creates the missing levels below it;
 * ensureFile builds on ownDir. Covering rebuilds a directory on a tmpfs by binding each entry back
 * from a descriptor to the old directory and copying symlinks.
 */
#include "sim/virtual_adapter/private_namespaces.h"

#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace torvik::sim {

namespace {

std::string sysError(const std::string& call) {
    return call + ": " + std::strerror(errno);
}

// Errors that say the machine does not let us, rather than that we asked wrongly.
bool notAllowed(int error) {
    return error == EPERM || error == EACCES || error == ENOSYS || error == EINVAL ||
           error == ENOSPC || error == EUSERS;
}

// Gives the directory part, and "/" for a top-level path or one without a slash: "/dev/x" gives
// "/dev", and "/dev" gives "/".
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A new network namespace starts with loopback down; the flags are set through a throwaway
// datagram socket.
bool bringUpLoopback(std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = sysError("socket");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        // Reads the current flags first, so only up and running are added.
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (!ok)
        error = sysError("ioctl SIOCSIFFLAGS lo");
    ::close(fd);
    return ok;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

bool enterPrivateNamespaces(int& hostNet, NamespaceFailure& failure) {
    // Opened before unshare, so the descriptor refers to the namespace the process started in.
    hostNet = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (hostNet < 0) {
        failure = {sysError("open /proc/self/ns/net"), true};
        return false;
    }
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) < 0) {
        failure = {sysError("unshare mount and network namespaces"), notAllowed(errno)};
        return false;
    }
    // Makes every existing mount private, recursively, so that mounts made from here on stay in
    // this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) < 0) {
        failure = {sysError("mount --make-rprivate /"), notAllowed(errno)};
        return false;
    }
    std::string error;
    if (!bringUpLoopback(error)) {
        // A loopback failure counts as a fault of ours, not as the machine refusing.
        failure = {error, false};
        return false;
    }
    return true;
}

bool joinNetworkNamespace(int fd, std::string& error) {
    if (::setns(fd, CLONE_NEWNET) < 0) {
        error = sysError("setns network namespace");
        return false;
    }
    return true;
}

bool MountGraft::ownDir(const std::string& path, std::string& error) {
    // Already ours; this also stops the parent climb at an owned ancestor.
    if (own_.count(path) != 0)
        return true;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        // A symlink is resolved, and its real directory is owned in its place.
        if (S_ISLNK(st.st_mode)) {
            std::error_code ec;
            const auto target = std::filesystem::canonical(path, ec);
            if (ec) {
                error = "resolve " + path + ": " + ec.message();
                return false;
            }
            return ownDir(target.string(), error);
        }
        if (!S_ISDIR(st.st_mode)) {
            error = path + ": not a directory";
            return false;
        }
        return cover(path, error);
    }
    if (errno != ENOENT) {
        error = sysError("lstat " + path);
        return false;
    }
    // The parent becomes ours first, so mkdir writes into a tmpfs or a directory of ours: with
    // /run/a owned, /run/a/b/c creates b and then c.
    if (!ownDir(parentOf(path), error))
        return false;
    if (::mkdir(path.c_str(), 0755) < 0 && errno != EEXIST) {
        error = sysError("mkdir " + path);
        return false;
    }
    own_.insert(path);
    return true;
}

bool MountGraft::ensureFile(const std::string& path, std::string& error) {
    struct stat st {};
    // Anything already at the path counts, whatever its type.
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    if (!ownDir(parentOf(path), error))
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = sysError("create " + path);
        return false;
    }
    ::close(fd);
    return true;
}

bool MountGraft::remove(const std::string& path, std::string& error) {
    // Whatever is bound onto the path goes first (a lazy unmount: open files stay usable).
    while (::umount2(path.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW) == 0) {
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) {
        error = "remove " + path + ": " + ec.message();
        return false;
    }
    for (auto it = own_.begin(); it != own_.end();) {
        // Matching "path/" removes everything below the path while keeping a sibling such as
        // "path2".
        if (*it == path || it->rfind(path + "/", 0) == 0)
            it = own_.erase(it);
        else
            ++it;
    }
    return true;
}

bool MountGraft::cover(const std::string& dir, std::string& error) {
    // The covered directory stays reachable through this descriptor.
    const int old = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (old < 0) {
        error = sysError("open " + dir);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{old};
    // The tmpfs takes the directory's mode and owner, so it looks the same as before.
    struct stat dirStat {};
    if (::fstat(old, &dirStat) < 0) {
        error = sysError("stat " + dir);
        return false;
    }
    const std::string oldPath = "/proc/self/fd/" + std::to_string(old);
    // The old directory is addressed through /proc/self/fd, so the same path still reaches it
    // after the tmpfs hides dir; entries are listed before the mount.
    std::unique_ptr<DIR, DirCloser> listing(::opendir(oldPath.c_str()));
    if (!listing) {
        error = sysError("opendir " + dir);
        return false;
    }
    struct Entry {
        std::string name;
        struct stat st;
    };
    std::vector<Entry> entries;
    while (const dirent* d = ::readdir(listing.get())) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        Entry e{name, {}};
        if (::fstatat(old, name.c_str(), &e.st, AT_SYMLINK_NOFOLLOW) < 0)
            continue;  // gone meanwhile
        entries.push_back(std::move(e));
    }

    char options[96];
    std::snprintf(options, sizeof options, "mode=%o,uid=%u,gid=%u",
                  static_cast<unsigned>(dirStat.st_mode & 07777),
                  static_cast<unsigned>(dirStat.st_uid), static_cast<unsigned>(dirStat.st_gid));
    if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID, options) < 0) {
        error = sysError("mount tmpfs on " + dir);
        return false;
    }
    for (const Entry& e : entries) {
        const std::string source = oldPath + "/" + e.name;
        const std::string target = dir + "/" + e.name;
        if (S_ISLNK(e.st.st_mode)) {
            // lstat gives a symlink's target length as its size; 255 is used when the size is
            // zero, plus one byte for the terminator.
            std::vector<char> link(static_cast<size_t>(e.st.st_size > 0 ? e.st.st_size : 255) + 1);
            const ssize_t n = ::readlinkat(old, e.name.c_str(), link.data(), link.size() - 1);
            if (n < 0) {
                error = sysError("readlink " + dir + "/" + e.name);
                return false;
            }
            link[static_cast<size_t>(n)] = 0;
            if (::symlink(link.data(), target.c_str()) < 0) {
                error = sysError("symlink " + target);
                return false;
            }
            if (::lchown(target.c_str(), e.st.st_uid, e.st.st_gid) < 0) {
                // Ownership of a copied link is cosmetic; the copy itself is what counts.
            }
            continue;
        }
        // An empty directory or empty file serves as the mount point for binding the original
        // back; directories are bound with MS_REC so mounts beneath them come too.
        if (S_ISDIR(e.st.st_mode)) {
            if (::mkdir(target.c_str(), e.st.st_mode & 07777) < 0) {
                error = sysError("mkdir " + target);
                return false;
            }
        } else {
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                error = sysError("create " + target);
                return false;
            }
            ::close(fd);
        }
        const unsigned long flags = MS_BIND | (S_ISDIR(e.st.st_mode) ? MS_REC : 0);
        if (::mount(source.c_str(), target.c_str(), nullptr, flags, nullptr) < 0) {
            error = sysError("bind " + dir + "/" + e.name);
            return false;
        }
    }
    // Recorded only once every entry has been bound.
    own_.insert(dir);
    return true;
}

// The target must already exist; ensureFile can create one.
bool bindFile(const std::string& source, const std::string& target, std::string& error) {
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) < 0) {
        error = sysError("bind " + source + " onto " + target);
        return false;
    }
    return true;
}

}  // namespace torvik::sim
