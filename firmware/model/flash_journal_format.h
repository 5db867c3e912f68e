#pragma once

// What the flash journal's two files share: its reading and writing of the journal's text
// (flash_journal_format.cpp) and the journal in its folder (flash_journal.cpp).

#include <string_view>

namespace torvik::flash_journal {

// A firmware image has at most this many blocks.
inline constexpr unsigned kMaxBlocks = 255;

// 64 lower-case hex digits: a SHA-256 digest as the journal writes it.
[[nodiscard]] bool isHexDigest(std::string_view text);

}  // namespace torvik::flash_journal
