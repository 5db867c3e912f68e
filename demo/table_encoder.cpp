/*
 * Turns readable descriptions of an attribute table and a parameter block into fixed-size device
 * blocks. Each encoder first checks the description and returns an Encoded that carries only an
 * error message at the first problem found. It then writes through BlockWriter: sections are
 * appended in order, their big-endian 16-bit offsets are patched into slots reserved earlier, and
 * every text reference is collected and laid out at the end by placeTexts before finish pads the
 * block. All texts pass through toDeviceText, which keeps ASCII and turns the degree sign into the
 * device's single byte.
 */
#include "demo/table_encoder.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace torvik::demo {

namespace {

// In an attribute record's packed byte the kind sits from bit 6 up, the decimals (0 to 3) in bits
// 4 and 5, and the step (0 to 15) in the low nibble: kind 1, 2 decimals and step 5 give 64 + 32 +
// 5 = 0x65.
constexpr uint8_t kKindShift = 6;
constexpr uint8_t kDecimalsShift = 4;
constexpr uint8_t kMaxDecimals = 3;
constexpr uint8_t kMaxNibble = 15;
// The length byte, an unused byte and the 2-byte title offset that start every page record.
constexpr size_t kPageRecordHead = 4;
// Keeps the profile count minus one within header byte 1.
constexpr size_t kMaxProfiles = 256;

// The output buffer with big-endian offsets that are filled in once their targets are placed.
class BlockWriter {
  public:
    [[nodiscard]] size_t size() const { return out_.size(); }
    void u8(uint8_t b) { out_.push_back(b); }
    // High byte first, matching patch16.
    void u16(uint16_t v) {
        out_.push_back(static_cast<uint8_t>(v >> 8));
        out_.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    void bytes(const std::vector<uint8_t>& v) { out_.insert(out_.end(), v.begin(), v.end()); }
    // Only grows the buffer; a position at or below the current size leaves it as it is.
    void padTo(size_t pos, uint8_t fill) {
        if (out_.size() < pos)
            out_.resize(pos, fill);
    }
    // The slot must already exist. Offsets stay within 16 bits whenever finish succeeds, because a
    // text or section starts below the final size, which finish limits to 0x10000.
    void patch16(size_t at, size_t value) {
        out_[at] = static_cast<uint8_t>(value >> 8);
        out_[at + 1] = static_cast<uint8_t>(value & 0xFF);
    }
    // A 16-bit slot that will hold the offset of `text`.
    void textRef(const std::string& text) {
        // Records where the slot starts before writing its placeholder, so placeTexts knows which
        // two bytes to patch.
        refs_.emplace_back(out_.size(), text);
        u16(0);
    }
    // Appends every referenced text once (equal texts share one copy) and fills in the slots.
    // Texts are already in device form.
    void placeTexts() {
        // Keyed by device text, so equal texts share one copy and one offset: three references to
        // "Off" all get the offset of a single "Off" followed by a 0. An empty text takes just its
        // terminating 0 byte.
        std::map<std::string, size_t> placed;
        for (const auto& [slot, text] : refs_) {
            auto it = placed.find(text);
            if (it == placed.end()) {
                it = placed.emplace(text, out_.size()).first;
                out_.insert(out_.end(), text.begin(), text.end());
                out_.push_back(0);
            }
            patch16(slot, it->second);
        }
        refs_.clear();
    }
    // Pads to blockSize with 0xFF; fails when the content (or an offset) does not fit.
    [[nodiscard]] Encoded finish(size_t blockSize) {
        Encoded result;
        // Content of 2100 bytes for a 2048-byte block fails here, and the error result carries no
        // bytes.
        if (out_.size() > blockSize || blockSize > 0x10000) {
            result.error = "content of " + std::to_string(out_.size()) +
                           " bytes does not fit a block of " + std::to_string(blockSize);
            return result;
        }
        out_.resize(blockSize, kFillByte);
        result.bytes = std::move(out_);
        return result;
    }

  private:
    std::vector<uint8_t> out_;
    // Slot positions paired with their texts, waiting for placeTexts; placeTexts clears them once
    // filled.
    std::vector<std::pair<size_t, std::string>> refs_;
};

Encoded failure(std::string why) {
    Encoded e;
    e.error = std::move(why);
    return e;
}

std::string rowLabel(const RowDesc& row) {
    return "row \"" + row.name + "\"";
}

// Converts every text of the description, or names the first one that cannot be stored.
bool convertAll(const std::vector<std::string>& in, std::vector<std::string>& out,
                std::string& bad) {
    // On failure `out` keeps the texts converted before the bad one, and `bad` names the text that
    // failed.
    out.clear();
    for (const auto& t : in) {
        std::string d;
        if (!toDeviceText(t, d)) {
            bad = t;
            return false;
        }
        out.push_back(std::move(d));
    }
    return true;
}

// Returns an empty string for a valid row, or a message naming the row for the first rule it
// breaks. `texts` is the text table already in device form, which a choice row's texts are
// compared against.
std::string checkRow(const RowDesc& row, const std::vector<std::string>& texts) {
    if (row.param >= kMaxParams)
        return rowLabel(row) + ": parameter index above 127";
    // The kind is compared by its raw value, so any value above Choice counts as unknown.
    if (static_cast<uint8_t>(row.kind) > static_cast<uint8_t>(RowKind::Choice))
        return rowLabel(row) + ": unknown kind";
    if (row.decimals > kMaxDecimals)
        return rowLabel(row) + ": more than 3 decimals";
    if (row.step > kMaxNibble)
        return rowLabel(row) + ": step above 15";
    // The unit is both a nibble and an index into the text table, so it must satisfy both limits.
    if (row.unit > kMaxNibble || row.unit >= texts.size())
        return rowLabel(row) + ": unit outside the text table";
    if (row.kind == RowKind::Direct && row.step == 0)
        return rowLabel(row) + ": a direct value needs a step";
    if (row.kind != RowKind::Choice) {
        if (!row.choices.empty())
            return rowLabel(row) + ": choices on a row without choices";
        return {};
    }
    // A choice row's texts lie at positions min to min + max. For min 20 and three choices, max
    // must be 2, the table needs more than 22 entries, and positions 20, 21 and 22 must hold the
    // three choices in device form.
    if (row.choices.empty() || size_t{row.max} + 1 != row.choices.size())
        return rowLabel(row) + ": max is not the number of choices minus one";
    if (size_t{row.min} + row.max >= texts.size())
        return rowLabel(row) + ": choices run past the text table";
    for (size_t c = 0; c < row.choices.size(); ++c) {
        std::string want;
        if (!toDeviceText(row.choices[c], want))
            return rowLabel(row) + ": unstorable choice";
        if (texts[row.min + c] != want)
            return rowLabel(row) + ": text-table position " + std::to_string(row.min + c) +
                   " does not hold choice \"" + row.choices[c] + "\"";
    }
    return {};
}

}  // namespace

// Reads hex pairs separated by spaces. Any number of spaces is skipped, and each pair must be
// followed by a space or the end. "0A ff" gives {0x0A, 0xFF}; "0AFF", "0G" or a lone trailing
// digit give an empty vector, as does empty input.
std::vector<uint8_t> hexBytes(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        // A single digit left at the end.
        if (i + 1 >= hex.size())
            return {};
        const int hi = nibble(hex[i]);
        const int lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0 || (i + 2 < hex.size() && hex[i + 2] != ' '))
            return {};
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        i += 2;
    }
    return out;
}

// A NUL byte is refused because stored texts end at their first 0 byte, and any other non-ASCII
// byte is refused too. "90°C" becomes four device bytes.
bool toDeviceText(const std::string& utf8, std::string& out) {
    // U+00B0 in UTF-8, and the byte the ESC's texts use for it.
    constexpr unsigned char kDegreeLead = 0xC2;
    constexpr unsigned char kDegreeTrail = 0xB0;
    constexpr char kDeviceDegree = static_cast<char>(0xDF);
    out.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == 0)
            return false;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c == kDegreeLead && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) == kDegreeTrail) {
            out.push_back(kDeviceDegree);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// Checks every part of the description before writing. Row and condition counts are each written
// as one byte, so each is limited to 255.
Encoded encodeAttribTable(const AttribTableDesc& desc, size_t blockSize) {
    std::vector<std::string> texts;
    std::string bad;
    if (!convertAll(desc.texts, texts, bad))
        return failure("unstorable text \"" + bad + "\"");
    if (desc.rows.size() > 0xFF)
        return failure("more than 255 rows");
    if (desc.conditions.size() > 0xFF)
        return failure("more than 255 conditions");

    // One attribute record per parameter up to the highest one that has a row.
    std::set<uint8_t> params;
    // Becomes the highest parameter with a row plus one: rows for parameters 2 and 5 give six
    // records, and parameters 0, 1, 3 and 4 get filler records.
    size_t recordCount = 0;
    for (const auto& row : desc.rows) {
        if (auto why = checkRow(row, texts); !why.empty())
            return failure(why);
        if (!params.insert(row.param).second)
            return failure(rowLabel(row) + ": a second row for parameter " +
                           std::to_string(row.param));
        recordCount = std::max(recordCount, size_t{row.param} + 1);
    }
    std::vector<std::string> names;
    for (const auto& row : desc.rows) {
        std::string name;
        if (!toDeviceText(row.name, name))
            return failure(rowLabel(row) + ": unstorable name");
        names.push_back(std::move(name));
    }
    for (const auto& cond : desc.conditions) {
        if (cond.param >= kMaxParams || cond.hides.size() > 0xFF)
            return failure("bad condition");
        for (uint8_t p : cond.hides)
            if (p >= kMaxParams)
                return failure("hide list names a parameter above 127");
    }

    const size_t m = desc.conditions.size();
    BlockWriter w;
    w.u8(desc.firstByte);
    // The five slots follow the first byte, at +0 items, +2 texts, +4 byte map, +6 records and +8
    // conditions. The sections themselves are written in a different order, so each patch names
    // its slot.
    const size_t sectionSlots = w.size();
    for (int i = 0; i < 5; ++i)
        w.u16(0);  // items, texts, byte map, records, conditions
    // One slot per condition for its hide list's offset; condition i's slot is at hideSlots + 2 *
    // i.
    const size_t hideSlots = w.size();
    for (size_t i = 0; i < m; ++i)
        w.u16(0);

    // Item list: one group, no nested entries.
    w.patch16(sectionSlots, w.size());
    w.u8(static_cast<uint8_t>(desc.rows.size()));
    for (size_t i = 0; i < desc.rows.size(); ++i) {
        // Each item takes four bytes: the name's offset, an unused byte and the parameter number.
        w.textRef(names[i]);
        w.u8(kUnusedByte);
        w.u8(desc.rows[i].param);
    }

    // Conditions, then their hide lists; conditions with equal lists share one.
    w.patch16(sectionSlots + 8, w.size());
    w.u8(static_cast<uint8_t>(m));
    for (const auto& cond : desc.conditions) {
        w.u8(cond.param);
        w.u8(cond.value);
    }
    // Keyed by the list's contents: two conditions that both hide {3, 4} point at one copy. An
    // empty list is written as a lone count byte of 0.
    std::map<std::vector<uint8_t>, size_t> hideLists;
    for (size_t i = 0; i < m; ++i) {
        const auto& hides = desc.conditions[i].hides;
        auto it = hideLists.find(hides);
        if (it == hideLists.end()) {
            it = hideLists.emplace(hides, w.size()).first;
            w.u8(static_cast<uint8_t>(hides.size()));
            w.bytes(hides);
        }
        w.patch16(hideSlots + 2 * i, it->second);
    }

    // Attribute records. A parameter without a row gets a plain record with a nonzero step.
    std::vector<const RowDesc*> byParam(recordCount, nullptr);
    std::vector<uint8_t> rowOfParam(recordCount, kUnusedByte);
    for (size_t i = 0; i < desc.rows.size(); ++i) {
        byParam[desc.rows[i].param] = &desc.rows[i];
        rowOfParam[desc.rows[i].param] = static_cast<uint8_t>(i);
    }
    w.patch16(sectionSlots + 6, w.size());
    // Records are five bytes each and ordered by parameter number, so parameter n's record begins
    // 5 * n bytes after the records offset. A filler record has raw kind 0, no decimals, step 1,
    // no unit and the range 0 to 0xFF.
    for (const RowDesc* row : byParam) {
        w.u8(0);
        if (row) {
            w.u8(static_cast<uint8_t>((static_cast<uint8_t>(row->kind) << kKindShift) |
                                      (row->decimals << kDecimalsShift) | row->step));
            w.u8(row->unit);
            w.u8(row->min);
            w.u8(row->max);
        } else {
            w.u8(1);
            w.u8(UnitNone);
            w.u8(0);
            w.u8(0xFF);
        }
    }

    // Per-parameter byte map: the row of each parameter (0xFF: none); the panel does not read it.
    w.patch16(sectionSlots + 4, w.size());
    // One byte per record, so its length is recordCount.
    w.bytes(rowOfParam);

    w.patch16(sectionSlots + 2, w.size());
    // The text table is a run of offsets, one per text index, so a row's unit or choice index
    // selects the offset at that position.
    for (const auto& t : texts)
        w.textRef(t);

    // Texts are placed after every section, so all text offsets point past the last table.
    w.placeTexts();
    return w.finish(blockSize);
}

// The header is copied unchanged and must agree with the profiles: byte 1 holds the count minus
// one, byte 2 the size of each profile and byte 11 the active profile. The profiles follow back to
// back, then a zero word, then the two table offsets at an even position, then each table at its
// own absolute offset and finally the texts.
Encoded encodeParamBlock(const ParamBlockDesc& desc, size_t blockSize) {
    const size_t p = desc.profiles.size();
    const size_t s = desc.header[2];
    if (p == 0 || p > kMaxProfiles)
        return failure("profile count outside 1..256");
    if (desc.header[1] != p - 1)
        return failure("header byte 1 is not the profile count minus 1");
    if (desc.header[11] >= p)
        return failure("active profile outside the profiles");
    if (desc.pages.size() > 0xFF)
        return failure("more than 255 pages");
    // The name width is only used when there is a profile-name table.
    if (desc.profileNamesOffset != 0 && desc.nameWidth == 0)
        return failure("zero name width");

    BlockWriter w;
    w.bytes(std::vector<uint8_t>(desc.header.begin(), desc.header.end()));
    std::vector<std::string> names;
    for (const auto& prof : desc.profiles) {
        if (prof.bytes.size() != s)
            return failure("profile \"" + prof.name + "\" is not " + std::to_string(s) + " bytes");
        std::string name;
        if (!toDeviceText(prof.name, name))
            return failure("unstorable profile name \"" + prof.name + "\"");
        // A name must be shorter than its slot so at least one zero byte stays after it: a width
        // of 8 allows seven characters.
        if (desc.profileNamesOffset != 0 && name.size() >= desc.nameWidth)
            return failure("profile name \"" + prof.name + "\" does not fit its slot");
        names.push_back(std::move(name));
        w.bytes(prof.bytes);
    }
    w.u16(0);
    // Rounds up to even: a size of 57 becomes 58 with one zero byte, and 58 stays 58.
    w.padTo((w.size() + 1) & ~size_t{1}, 0);  // the table offsets lie at an even position
    w.u16(desc.pageTableOffset);
    w.u16(desc.profileNamesOffset);

    struct Section {
        uint16_t offset;
        bool pages;
    };
    std::vector<Section> sections;
    if (desc.profileNamesOffset != 0)
        sections.push_back({desc.profileNamesOffset, false});
    if (desc.pageTableOffset != 0)
        sections.push_back({desc.pageTableOffset, true});
    else if (!desc.pages.empty())
        return failure("pages without a page table offset");
    // Sorting writes the lower table first, because padTo only grows; two tables at the same
    // offset fail the overlap check on the second.
    std::sort(sections.begin(), sections.end(),
              [](const Section& a, const Section& b) { return a.offset < b.offset; });

    for (const auto& sec : sections) {
        if (sec.offset < w.size())
            return failure("table at offset " + std::to_string(sec.offset) +
                           " overlaps what precedes it");
        w.padTo(sec.offset, 0);
        if (!sec.pages) {
            // The name table holds the profile count, the width, then one zero-filled slot of that
            // width per profile, in profile order.
            w.u8(static_cast<uint8_t>(p));
            w.u8(desc.nameWidth);
            for (const auto& name : names) {
                std::vector<uint8_t> slot(desc.nameWidth, 0);
                std::copy(name.begin(), name.end(), slot.begin());
                w.bytes(slot);
            }
            continue;
        }
        w.u8(static_cast<uint8_t>(desc.pages.size()));
        w.u8(kUnusedByte);
        for (const auto& page : desc.pages) {
            std::string title;
            if (!toDeviceText(page.title, title))
                return failure("unstorable page title");
            for (uint8_t param : page.params)
                if (param >= kMaxParams)
                    return failure("page names a parameter above 127");
            // The head, the parameters and the end marker: five parameters give 10 bytes, already
            // even, while six give 11, stored as length 12 with one padding zero.
            const size_t used = kPageRecordHead + page.params.size() + 1;
            const size_t length = (used + 1) & ~size_t{1};  // records are padded to even length
            if (length > 0xFF)
                return failure("page \"" + page.title + "\" is too long");
            w.u8(static_cast<uint8_t>(length));
            w.u8(kUnusedByte);
            w.textRef(title);
            w.bytes(page.params);
            w.u8(kPageEnd);
            if (length != used)
                w.u8(0);
        }
    }
    // Page titles are placed after the last table, and finish then pads the block to its size.
    w.placeTexts();
    return w.finish(blockSize);
}

}  // namespace torvik::demo
