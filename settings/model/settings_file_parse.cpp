// Reading a settings file: every field checked for presence, type and range before anything is
// built from it, and a file far beyond any settings file refused before the JSON parser sees it.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <utility>

#include "pages/model/param_block.h"
#include "platform/file_io.h"
#include "platform/utf8_text.h"
#include "settings/model/settings_file.h"

namespace torvik::settings {

namespace {

using Json = nlohmann::json;

// Blocks go back with 0xA1 or 0xA2, whose bodies are at most this long.
constexpr size_t kMaxBlockLength = 2046;
// A settings file nests four levels deep; anything far deeper is not one.
constexpr int kMaxDepth = 16;
// A block of at most 2,046 bytes has at most that many rows, a few entries each: ten thousand or
// so items in all. Far more is not a settings file.
constexpr size_t kMaxItems = 200'000;

// Wraps a field name in double quotes so messages read like "device.modelCode" is missing.
std::string inQuotes(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Prefixes "damaged: " to mark a file that is a settings file but whose contents fail a check, as
// opposed to one that is not a settings file at all.
std::string damaged(const std::string& what) {
    return "damaged: " + what;
}

// Value of one hex digit in either case, e.g. 'b' and 'B' both give 11; -1 for anything else,
// which readBlock uses to reject the character before decoding.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Checks the shape only: each 'd' in the pattern must be an ASCII digit and every other character
// must match exactly, so "2026-13-40T99:99:99Z" passes while a lowercase 'z', a fractional second
// or an offset such as "+01:00" do not.
bool isUtcTimestamp(std::string_view text) {
    static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kPattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool ok =
            kPattern[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kPattern[i];
        if (!ok)
            return false;
    }
    return true;
}

// What the parser would build, counted in one pass over the text (brackets and commas inside
// strings aside), so that a file far beyond any settings file is refused before the parser
// allocates a value for each of its entries. (A parser callback that checked the depth would cost
// time growing with the square of a list's length.)
struct Shape {
    // Counted at every opening bracket, so "[[1]]" gives 2.
    int depth = 0;     // the deepest nesting of objects and lists
    // For "[1,2,3]" this is 3: one list plus two commas. Scalars without commas are not counted,
    // so the figure is a cheap bound, not an exact entry count.
    size_t items = 0;  // objects, lists and the commas between entries
};

Shape shapeOf(std::string_view text) {
    Shape shape;
    // Current nesting; it is never decremented below zero, so stray closing brackets cannot hide
    // later opening ones from the depth count.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash so an escaped quote ("\"") does not end the
            // string and brackets inside strings are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            shape.depth = std::max(shape.depth, ++depth);
            ++shape.items;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',') {
            ++shape.items;
        }
    }
    return shape;
}

// Records where a failed parse stopped, to tell a cut file from one that is not JSON at all.
class ErrorLocator : public nlohmann::json_sax<Json> {
  public:
    // Byte offset the parser reported for its first error; meaningful only when `failed` is set.
    size_t position = 0;
    bool failed = false;

    // Every value event returns true so the parse runs on until the first syntax error; nothing is
    // built, which keeps this second pass cheap.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Records the failure point and returns false to stop parsing at the first error.
    bool parse_error(std::size_t pos, const std::string&,
                     const nlohmann::detail::exception&) override {
        failed = true;
        position = pos;
        return false;
    }
};

// Called only after the DOM parse failed, to turn that failure into one line: empty or
// whitespace-only text and text not starting with '{' are named without parsing again; otherwise a
// SAX pass locates the error.
std::string syntaxError(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return "not a Torvik settings file (the file is empty)";
    if (text[start] != '{')
        return "not a Torvik settings file (not JSON)";
    ErrorLocator locator;
    (void)Json::sax_parse(text.data(), text.data() + text.size(), &locator);
    // The lexer reports an unexpected end of input one past the last byte.
    if (locator.failed && locator.position > text.size())
        return damaged("the file is cut off (it ends in the middle of its data)");
    return damaged("not valid JSON at byte " + std::to_string(locator.position));
}

// Checked reading of one JSON object; the first problem found is kept in `error`.
class Reader {
  public:
    // Keeps references to the object and to the shared error string, so both must outlive the
    // Reader; several Readers over nested objects can share one error string.
    Reader(const Json& object, std::string path, std::string& error)
        : object_(object), path_(std::move(path)), error_(error) {}

    [[nodiscard]] bool ok() const { return error_.empty(); }

    // Returns null once any error is set, so a run of reads can be made back to back and checked
    // once with ok(); only the first problem is reported.
    const Json* field(std::string_view key) {
        if (!ok())
            return nullptr;
        const auto it = object_.find(key);
        if (it == object_.end()) {
            fail(inQuotes(name(key)) + " is missing");
            return nullptr;
        }
        return &*it;
    }

    // Accepts integers only; floats, strings and out-of-range values all fail with the same
    // message. Non-negative JSON numbers are stored unsigned, so the unsigned branch compares
    // against max before converting, which keeps values above INT64_MAX from wrapping negative.
    // The min check follows for both branches.
    std::optional<int64_t> integer(std::string_view key, int64_t min, int64_t max) {
        const Json* v = field(key);
        if (v == nullptr)
            return std::nullopt;
        std::optional<int64_t> value;
        if (v->is_number_unsigned()) {
            const auto u = v->get<uint64_t>();
            if (u <= uint64_t(max))
                value = int64_t(u);
        } else if (v->is_number_integer()) {
            const auto i = v->get<int64_t>();
            if (i <= max)
                value = i;
        }
        if (!value || *value < min) {
            fail(inQuotes(name(key)) + " is not a whole number from " + std::to_string(min) +
                 " to " + std::to_string(max));
            return std::nullopt;
        }
        return value;
    }

    std::optional<uint8_t> byte(std::string_view key) {
        const auto v = integer(key, 0, 255);
        return v ? std::optional<uint8_t>(uint8_t(*v)) : std::nullopt;
    }

    std::optional<std::string> string(std::string_view key) {
        const Json* v = field(key);
        if (v == nullptr)
            return std::nullopt;
        if (!v->is_string()) {
            fail(inQuotes(name(key)) + " is not a text");
            return std::nullopt;
        }
        return v->get<std::string>();
    }

    const Json* object(std::string_view key) { return typed(key, &Json::is_object, "an object"); }
    const Json* array(std::string_view key) { return typed(key, &Json::is_array, "a list"); }

    // Dotted path of a field for messages, e.g. "profiles[2].rows[0].raw" for key "raw" read by
    // the row Reader.
    [[nodiscard]] std::string name(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }
    // Only the first failure is kept; later calls do nothing.
    void fail(const std::string& what) {
        if (ok())
            error_ = damaged(what);
    }

  private:
    // Shared body of object() and array(): `is` is the json type test member to apply to the
    // field.
    const Json* typed(std::string_view key, bool (Json::*is)() const noexcept, const char* what) {
        const Json* v = field(key);
        if (v == nullptr)
            return nullptr;
        if (!(v->*is)()) {
            fail(inQuotes(name(key)) + " is not " + what);
            return nullptr;
        }
        return v;
    }

    const Json& object_;
    std::string path_;
    std::string& error_;
};

// Accepts either one printable ASCII character as a string, e.g. "B" gives 0x42, or an unsigned
// integer up to 255; negative numbers, longer strings and control characters are refused.
std::optional<uint8_t> readVersionLetter(Reader& r) {
    const Json* v = r.field("versionLetter");
    if (v == nullptr)
        return std::nullopt;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        if (s.size() == 1 && s[0] >= 0x20 && s[0] < 0x7F)
            return uint8_t(s[0]);
    } else if (v->is_number_unsigned() && v->get<uint64_t>() <= 0xFF) {
        return uint8_t(v->get<uint64_t>());
    }
    r.fail(inQuotes(r.name("versionLetter")) + " is not one letter or a number from 0 to 255");
    return std::nullopt;
}

// Reads the identity from the "device" object; readCode lives at the top level, so it goes through
// `top`. Both Readers share `error`, so the single r.ok() check covers every field including
// readCode, and every optional below is set when it passes.
std::optional<SettingsSource> readSource(const Json& root, std::string& error) {
    Reader top(root, "", error);
    const Json* device = top.object("device");
    if (device == nullptr)
        return std::nullopt;
    Reader r(*device, "device", error);
    SettingsSource source;
    const auto modelCode = r.byte("modelCode");
    const auto modelName = r.string("modelName");
    const auto letter = readVersionLetter(r);
    const auto number = r.byte("versionNumber");
    const auto level = r.byte("featureLevel");
    const auto readCode = top.byte("readCode");
    if (!r.ok())
        return std::nullopt;
    // The read code decides which command writes the block back, so only the two read commands are
    // accepted.
    if (*readCode != CmdReadParams && *readCode != CmdReadParamsExt) {
        error = damaged("read code " + hexByte(*readCode) + " is neither 0x82 nor 0x83");
        return std::nullopt;
    }
    source.modelCode = *modelCode;
    source.modelName = *modelName;
    source.versionLetter = *letter;
    source.versionNumber = *number;
    source.featureLevel = *level;
    source.readCode = *readCode;
    return source;
}

// Checks run in order: length range, then every character hex, then an even digit count, then
// digits matching blockLength, so the message names the first thing wrong. For example blockLength
// 2 with "0aff1" fails as odd, and with "0aff" decodes to {0x0A, 0xFF}.
std::optional<std::vector<uint8_t>> readBlock(const Json& root, std::string& error) {
    Reader r(root, "", error);
    const auto length = r.integer("blockLength", 0, INT64_MAX);
    const auto hex = r.string("block");
    if (!r.ok())
        return std::nullopt;
    // Zero is refused as well as anything beyond what one write command's body can carry.
    if (*length == 0 || size_t(*length) > kMaxBlockLength) {
        error = damaged("block length " + std::to_string(*length) + " is outside 1 to " +
                        std::to_string(kMaxBlockLength));
        return std::nullopt;
    }
    for (size_t i = 0; i < hex->size(); ++i) {
        if (hexDigit((*hex)[i]) < 0) {
            error =
                damaged("the block is not hexadecimal (character " + std::to_string(i + 1) + ")");
            return std::nullopt;
        }
    }
    if (hex->size() % 2 != 0) {
        error = damaged("the block has an odd number of hex digits");
        return std::nullopt;
    }
    if (hex->size() / 2 != size_t(*length)) {
        error = damaged("block length " + std::to_string(*length) + " but " +
                        std::to_string(hex->size() / 2) + " bytes of data");
        return std::nullopt;
    }
    std::vector<uint8_t> block(hex->size() / 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(hexDigit((*hex)[2 * i]) << 4 | hexDigit((*hex)[2 * i + 1]));

    // Checks the decoded bytes against their own header: too short for a header, a zero profile
    // size, or a last profile that the header's count puts beyond the block all fail.
    const ParamBlock header(block);
    if (!header.hasHeader()) {
        error = damaged("block length " + std::to_string(block.size()) +
                        " is too short for the block's header");
        return std::nullopt;
    }
    const unsigned p = header.profileCount();
    const unsigned s = header.profileSize();
    if (s == 0 || !header.profilePosition(p - 1)) {
        error = damaged("the block's header gives " + std::to_string(p) + " profiles of " +
                        std::to_string(s) + " bytes, which do not fit its " +
                        std::to_string(block.size()) + " bytes");
        return std::nullopt;
    }
    return block;
}

// Rebuilds each profile's rows and checks every raw byte against `block`, which must already have
// passed readBlock so that the header's profile count and size can bound each index and param. An
// empty list is accepted and yields no profiles.
std::optional<std::vector<ProfileValues>> readProfiles(const Json& root,
                                                       std::span<const uint8_t> block,
                                                       std::string& error) {
    Reader top(root, "", error);
    const Json* list = top.array("profiles");
    if (list == nullptr)
        return std::nullopt;
    const ParamBlock header(block);
    std::vector<ProfileValues> profiles;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string where = "profiles[" + std::to_string(i) + "]";
        const Json& entry = (*list)[i];
        if (!entry.is_object()) {
            error = damaged(inQuotes(where) + " is not an object");
            return std::nullopt;
        }
        Reader r(entry, where, error);
        ProfileValues profile;
        // Bounded by the header's profile count, which is why the position lookup below is
        // dereferenced without a check.
        const auto index = r.integer("index", 0, header.profileCount() - 1);
        const auto name = r.string("name");
        const Json* rows = r.array("rows");
        if (!r.ok())
            return std::nullopt;
        profile.index = unsigned(*index);
        profile.name = *name;
        const size_t at = *header.profilePosition(profile.index);
        for (size_t k = 0; k < rows->size(); ++k) {
            const std::string rowWhere = where + ".rows[" + std::to_string(k) + "]";
            const Json& rowEntry = (*rows)[k];
            if (!rowEntry.is_object()) {
                error = damaged(inQuotes(rowWhere) + " is not an object");
                return std::nullopt;
            }
            Reader rr(rowEntry, rowWhere, error);
            RowValue row;
            // Bounded by the profile size so block[at + param] stays within that profile's bytes.
            const auto param = rr.integer("param", 0, header.profileSize() - 1);
            const auto label = rr.string("label");
            const auto text = rr.string("text");
            const auto raw = rr.byte("raw");
            if (!rr.ok())
                return std::nullopt;
            row.paramIndex = uint8_t(*param);
            row.label = *label;
            row.text = *text;
            row.raw = *raw;
            // The block is what gets written; a row that disagrees with it was edited by hand
            // and would suggest a value that is never written.
            if (block[at + row.paramIndex] != row.raw) {
                error =
                    damaged("profile " + std::to_string(profile.index + 1) + " row " +
                            inQuotes(row.label) + " says " + std::to_string(row.raw) +
                            " but the block holds " + std::to_string(block[at + row.paramIndex]));
                return std::nullopt;
            }
            profile.rows.push_back(std::move(row));
        }
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

}  // namespace

ParseResult parseSettingsFile(std::string_view text) {
    ParseResult result;
    // Size is checked before anything scans the text, so an oversized input costs no parsing.
    if (text.size() > kMaxFileBytes) {
        result.error = "too large for a settings file (" + std::to_string(text.size()) +
                       " bytes, at most " + std::to_string(kMaxFileBytes) + ")";
        return result;
    }
    // The shape pass runs before the DOM parse so deep nesting or a huge entry count is refused
    // without the parser allocating a value for each entry.
    const Shape shape = shapeOf(text);
    if (shape.depth > kMaxDepth) {
        result.error = damaged("nested deeper than a settings file is");
        return result;
    }
    if (shape.items > kMaxItems) {
        result.error = damaged("more entries than a settings file holds (" +
                               std::to_string(shape.items) + ")");
        return result;
    }
    // Exceptions are off: a syntax error yields a discarded value, and syntaxError then does a
    // separate pass to say where.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        result.error = syntaxError(text);
        return result;
    }
    // A missing or wrong marker, or a root that is not an object, is reported as not a settings
    // file rather than as damage.
    const auto marker = root.is_object() ? root.find("format") : root.end();
    if (!root.is_object() || marker == root.end() || !marker->is_string() ||
        marker->get_ref<const std::string&>() != kFormatMarker) {
        result.error = "not a Torvik settings file";
        return result;
    }

    std::string& error = result.error;
    Reader top(root, "", error);
    const Json* version = top.field("formatVersion");
    if (version == nullptr)
        return result;
    if (!version->is_number_integer()) {
        error = damaged("\"formatVersion\" is not a whole number");
        return result;
    }
    // is_number_integer holds for both signed and unsigned values, so the comparison is split: a
    // huge unsigned version must not go through int64 conversion. Negative and zero versions reach
    // the next check.
    const bool newer = version->is_number_unsigned() ? version->get<uint64_t>() > kFormatVersion
                                                     : version->get<int64_t>() > kFormatVersion;
    if (newer) {
        error = "made by a newer Torvik Panel (format version " + version->dump() +
                "); this version reads version " + std::to_string(kFormatVersion);
        return result;
    }
    if (version->get<int64_t>() < 1) {
        error = damaged("format version " + version->dump() + " does not exist");
        return result;
    }

    // Fields are read in a fixed order and the first failure returns with `error` already set;
    // readProfiles comes last because it checks rows against the decoded block.
    SettingsFile file;
    file.formatVersion = int(version->get<int64_t>());
    const auto savedAt = top.string("savedAt");
    if (!savedAt)
        return result;
    if (!isUtcTimestamp(*savedAt)) {
        error = damaged("\"savedAt\" is not a UTC time like 2026-12-16T17:59:25Z");
        return result;
    }
    file.savedAt = *savedAt;
    auto source = readSource(root, error);
    if (!source)
        return result;
    file.source = std::move(*source);
    auto block = readBlock(root, error);
    if (!block)
        return result;
    file.block = std::move(*block);
    auto profiles = readProfiles(root, file.block, error);
    if (!profiles)
        return result;
    file.profiles = std::move(*profiles);
    result.file = std::move(file);
    return result;
}

// Only a parse failure gets the path prefixed; an error from readRegularFile is returned as it
// came.
ParseResult loadSettingsFile(const std::string& path) {
    ParseResult result;
    std::string text;
    result.error = readRegularFile(path, kMaxFileBytes, text);
    if (!result.error.empty())
        return result;
    result = parseSettingsFile(text);
    if (!result.file)
        result.error = path + ": " + result.error;
    return result;
}

}  // namespace torvik::settings
