#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/model/byte_reader.h"

namespace torvik {

// How a parameter's byte maps to the slider and to the shown value (format byte bits 7-6).
enum class ValueKind : uint8_t {
    Direct = 0,    // the byte is the value, min..max in steps of step
    Indexed = 1,   // the byte is an index 0..max; the value is min + index * step
    Choice = 2,    // the byte is a choice number; its text is text-table entry min + choice
    Reserved = 3,  // no defined meaning: no slider range, no value text, never edited
};

// Attribute record of one parameter (5 bytes, the record of parameter k at 5k).
struct AttribRecord {
    uint8_t format = 0;  // bits 7-6 kind, 5-4 decimals, 3-0 step
    uint8_t unit = 0;    // bits 3-0 unit number
    uint8_t min = 0;
    uint8_t max = 0;

    [[nodiscard]] ValueKind kind() const { return static_cast<ValueKind>(format >> 6); }
    [[nodiscard]] uint8_t decimals() const { return (format >> 4) & 0x03; }
    [[nodiscard]] uint8_t step() const { return format & 0x0F; }
    [[nodiscard]] uint8_t unitNumber() const { return unit & 0x0F; }
};

// Holds while parameter `paramIndex` of the active profile equals `value`.
struct Condition {
    uint8_t paramIndex = 0;
    uint8_t value = 0;
};

// One row of the settings pages. Texts are the block's ANSI bytes, copied out of the table so
// that an item never refers into a buffer that has been replaced.
struct ParamItem {
    uint8_t paramIndex = 0;
    ValueKind kind = ValueKind::Direct;
    uint8_t step = 0;
    uint8_t decimals = 0;
    std::string name;
    std::string unit;
    // Choice items: text-table position of choice 0 (the record's min); none for other kinds.
    std::optional<uint16_t> choices;
    uint8_t min = 0;
    uint8_t max = 0;
};

// Positions of the table's sections (offsets from the start of the table).
struct AttribSections {
    uint16_t itemList = 0;
    uint16_t textTable = 0;
    uint16_t byteMap = 0;  // not interpreted
    uint16_t records = 0;
    uint16_t conditions = 0;
};

// The ESC's description of its settings. Owns a copy of the block; every read stays inside it.
class AttribTable {
  public:
    static constexpr size_t kHeaderSize = 11;
    static constexpr size_t kHideListOffsets = 11;
    static constexpr size_t kRecordSize = 5;
    static constexpr size_t kEntrySize = 4;
    // Item counts are single bytes.
    static constexpr size_t kMaxItems = 255;

    AttribTable() = default;
    explicit AttribTable(std::vector<uint8_t> bytes);
    explicit AttribTable(std::span<const uint8_t> bytes)
        : AttribTable(std::vector<uint8_t>(bytes.begin(), bytes.end())) {}

    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }
    [[nodiscard]] ByteReader reader() const { return ByteReader(bytes_); }

    // Absent when the block is too short to hold the header.
    [[nodiscard]] std::optional<AttribSections> sections() const;

    // NUL-ended text at a position in the table; empty when it would lie outside.
    [[nodiscard]] std::string_view textAt(size_t pos) const { return reader().text(pos); }
    // Text of text-table entry `index`; empty when the entry or its text lies outside.
    [[nodiscard]] std::string_view textTableEntry(size_t index) const;
    // Record of parameter k; absent when it lies outside the table.
    [[nodiscard]] std::optional<AttribRecord> record(uint8_t paramIndex) const;

    // M, the first byte of the condition list (0 when it lies outside).
    [[nodiscard]] uint8_t conditionCount() const;
    [[nodiscard]] std::optional<Condition> condition(size_t i) const;
    // Parameter indices of hide list i, cut at the table's end; empty when it lies outside.
    [[nodiscard]] std::vector<uint8_t> hideList(size_t i) const;
    // The hide lists of all M conditions, in condition order.
    [[nodiscard]] std::vector<std::vector<uint8_t>> hideLists() const;

    // The rows: the top-level group's entries in order, nested groups expanded in place.
    // At most kMaxItems rows; a nested reference to a group that is being expanded yields no
    // rows, and the walk visits a bounded number of entries whatever the table says.
    [[nodiscard]] std::vector<ParamItem> BuildItems() const;

    // Position of nested group g (0 is the top-level group); groups lie back to back, each
    // 1 + 4n bytes long. Absent when a group on the way lies outside the table.
    [[nodiscard]] std::optional<size_t> groupPosition(uint8_t group) const;

  private:
    [[nodiscard]] ParamItem makeItem(std::string_view name, uint8_t paramIndex) const;

    std::vector<uint8_t> bytes_;
};

}  // namespace torvik
