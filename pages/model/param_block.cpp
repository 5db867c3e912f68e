/*
 * Finds the parts of a parameter block and reads its page table and profile-name table. Profiles
 * start at kFirstProfile; the two table offsets follow them at an even position computed by
 * ParamTablesOffset(), page table first, then profile names. The free functions compare a working
 * copy with the last read block and build the texts shown in the profile list.
 */
#include "pages/model/param_block.h"

#include <algorithm>
#include <cstdio>

#include "platform/ansi_text.h"
#include "platform/utf8_text.h"

namespace torvik {

namespace {

constexpr size_t kPageTableHead = 2;
constexpr size_t kPageRecordHead = 4;
constexpr size_t kProfileNamesHead = 2;
constexpr uint8_t kPageListEnd = 0xFF;

}  // namespace

uint16_t ParamTablesOffset(unsigned profileCount, uint8_t profileSize) {
    // With 3 profiles of 25 bytes the end is 89, rounded up to 90; with 4 profiles it is 114 and
    // stays 114.
    const auto e = static_cast<uint16_t>(14 + profileCount * profileSize);
    return static_cast<uint16_t>((e + 1) & 0xFFFE);
}

bool HasPendingChanges(std::span<const uint8_t> lastRead, std::span<const uint8_t> workingCopy) {
    // An empty side means nothing to compare; otherwise any byte or length difference counts as
    // pending.
    if (lastRead.empty() || workingCopy.empty())
        return false;
    return !std::equal(lastRead.begin(), lastRead.end(), workingCopy.begin(), workingCopy.end());
}

unsigned ParamBlock::profileCount() const {
    return hasHeader() ? unsigned{lastProfileIndex()} + 1 : 0;
}

std::optional<size_t> ParamBlock::profilePosition(unsigned profile) const {
    if (profile >= profileCount())
        return std::nullopt;
    const size_t pos = kFirstProfile + size_t{profile} * profileSize();
    // The whole profile, not just its first byte, must lie inside the block.
    if (pos + profileSize() > bytes_.size())
        return std::nullopt;
    return pos;
}

uint16_t ParamBlock::tablesOffset() const {
    return ParamTablesOffset(profileCount(), profileSize());
}

std::optional<uint16_t> ParamBlock::tableOffset(size_t at) const {
    if (!hasHeader())
        return std::nullopt;
    const auto offset = reader().be16(at);
    // Both 0 and kNoTable mean the block has no such table.
    if (!offset || *offset == 0 || *offset == kNoTable)
        return std::nullopt;
    return offset;
}

std::optional<uint16_t> ParamBlock::pageTableOffset() const {
    return tableOffset(tablesOffset());
}

std::optional<uint16_t> ParamBlock::profileNamesOffset() const {
    return tableOffset(size_t{tablesOffset()} + 2);
}

std::optional<std::vector<PageRecord>> ParamBlock::pageTable() const {
    const auto offset = pageTableOffset();
    // Only the first head byte, the page count, is read; records start after both.
    if (!offset || size_t{*offset} + kPageTableHead > bytes_.size())
        return std::nullopt;
    const ByteReader r = reader();
    const uint8_t pageCount = bytes_[*offset];
    // Exactly pageCount pages are returned; a record past the block's end yields an empty title
    // and no parameters.
    std::vector<PageRecord> pages(pageCount);
    size_t pos = size_t{*offset} + kPageTableHead;
    for (PageRecord& page : pages) {
        // Record layout: byte 0 is the record's total length, bytes 2 and 3 the title offset, and
        // from byte 4 parameter indices up to 0xFF or the record's end; length 7 leaves room for 3
        // indices.
        const uint8_t length = r.u8(pos).value_or(0);
        if (const auto title = r.be16(pos + 2))
            page.title = std::string(r.text(*title));
        const size_t end = std::min(pos + length, bytes_.size());
        for (size_t at = pos + kPageRecordHead; at < end && bytes_[at] != kPageListEnd; ++at) {
            page.params.push_back(bytes_[at]);
        }
        pos += length;
    }
    return pages;
}

std::optional<ProfileNameTable> ParamBlock::profileNames() const {
    const auto offset = profileNamesOffset();
    if (!offset || size_t{*offset} + kProfileNamesHead > bytes_.size())
        return std::nullopt;
    return ProfileNameTable{*offset, bytes_[*offset], bytes_[size_t{*offset} + 1]};
}

std::string_view ParamBlock::profileName(const ProfileNameTable& table, unsigned i) const {
    if (i >= table.count)
        return {};
    // Slot i starts at position + 2 + i * width; width 16 puts slot 2 at position + 34.
    const size_t pos = size_t{table.position} + kProfileNamesHead + size_t{i} * table.width;
    return reader().slotText(pos, table.width);
}

std::vector<std::u16string> profileListTexts(const ParamBlock& block) {
    std::vector<std::u16string> texts;
    const auto names = block.profileNames();
    for (unsigned i = 0; i < block.profileCount(); ++i) {
        char number[24];
        std::u16string text;
        // Numbers are 1-based with two digits, so index 0 becomes "#01_" plus its name; profiles
        // beyond the name table's count get the generic text.
        if (names && i < names->count) {
            std::snprintf(number, sizeof number, "#%02u_", i + 1);
            text = AsciiToUtf16(number) + AnsiToUtf16(block.profileName(*names, i));
        } else {
            std::snprintf(number, sizeof number, "Profile #%02u", i + 1);
            text = AsciiToUtf16(number);
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// Takes raw bytes for callers without a ParamBlock and turns each UTF-16 text into UTF-8.
std::vector<std::string> profileListNames(std::span<const uint8_t> block) {
    std::vector<std::string> names;
    for (const std::u16string& text : profileListTexts(ParamBlock(block)))
        names.push_back(utf16ToUtf8(text));
    return names;
}

}  // namespace torvik
