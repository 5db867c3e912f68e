#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace torvik {

std::string systemError(const std::string& path, const char* call, int err) {
    return path + ": " + call + ": " + std::strerror(err);
}

std::string writeFileAtomically(const std::string& path, std::string_view content,
                                unsigned permissions, Replace replace, bool* exists) {
    if (exists != nullptr)
        *exists = false;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return systemError(path, "mkstemp", errno);
    const auto fail = [&](const char* call, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return systemError(path, call, err);
    };
    if (::fchmod(fd, permissions) != 0)
        return fail("fchmod", errno);
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("write", errno);
        done += size_t(n);
    }
    if (::fsync(fd) != 0)
        return fail("fsync", errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return systemError(path, "close", err);
    }
    if (replace == Replace::Never) {
        // A hard link never replaces an existing name, so two writers cannot take the same one.
        const int rc = ::link(temp.c_str(), path.c_str());
        const int err = errno;
        const bool noLinks = rc != 0 && (err == EPERM || err == EOPNOTSUPP);
        if (!noLinks) {
            ::unlink(temp.c_str());
            if (rc == 0)
                return {};
            if (err == EEXIST && exists != nullptr)
                *exists = true;
            return systemError(path, "link", err);
        }
        // A file system without hard links: look first, then rename as for Replace::Allowed.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            ::unlink(temp.c_str());
            if (exists != nullptr)
                *exists = true;
            return systemError(path, "link", EEXIST);
        }
        if (errno != ENOENT) {
            const int lstatError = errno;
            ::unlink(temp.c_str());
            return systemError(path, "lstat", lstatError);
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return systemError(path, "rename", err);
    }
    return {};
}

}  // namespace torvik
