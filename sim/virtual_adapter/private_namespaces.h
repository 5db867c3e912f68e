#pragma once

#include <set>
#include <string>

namespace torvik::sim {

// Why the private namespaces could not be made.
struct NamespaceFailure {
    std::string error;
    // The machine does not allow it (no privilege, no namespaces, a container's limits), as
    // opposed to a fault of ours.
    bool unavailable = false;
};

// Moves the calling process into a private mount namespace (propagation off, so nothing
// reaches the host's mounts) and a private network namespace with its loopback up. Must be called
// while the process has a single thread. `hostNet` receives a descriptor of the network namespace
// the process was in.
[[nodiscard]] bool enterPrivateNamespaces(int& hostNet, NamespaceFailure& failure);

// Moves the calling thread into the network namespace `fd` (from enterPrivateNamespaces).
[[nodiscard]] bool joinNetworkNamespace(int fd, std::string& error);

// Lays directories of our own into the private mount namespace. A directory that must change is
// covered with a tmpfs that shows everything the directory held (each entry bound back, symlinks
// copied), so the host's files are never touched and everything else stays reachable.
class MountGraft {
  public:
    // Makes `path` a directory of ours, covering or creating it and its parents as needed.
    [[nodiscard]] bool ownDir(const std::string& path, std::string& error);
    // Makes sure `path` exists: an empty file of ours when there is nothing at `path`.
    [[nodiscard]] bool ensureFile(const std::string& path, std::string& error);
    // Removes a file or tree of ours (unmounting what was bound onto it first).
    [[nodiscard]] bool remove(const std::string& path, std::string& error);

  private:
    [[nodiscard]] bool cover(const std::string& dir, std::string& error);
    std::set<std::string> own_;
};

// Binds the file `source` onto the file `target`.
[[nodiscard]] bool bindFile(const std::string& source, const std::string& target,
                            std::string& error);

}  // namespace torvik::sim
