#pragma once

// Writing a file so that a reader sees either the old content or the whole new one.

#include <string>
#include <string_view>

namespace torvik {

enum class Replace { Allowed, Never };

// Writes `content` to a temporary file beside `path` (created with `permissions`), flushes it to
// disk and renames it to `path`. With Replace::Never an existing `path` is left alone and the
// result says so through `exists`. Empty on success, else one line naming the failing call.
[[nodiscard]] std::string writeFileAtomically(const std::string& path, std::string_view content,
                                              unsigned permissions, Replace replace,
                                              bool* exists = nullptr);

// "path: call: errno text".
[[nodiscard]] std::string systemError(const std::string& path, const char* call, int err);

}  // namespace torvik
