/*
 * Reads the ESC's settings description out of one owned byte block, with each lookup bounded by
 * ByteReader. Header bytes 1 to 10 hold five big-endian section offsets, and the hide-list offsets
 * follow at byte 11, one per condition. BuildItems() walks the item groups depth-first on an
 * explicit stack. Plain entries become ParamItems through makeItem(), which adds the parameter's
 * attribute record and unit text. Nested references are expanded in place, guarded against cycles
 * and capped in rows and visits.
 */
#include "pages/model/attrib_table.h"

#include <bitset>

namespace torvik {

namespace {

// The selector's low 7 bits are then a group number, so at most 128 groups exist, matching the
// bitset size below.
constexpr uint8_t kNestedBit = 0x80;
constexpr size_t kGroupNumbers = 128;
// Bound on the entries one build visits: nested groups that refer to each other many times
// could otherwise make the walk exponential even though the rows are capped.
constexpr size_t kMaxEntryVisits = size_t{1} << 16;

}  // namespace

AttribTable::AttribTable(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

std::optional<AttribSections> AttribTable::sections() const {
    if (bytes_.size() < kHeaderSize)
        return std::nullopt;
    // The size check above guarantees bytes 1 to 10, so each be16 here has a value to dereference.
    const ByteReader r = reader();
    AttribSections s;
    s.itemList = *r.be16(1);
    s.textTable = *r.be16(3);
    s.byteMap = *r.be16(5);
    s.records = *r.be16(7);
    s.conditions = *r.be16(9);
    return s;
}

std::string_view AttribTable::textTableEntry(size_t index) const {
    const auto s = sections();
    if (!s)
        return {};
    // Entry i is a 2-byte offset at textTable + 2i; index 3 reads the offset at textTable + 6 and
    // 7.
    const auto offset = reader().be16(size_t{s->textTable} + 2 * index);
    if (!offset)
        return {};
    return textAt(*offset);
}

std::optional<AttribRecord> AttribTable::record(uint8_t paramIndex) const {
    const auto s = sections();
    if (!s)
        return std::nullopt;
    const size_t pos = size_t{s->records} + kRecordSize * paramIndex;
    // The second test requires all five bytes: with records 100 and parameter 2, pos is 110 and
    // the block needs at least 115 bytes; byte pos itself is not read.
    if (pos >= bytes_.size() || bytes_.size() - pos < kRecordSize)
        return std::nullopt;
    return AttribRecord{bytes_[pos + 1], bytes_[pos + 2], bytes_[pos + 3], bytes_[pos + 4]};
}

uint8_t AttribTable::conditionCount() const {
    const auto s = sections();
    if (!s)
        return 0;
    return reader().u8(s->conditions).value_or(0);
}

std::optional<Condition> AttribTable::condition(size_t i) const {
    // conditionCount() is 0 when the header is missing, so passing this test means sections()
    // below has a value.
    if (i >= conditionCount())
        return std::nullopt;
    // The count byte comes first, then one (parameter, value) pair per condition.
    const size_t pos = size_t{sections()->conditions} + 1 + 2 * i;
    const auto param = reader().u8(pos);
    const auto value = reader().u8(pos + 1);
    if (!param || !value)
        return std::nullopt;
    return Condition{*param, *value};
}

std::vector<uint8_t> AttribTable::hideList(size_t i) const {
    if (i >= conditionCount())
        return {};
    // The hide-list offsets sit in a fixed array right after the header, offset i at 11 + 2i, not
    // inside the conditions section.
    const auto offset = reader().be16(kHideListOffsets + 2 * i);
    if (!offset)
        return {};
    const auto count = reader().u8(*offset);
    if (!count)
        return {};
    const size_t first = size_t{*offset} + 1;
    // min() keeps the subtraction from wrapping when the list starts past the end; with size 50,
    // first 48 and count 5, only 2 indices are returned.
    const size_t available = bytes_.size() - std::min(bytes_.size(), first);
    const size_t n = std::min<size_t>(*count, available);
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(first),
            bytes_.begin() + static_cast<std::ptrdiff_t>(first + n)};
}

std::vector<std::vector<uint8_t>> AttribTable::hideLists() const {
    std::vector<std::vector<uint8_t>> lists;
    const uint8_t m = conditionCount();
    lists.reserve(m);
    for (size_t i = 0; i < m; ++i)
        lists.push_back(hideList(i));
    return lists;
}

std::optional<size_t> AttribTable::groupPosition(uint8_t group) const {
    const auto s = sections();
    if (!s)
        return std::nullopt;
    size_t pos = s->itemList;
    // Groups lie back to back, so reaching group g means skipping the g groups before it; a group
    // 0 with count 3 puts group 1 at itemList + 13.
    for (uint8_t g = 0; g < group; ++g) {
        const auto n = reader().u8(pos);
        if (!n)
            return std::nullopt;
        pos += 1 + kEntrySize * *n;
    }
    // Intermediate count bytes are checked by u8(); this check covers the count byte of the group
    // itself.
    if (pos >= bytes_.size())
        return std::nullopt;
    return pos;
}

ParamItem AttribTable::makeItem(std::string_view name, uint8_t paramIndex) const {
    ParamItem item;
    item.paramIndex = paramIndex;
    item.name = std::string(name);
    const auto rec = record(paramIndex);
    if (!rec) {
        // Without its record the row has nothing to map its byte with.
        item.kind = ValueKind::Reserved;
        return item;
    }
    item.kind = rec->kind();
    item.decimals = rec->decimals();
    item.step = rec->step();
    item.unit = std::string(textTableEntry(rec->unitNumber()));
    item.min = rec->min;
    item.max = rec->max;
    // For Choice items the text of choice c is text-table entry min + c.
    if (item.kind == ValueKind::Choice)
        item.choices = rec->min;
    return item;
}

std::vector<ParamItem> AttribTable::BuildItems() const {
    std::vector<ParamItem> items;
    const auto top = groupPosition(0);
    if (!top)
        return items;

    struct Frame {
        uint8_t group;
        size_t pos;    // position of the group's count byte
        size_t count;  // entries that lie wholly inside the table
        size_t next;   // next entry to visit
    };
    // Callers pass a pos inside the block, so bytes_[pos] is in range and the subtraction cannot
    // wrap; the count is clipped to entries that fit wholly, for example 5 claimed entries with 10
    // bytes left give 2. This clipping is what keeps the reads at entry through entry + 3 inside
    // the block.
    auto open = [this](uint8_t group, size_t pos) {
        const size_t n = bytes_[pos];
        const size_t fit = (bytes_.size() - pos - 1) / kEntrySize;
        return Frame{group, pos, std::min(n, fit), 0};
    };

    // Marks the groups on the current stack path: set on push, cleared on pop, so a group may
    // still expand again under a different parent.
    std::bitset<kGroupNumbers> expanding;
    std::vector<Frame> stack{open(0, *top)};
    expanding.set(0);
    size_t visits = 0;
    const ByteReader r = reader();

    while (!stack.empty() && items.size() < kMaxItems && visits < kMaxEntryVisits) {
        // The reference is not used after push_back(), which may reallocate the stack.
        Frame& f = stack.back();
        if (f.next == f.count) {
            expanding.reset(f.group);
            stack.pop_back();
            continue;
        }
        const size_t entry = f.pos + 1 + kEntrySize * f.next++;
        ++visits;
        // Entry layout is name offset in bytes 0 and 1 and selector in byte 3; byte 2 is not read.
        const uint16_t nameOffset = *r.be16(entry);
        const uint8_t selector = bytes_[entry + 3];
        if ((selector & kNestedBit) == 0) {
            items.push_back(makeItem(textAt(nameOffset), selector));
            continue;
        }
        const uint8_t group = selector & 0x7F;
        // Group 0 is marked from the start, so a reference back to the top-level group yields
        // nothing.
        if (expanding.test(group))
            continue;  // leads back into itself: no rows
        const auto pos = groupPosition(group);
        if (!pos)
            continue;
        stack.push_back(open(group, *pos));
        expanding.set(group);
    }
    return items;
}

}  // namespace torvik
