#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/model/byte_reader.h"

namespace torvik {

// One record of the page table: the page's title (ANSI bytes) and its parameter indices in
// display order.
struct PageRecord {
    std::string title;
    std::vector<uint8_t> params;
};

// Where the profile-name table lies and its shape.
struct ProfileNameTable {
    uint16_t position = 0;
    uint8_t count = 0;  // N, name slots
    uint8_t width = 0;  // W, bytes per slot
};

// The ESC's stored values: P profiles of S bytes, the active profile, the page layout and the
// profile names. Owns a copy of the block; every read stays inside it.
class ParamBlock {
  public:
    static constexpr size_t kLastProfileIndex = 1;
    static constexpr size_t kProfileSize = 2;
    static constexpr size_t kActiveProfile = 11;
    static constexpr size_t kFirstProfile = 12;
    // Offsets of 0 or 0xFFFF mean that a table is absent.
    static constexpr uint16_t kNoTable = 0xFFFF;

    ParamBlock() = default;
    explicit ParamBlock(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit ParamBlock(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }
    [[nodiscard]] ByteReader reader() const { return ByteReader(bytes_); }

    // Header fields; a block too short for its 12-byte header has no profiles.
    [[nodiscard]] bool hasHeader() const { return bytes_.size() >= kFirstProfile; }
    [[nodiscard]] uint8_t lastProfileIndex() const { return headerByte(kLastProfileIndex); }
    [[nodiscard]] uint8_t profileSize() const { return headerByte(kProfileSize); }
    [[nodiscard]] uint8_t activeProfile() const { return headerByte(kActiveProfile); }
    // P = lastProfileIndex + 1 (1..256), 0 without a header.
    [[nodiscard]] unsigned profileCount() const;

    // Position of profile p's first byte; absent unless all S bytes lie inside the block.
    [[nodiscard]] std::optional<size_t> profilePosition(unsigned profile) const;

    // E: 14 + P * S in 16 bits, rounded up to even; the two table offsets lie there.
    [[nodiscard]] uint16_t tablesOffset() const;
    [[nodiscard]] std::optional<uint16_t> pageTableOffset() const;
    [[nodiscard]] std::optional<uint16_t> profileNamesOffset() const;

    // The page records; absent when the block has no page table or its head lies outside.
    // Records are cut at the block's end; a title outside the block is empty.
    [[nodiscard]] std::optional<std::vector<PageRecord>> pageTable() const;

    // Absent when the block has no profile-name table or its head lies outside.
    [[nodiscard]] std::optional<ProfileNameTable> profileNames() const;
    // Name in slot i (ends at the first NUL or the slot's end); empty when outside the block.
    [[nodiscard]] std::string_view profileName(const ProfileNameTable& table, unsigned i) const;

  private:
    [[nodiscard]] uint8_t headerByte(size_t pos) const {
        return hasHeader() ? bytes_[pos] : uint8_t{0};
    }
    [[nodiscard]] std::optional<uint16_t> tableOffset(size_t at) const;

    std::vector<uint8_t> bytes_;
};

// E for P profiles of S bytes: 14 + P * S in 16 bits, rounded up to the next even number.
[[nodiscard]] uint16_t ParamTablesOffset(unsigned profileCount, uint8_t profileSize);

// True when both blocks exist and differ in any byte (a length difference counts).
[[nodiscard]] bool HasPendingChanges(std::span<const uint8_t> lastRead,
                                     std::span<const uint8_t> workingCopy);

}  // namespace torvik
