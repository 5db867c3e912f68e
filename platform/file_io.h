#pragma once

// Files from outside read within a size cap without blocking, and files written so that a reader
// sees either the old content or the whole new one.

#include <cstddef>
#include <string>
#include <string_view>

namespace torvik {

enum class Replace { Allowed, Never };

// Writes `content` to a temporary file beside `path` (created with `permissions`), flushes it to
// disk, renames it to `path` and flushes the folder. A symbolic link or anything but a regular
// file at `path` is refused and left alone. With Replace::Never an existing `path` is left alone
// and the result says so through `exists`. Empty on success, else one line naming the failing
// call.
[[nodiscard]] std::string writeFileAtomically(const std::string& path, std::string_view content,
                                              unsigned permissions, Replace replace,
                                              bool* exists = nullptr);

// The same for a file the user names: an existing file keeps its mode (and its owner and group
// where allowed), a new one gets the mode open(2) gives it (0666 less the umask).
[[nodiscard]] std::string writeFileAtomically(const std::string& path, std::string_view content);

// The name of the file a temporary of writeFileAtomically stands for ("a.txt" for
// "a.txt.tmp-Ab3xZ9"); empty when `name` is not named like one.
[[nodiscard]] std::string_view atomicWriteTarget(std::string_view name);

// Reads a whole regular file of at most `maxBytes` into `bytes`. Anything else (a FIFO, a device,
// a folder) and a larger file are refused before a byte is read, and the open never blocks; a
// file refused for its size sets `tooLarge`. Empty on success, else one line that names the file
// and why.
[[nodiscard]] std::string readRegularFile(const std::string& path, size_t maxBytes,
                                          std::string& bytes, bool* tooLarge = nullptr);

// Empty when `folder` is one to keep the program's own files in: a folder (a symbolic link to one
// counts) of this user that no one else may write to. Else why not, in one line; `missing` is set
// when the reason is that nothing has the name.
[[nodiscard]] std::string checkPrivateFolder(const std::string& folder, bool* missing = nullptr);

// Creates `folder` and its missing parents, each 0700; folders that exist stay as they are. An
// empty result when `folder` then passes checkPrivateFolder, else why not.
[[nodiscard]] std::string makePrivateFolder(const std::string& folder);

// "path: call: errno text".
[[nodiscard]] std::string systemError(const std::string& path, const char* call, int err);

}  // namespace torvik
