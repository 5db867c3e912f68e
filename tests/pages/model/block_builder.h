/*
 * Builds AttribTable and ParamBlock byte images from plain spec structs, so a test can state the
 * contents it wants instead of writing raw bytes. Bytes appends single bytes, big-endian 16-bit
 * values and NUL-terminated text, and its here() offset is the value that later sections store as
 * a pointer. Each Make function first writes header slots as zeros, then appends its sections in a
 * fixed order, and patches each slot with patchBe16 once that section's start is known. Both pad
 * the result with 0xFF up to the spec's padTo.
 */
#pragma once

// Builds small AttribTable and ParamBlock fixtures byte by byte.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvik::test {

class Bytes {
  public:
    // The offset of the next write, used as the stored pointer to whatever follows.
    [[nodiscard]] size_t here() const { return b_.size(); }
    Bytes& u8(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    // Writes the high byte first, so 0x1234 becomes 0x12, 0x34.
    Bytes& be16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v & 0xFF)); }
    // Writes the characters and a terminating 0, so "ab" takes 3 bytes.
    Bytes& text(const std::string& s) {
        for (char c : s)
            u8(uint8_t(c));
        return u8(0);
    }
    Bytes& fill(size_t n, uint8_t v) {
        b_.insert(b_.end(), n, v);
        return *this;
    }
    // Overwrites two bytes already written; at() throws std::out_of_range if they are not there
    // yet.
    void patchBe16(size_t at, uint16_t v) {
        b_.at(at) = uint8_t(v >> 8);
        b_.at(at + 1) = uint8_t(v & 0xFF);
    }
    // Fills with 0xFF up to `size` bytes, as the ESC's blocks are.
    Bytes& padTo(size_t size) {
        // Never shrinks: a buffer already longer than `size` is kept as it is.
        if (b_.size() < size)
            fill(size - b_.size(), 0xFF);
        return *this;
    }
    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return b_; }

  private:
    std::vector<uint8_t> b_;
};

// kind takes bits 7–6, decimals bits 5–4 and step bits 3–0, with no masking, so only kind and
// decimals up to 3 and step up to 15 stay in their fields. For example, Format(1, 2, 5) is 0x40 |
// 0x20 | 0x05 = 0x65.
inline uint8_t Format(uint8_t kind, uint8_t decimals, uint8_t step) {
    return uint8_t(kind << 6 | decimals << 4 | step);
}

struct Entry {
    std::string name;
    uint8_t selector;  // parameter index, or 0x80 | nested group number
};

struct Record {
    uint8_t format = 0;
    uint8_t unit = 0;
    uint8_t min = 0;
    uint8_t max = 0;
};

struct CondSpec {
    uint8_t param;
    uint8_t value;
    size_t hideList;  // index into AttribSpec::hideLists; conditions may share one
};

struct AttribSpec {
    std::vector<Entry> items;                      // the top-level group
    std::vector<std::vector<Entry>> nestedGroups;  // groups 1, 2, ... back to back after it
    std::vector<std::string> texts;                // the text table
    std::vector<Record> records;                   // record k describes parameter k
    std::vector<CondSpec> conditions;
    std::vector<std::vector<uint8_t>> hideLists;
    size_t padTo = 0;
};

inline std::vector<uint8_t> MakeAttribTable(const AttribSpec& s) {
    Bytes b;
    // Byte 0 is 9, and the ten zero bytes are five offset slots at 1, 3, 5, 7 and 9. Each
    // condition adds a slot at 11 + 2i, so with two conditions the names start at offset 15.
    b.u8(9).fill(10, 0);
    for (size_t i = 0; i < s.conditions.size(); ++i)
        b.be16(0);

    // Names first, so that the groups can point at them.
    std::vector<std::vector<uint16_t>> nameAt;
    auto names = [&](const std::vector<Entry>& group) {
        std::vector<uint16_t> at;
        for (const Entry& e : group) {
            // Offsets are stored as 16 bits, so only tables under 65536 bytes point correctly.
            at.push_back(uint16_t(b.here()));
            b.text(e.name);
        }
        nameAt.push_back(at);
    };
    names(s.items);
    for (const auto& g : s.nestedGroups)
        names(g);

    // Slot 1 points at the groups, which follow the names. Each group is a count byte followed by
    // four bytes per entry: name offset, 0xFF and selector.
    b.patchBe16(1, uint16_t(b.here()));
    auto group = [&](const std::vector<Entry>& g, const std::vector<uint16_t>& at) {
        b.u8(uint8_t(g.size()));
        for (size_t i = 0; i < g.size(); ++i)
            b.be16(at[i]).u8(0xFF).u8(g[i].selector);
    };
    // nameAt[0] holds the top-level names and nameAt[i + 1] holds those of nested group i, in the
    // order names() recorded them.
    group(s.items, nameAt[0]);
    for (size_t i = 0; i < s.nestedGroups.size(); ++i)
        group(s.nestedGroups[i], nameAt[i + 1]);

    std::vector<uint16_t> textAt;
    for (const auto& t : s.texts) {
        textAt.push_back(uint16_t(b.here()));
        b.text(t);
    }
    // Slot 3 points at the table of text offsets, not at the texts, which come before it.
    b.patchBe16(3, uint16_t(b.here()));
    for (uint16_t at : textAt)
        b.be16(at);

    b.patchBe16(5, uint16_t(b.here()));  // the byte map: not interpreted
    b.fill(4, 0);

    // Slot 7 points at the records, five bytes each with a leading 0.
    b.patchBe16(7, uint16_t(b.here()));
    for (const Record& r : s.records)
        b.u8(0).u8(r.format).u8(r.unit).u8(r.min).u8(r.max);

    std::vector<uint16_t> listAt;
    for (const auto& list : s.hideLists) {
        listAt.push_back(uint16_t(b.here()));
        b.u8(uint8_t(list.size()));
        for (uint8_t p : list)
            b.u8(p);
    }
    // Slot 9 points at the conditions: a count, then one parameter and value pair per condition.
    // Each condition's header slot receives its hide list's offset, and listAt.at throws if
    // hideList is out of range.
    b.patchBe16(9, uint16_t(b.here()));
    b.u8(uint8_t(s.conditions.size()));
    for (size_t i = 0; i < s.conditions.size(); ++i) {
        b.u8(s.conditions[i].param).u8(s.conditions[i].value);
        b.patchBe16(11 + 2 * i, listAt.at(s.conditions[i].hideList));
    }
    b.padTo(s.padTo);
    return b.bytes();
}

struct PageSpec {
    std::string title;
    std::vector<uint8_t> params;
};

struct ParamSpec {
    uint8_t profileSize = 0;
    std::vector<std::vector<uint8_t>> profiles;  // each profileSize bytes
    uint8_t activeProfile = 0;
    std::optional<std::vector<PageSpec>> pages;
    std::optional<std::vector<std::string>> names;
    uint8_t nameWidth = 21;
    size_t padTo = 0;
};

inline std::vector<uint8_t> MakeParamBlock(const ParamSpec& s) {
    Bytes b;
    // The header is 0x01, the profile count less one, the profile size, eight zero bytes and the
    // active profile, 12 bytes in all.
    b.u8(0x01).u8(uint8_t(s.profiles.size() - 1)).u8(s.profileSize);
    b.fill(8, 0x00).u8(s.activeProfile);
    for (const auto& p : s.profiles) {
        // Each profile takes exactly profileSize bytes: shorter profiles are zero-filled and
        // longer ones are cut.
        for (size_t k = 0; k < s.profileSize; ++k)
            b.u8(k < p.size() ? p[k] : 0);
    }
    b.be16(0);
    // Two zero bytes are followed by a pad to an even offset, so the two slots at e are 16-bit
    // aligned.
    if (b.here() % 2 != 0)
        b.u8(0);
    // e holds the page table offset and e + 2 the name table offset; each slot becomes 0xFFFF when
    // its section is absent.
    const size_t e = b.here();
    b.be16(0).be16(0);
    if (s.names) {
        b.patchBe16(e + 2, uint16_t(b.here()));
        b.u8(uint8_t(s.names->size())).u8(s.nameWidth);
        for (const auto& n : *s.names) {
            const size_t slot = b.here();
            // Names are cut to nameWidth bytes and zero-filled, so every slot is exactly nameWidth
            // wide.
            for (size_t i = 0; i < n.size() && i < s.nameWidth; ++i) {
                b.u8(uint8_t(n[i]));
            }
            b.fill(slot + s.nameWidth - b.here(), 0);
        }
    }
    if (s.pages) {
        std::vector<uint16_t> titleAt;
        for (const auto& p : *s.pages) {
            titleAt.push_back(uint16_t(b.here()));
            b.text(p.title);
        }
        // The page table starts at an even offset after the titles.
        if (b.here() % 2 != 0)
            b.u8(0);
        b.patchBe16(e, uint16_t(b.here()));
        b.u8(uint8_t(s.pages->size())).u8(0xFF);
        for (size_t i = 0; i < s.pages->size(); ++i) {
            const auto& params = (*s.pages)[i].params;
            // Each page record is `length` bytes: the length, 0xFF, the title offset, the params
            // and a 0xFF end, padded to an even size. For example, two params give 7 bytes,
            // rounded up to 8.
            size_t length = 4 + params.size() + 1;
            length += length % 2;
            b.u8(uint8_t(length)).u8(0xFF).be16(titleAt[i]);
            for (uint8_t p : params)
                b.u8(p);
            b.u8(0xFF);
            if ((4 + params.size() + 1) % 2 != 0)
                b.u8(0);
        }
    } else {
        b.patchBe16(e, 0xFFFF);
    }
    if (!s.names)
        b.patchBe16(e + 2, 0xFFFF);
    b.padTo(s.padTo);
    return b.bytes();
}

}  // namespace torvik::test
