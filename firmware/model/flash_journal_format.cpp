// The flash journal's text: its entries as JSON, read back with every field checked, and the
// names and digests it records.
#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "firmware/model/flash_journal.h"
#include "firmware/model/flash_journal_format.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"

namespace torvik {

namespace flash_journal {

// True only for exactly 64 characters of 0-9 and a-f, the length and case sensitivity of
// sha256Hex's output for a 32-byte digest; a digest in upper-case hex is refused.
bool isHexDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace flash_journal

namespace {

using Json = nlohmann::json;
using flash_journal::isHexDigest;
using flash_journal::kMaxBlocks;

// parseFlashJournal compares the "format" value to this before any other field, so JSON of another
// kind is reported as "not a flash journal" and not as a missing field.
constexpr std::string_view kFormatMarker = "torvik-panel flash journal";
// A journal of any other formatVersion, older or newer, is refused whole.
constexpr unsigned kFormatVersion = 1;
// The journal, its list, an entry and the entry's image or ESC: four levels.
constexpr size_t kMaxDepth = 4;
// Bounds both the entries list that parseFlashJournal accepts and, through kMaxValues, how many
// values JournalBuilder will build: 1000 * 31 + 4 = 31004.
constexpr size_t kMaxEntries = 1000;
// An entry is 31 values: itself, its 13 fields, the ESC's 8 and the image's 9; the journal adds
// itself, its format, its version and its list.
constexpr size_t kMaxValues = kMaxEntries * 31 + 4;
// Bounds every string and key the builder accepts, and the port, origin, backup and note fields;
// kMaxShortText bounds ids, program, times, sha256 and choice names, and a 64-character digest
// just fits.
constexpr size_t kMaxText = 4096;
constexpr size_t kMaxShortText = 64;
constexpr unsigned kMaxAttempts = 1000000;

// An id is 1 to 64 ASCII letters, digits or '-': "a-1" passes, while "" and "a_1" fail.
bool isIdText(std::string_view text) {
    return !text.empty() && text.size() <= kMaxShortText &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '-';
           });
}

// Order matters: Reader::choice falls back to the first pair when a name is unknown, though it
// sets the error then.
constexpr std::pair<ImageSource, std::string_view> kSources[] = {
    {ImageSource::Embedded, "embedded"},
    {ImageSource::Database, "database"},
    {ImageSource::LocalFile, "file"},
};
constexpr std::pair<FlashState, std::string_view> kStates[] = {
    {FlashState::Writing, "writing"},
    {FlashState::Written, "written"},
    {FlashState::Checked, "checked"},
    {FlashState::Failed, "failed"},
};

// Linear search. A value missing from the table gives an empty name.
template <typename T, size_t N>
std::string_view nameOf(const std::pair<T, std::string_view> (&table)[N], T value) {
    for (const auto& [v, name] : table)
        if (v == value)
            return name;
    return {};
}

// Exact, case-sensitive match: "Writing" finds nothing in kStates.
template <typename T, size_t N>
std::optional<T> valueOf(const std::pair<T, std::string_view> (&table)[N], std::string_view name) {
    for (const auto& [v, n] : table)
        if (n == name)
            return v;
    return std::nullopt;
}

// A text from the file in a message: escaped and cut short.
std::string inQuotes(std::string_view text) {
    // Counted in bytes: a 100-byte key is shown as its first 40 bytes followed by ...".
    constexpr size_t kShown = 40;
    const bool cut = text.size() > kShown;
    return "\"" + oneLineText(text.substr(0, kShown)) + (cut ? "...\"" : "\"");
}

// Builds the journal's JSON value from the parser's events and refuses, as soon as it shows, what
// no journal holds: nesting deeper than a journal's, more values than its most entries have, a
// text longer than its longest field, a key given twice in one object. Each event costs the same
// however much came before it, so a file of any shape is read in time linear in its size.
class JournalBuilder final : public nlohmann::json_sax<Json> {
  public:
    explicit JournalBuilder(Json& root) : root_(root) {}

    // Why the text was refused; empty while it is not.
    std::string problem;

    // Returning false from any event stops the SAX parse at once. Every scalar passes through add,
    // so each one counts toward kMaxValues.
    bool null() override { return add(Json(nullptr)) != nullptr; }
    bool boolean(bool value) override { return add(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) override { return add(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t&) override {
        return add(Json(value)) != nullptr;
    }
    // The length is checked before the value is counted or copied, so an oversized text is refused
    // before it is stored.
    bool string(string_t& value) override {
        return fits(value) && add(Json(std::move(value))) != nullptr;
    }
    bool binary(binary_t&) override { return refuse("binary data"); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    // Keys are length-checked but not counted as values. The duplicate check sees the keys already
    // placed in the innermost object, because add inserts each value under key_ before the next
    // key arrives.
    bool key(string_t& name) override {
        if (!fits(name))
            return false;
        if (open_.back()->contains(name))
            return refuse("the key " + inQuotes(name) + " is given twice in one object");
        key_ = std::move(name);
        return true;
    }
    // No check is made here: the parser only sends end events that pair with an earlier start
    // event, so open_ is never empty at this point.
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    // The parser's own detail is dropped; if the builder had already refused something, its
    // problem is kept instead.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return refuse("not valid JSON");
    }

  private:
    // Only the first problem is kept, so the message names what stopped the parse and not a later
    // consequence of it.
    bool refuse(const std::string& why) {
        if (problem.empty())
            problem = why;
        return false;
    }
    bool fits(const string_t& text) {
        return text.size() <= kMaxText ||
               refuse("a text of " + std::to_string(text.size()) + " bytes, longer than any field");
    }
    // Places `value` in the open object or list (or makes it the root); null when refused.
    Json* add(Json value) {
        // Counted before placing: with kMaxValues at 31004, the 31005th value, container or
        // scalar, is refused.
        if (++values_ > kMaxValues) {
            (void)refuse("more values than a journal of " + std::to_string(kMaxEntries) +
                         " entries holds");
            return nullptr;
        }
        // The first value becomes the root even if it is a scalar; the format check in
        // parseFlashJournal refuses such a root later.
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // Duplicate keys were refused in key(), so this inserts and never overwrites.
        return &(parent[std::move(key_)] = std::move(value));
    }
    bool open(Json value) {
        // Checked before add: the journal, its list, an entry and that entry's esc or image fill
        // four levels, so a fifth nested object or list is refused.
        if (open_.size() >= kMaxDepth)
            return refuse("nested deeper than a flash journal is");
        Json* placed = add(std::move(value));
        if (placed == nullptr)
            return false;
        open_.push_back(placed);
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Json& root_;
    // The objects and lists being filled, outermost first. Their addresses hold: a value is
    // only ever added to the innermost one.
    std::vector<Json*> open_;
    string_t key_;
    size_t values_ = 0;
};

// Checked reading of one JSON object; the first problem is kept in `error`. Every key must be
// one the reader asks for (see done()).
class Reader {
  public:
    // A value that is not an object sets the error here, and every later field() then returns
    // null.
    Reader(const Json& object, std::string where, std::string& error)
        : object_(object), where_(std::move(where)), error_(error) {
        if (!object_.is_object())
            fail("is not an object");
    }

    // Reads the shared error string, so a failure from another Reader on the same string, such as
    // readIdentity's, also stops this one.
    [[nodiscard]] bool ok() const { return error_.empty(); }

    // The key is recorded as asked even when it is missing, and the returned pointer points into
    // the object being read.
    const Json* field(const char* key) {
        if (!ok())
            return nullptr;
        asked_.push_back(key);
        const auto it = object_.find(key);
        if (it == object_.end()) {
            fail(std::string(key) + " is missing");
            return nullptr;
        }
        return &*it;
    }

    // Refuses a key no field was read for: a journal of this format has none.
    void done() {
        // When the count of asked keys equals the object's size, each key was asked and found,
        // since a missing one would already have set the error, so the scan is skipped.
        if (!ok() || asked_.size() == object_.size())
            return;
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (std::find(asked_.begin(), asked_.end(), it.key()) == asked_.end()) {
                fail("the key " + inQuotes(it.key()) + " is unknown");
                return;
            }
        }
    }

    // Only JSON unsigned integers pass: 3 is read, but -1 or 3.0 fails. On failure it returns 0,
    // so callers must check ok() before trusting the result.
    uint64_t number(const char* key, uint64_t max) {
        const Json* value = field(key);
        if (value == nullptr)
            return 0;
        if (!value->is_number_unsigned() || value->get<uint64_t>() > max) {
            fail(std::string(key) + " is not a number from 0 to " + std::to_string(max));
            return 0;
        }
        return value->get<uint64_t>();
    }

    uint8_t byte(const char* key) { return static_cast<uint8_t>(number(key, 0xFF)); }

    // maxLength counts bytes, not characters.
    std::string text(const char* key, size_t maxLength) {
        const Json* value = field(key);
        if (value == nullptr)
            return {};
        if (!value->is_string() || value->get_ref<const std::string&>().size() > maxLength) {
            fail(std::string(key) + " is not a text of at most " + std::to_string(maxLength) +
                 " bytes");
            return {};
        }
        return value->get<std::string>();
    }

    bool flag(const char* key) {
        const Json* value = field(key);
        if (value == nullptr)
            return false;
        if (!value->is_boolean()) {
            fail(std::string(key) + " is not true or false");
            return false;
        }
        return value->get<bool>();
    }

    // The name is read as a short text. If that read already failed, ok() is false and no second
    // message is added.
    template <typename T, size_t N>
    T choice(const char* key, const std::pair<T, std::string_view> (&table)[N]) {
        const std::string name = text(key, kMaxShortText);
        const auto value = valueOf(table, name);
        if (ok() && !value)
            fail(std::string(key) + " \"" + name + "\" is unknown");
        return value.value_or(table[0].first);
    }

    // Only the first failure is kept, prefixed with where, e.g. "entry 3 image: sha256 is
    // missing".
    void fail(const std::string& what) {
        if (ok())
            error_ = where_ + ": " + what;
    }

  private:
    const Json& object_;
    std::string where_;
    std::string& error_;
    // Views of the key literals passed to field(), which outlive the Reader.
    std::vector<std::string_view> asked_;
};

// Its eight keys must match readIdentity's, whose done() refuses any extra key; a new field also
// changes the 31-value count behind kMaxValues.
Json identityJson(const DeviceIdentity& id) {
    return Json{{"modelCode", id.modelCode},
                {"identityMarker", id.identityMarker},
                {"versionLetter", id.versionLetter},
                {"versionNumber", id.versionNumber},
                {"featureLevel", id.featureLevel},
                {"reserved", id.reserved},
                {"subVersionLetter", id.subVersionLetter},
                {"subVersionNumber", id.subVersionNumber}};
}

// Shares the caller's error string, so a failure here also stops the entry's own Reader.
DeviceIdentity readIdentity(const Json& object, const std::string& where, std::string& error) {
    Reader r(object, where, error);
    DeviceIdentity id;
    id.modelCode = r.byte("modelCode");
    id.identityMarker = r.byte("identityMarker");
    id.versionLetter = r.byte("versionLetter");
    id.versionNumber = r.byte("versionNumber");
    id.featureLevel = r.byte("featureLevel");
    id.reserved = r.byte("reserved");
    id.subVersionLetter = r.byte("subVersionLetter");
    id.subVersionNumber = r.byte("subVersionNumber");
    r.done();
    return id;
}

// Writes 13 entry fields and 9 image fields, the counts behind kMaxValues. A Database origin is
// written after passing through urlWithoutUserInfo.
Json entryJson(const FlashEntry& e) {
    const FlashImage& i = e.image;
    return Json{
        {"id", e.id},
        {"program", e.program},
        {"startedAt", e.startedAt},
        {"updatedAt", e.updatedAt},
        {"port", e.port},
        {"esc", identityJson(e.esc)},
        {"image",
         {{"source", nameOf(kSources, i.source)},
          {"origin", i.source == ImageSource::Database ? urlWithoutUserInfo(i.origin) : i.origin},
          {"embeddedId", i.embeddedId},
          {"sha256", i.sha256},
          {"modelCode", i.identity.modelCode},
          {"versionLetter", i.identity.versionLetter},
          {"versionNumber", i.identity.versionNumber},
          {"blocks", i.blocks},
          {"forced", i.forced}}},
        {"backup", e.backup},
        {"state", flashStateName(e.state)},
        {"blocksDone", e.blocksDone},
        {"blocksTotal", e.blocksTotal},
        {"attempts", e.attempts},
        {"note", e.note},
    };
}

// Entries are numbered from 1 in messages, so index 0 is "entry 1".
FlashEntry readEntry(const Json& object, size_t index, std::string& error) {
    const std::string where = "entry " + std::to_string(index + 1);
    Reader r(object, where, error);
    FlashEntry e;
    e.id = r.text("id", kMaxShortText);
    if (r.ok() && !isIdText(e.id))
        r.fail("id \"" + e.id + "\" is not an entry id");
    e.program = r.text("program", kMaxShortText);
    e.startedAt = r.text("startedAt", kMaxShortText);
    e.updatedAt = r.text("updatedAt", kMaxShortText);
    e.port = r.text("port", kMaxText);
    // A missing esc sets the error through field(), and readIdentity is then skipped.
    if (const Json* esc = r.field("esc"))
        e.esc = readIdentity(*esc, where + " esc", error);
    if (const Json* image = r.field("image")) {
        Reader i(*image, where + " image", error);
        FlashImage& m = e.image;
        m.source = i.choice("source", kSources);
        m.origin = i.text("origin", kMaxText);
        // Read and kept whatever the source is.
        m.embeddedId = static_cast<uint16_t>(i.number("embeddedId", 0xFFFF));
        m.sha256 = i.text("sha256", kMaxShortText);
        if (i.ok() && !isHexDigest(m.sha256))
            i.fail("sha256 is not a SHA-256 in lower-case hex");
        m.identity.modelCode = i.byte("modelCode");
        m.identity.versionLetter = i.byte("versionLetter");
        m.identity.versionNumber = i.byte("versionNumber");
        m.blocks = static_cast<uint16_t>(i.number("blocks", kMaxBlocks));
        m.forced = i.flag("forced");
        i.done();
        // Written without it since; an older journal's address loses it when read.
        if (m.source == ImageSource::Database)
            m.origin = urlWithoutUserInfo(m.origin);
    }
    e.backup = r.text("backup", kMaxText);
    e.state = r.choice("state", kStates);
    e.blocksTotal = static_cast<unsigned>(r.number("blocksTotal", kMaxBlocks));
    // Bounded by blocksTotal, which is read first: with blocksTotal 120, a blocksDone of 121 is
    // refused. The keys are looked up by name, so the order in the file does not matter.
    e.blocksDone = static_cast<unsigned>(r.number("blocksDone", e.blocksTotal));
    e.attempts = static_cast<unsigned>(r.number("attempts", kMaxAttempts));
    // Every entry counts its first write, so a count of 0 is refused.
    if (r.ok() && e.attempts == 0)
        r.fail("attempts is 0");
    e.note = r.text("note", kMaxText);
    r.done();
    return e;
}

}  // namespace

// Model code is the low byte of info[0]; info[1] holds the version letter in its low byte and the
// number in the next byte, so info[1] = 0x0341 gives letter 0x41 and number 0x03.
ImageIdentity ImageIdentity::FromBlock(const DataBlock& image) {
    return {static_cast<uint8_t>(image.info[0] & 0xFF), static_cast<uint8_t>(image.info[1] & 0xFF),
            static_cast<uint8_t>(image.info[1] >> 8)};
}

// Names without the "usb:" prefix are returned unchanged, e.g. "tcp:host:5000".
std::string flashPortKey(std::string_view adapterName) {
    constexpr std::string_view kUsb = "usb:";
    if (!adapterName.starts_with(kUsb))
        return std::string(adapterName);
    // The HID device's name, BBBB:VVVV:PPPP.NNNN, numbers the plug-in; the path above it is the
    // USB socket and interface.
    std::string path(adapterName.substr(kUsb.size()));
    // ASCII upper case is lowered, so paths differing only in hex case give the same key.
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    size_t start = 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, end - start);
        // Splits the path at each '/' and tests each part: "usb:a/b/0003:1234:ABCD.0007/x" is
        // lowered, its third part matches at positions 4, 9 and 14, and the result is "usb:a/b".
        // start > 0 keeps a path that begins with such a part from being cut to nothing.
        const bool hidName =
            part.size() > 15 && part[4] == ':' && part[9] == ':' && part[14] == '.';
        if (hidName && start > 0)
            return "usb:" + path.substr(0, start - 1);
        start = end + 1;
    }
    // With no HID part found, the whole lower-cased path is the key.
    return "usb:" + path;
}

// Returns empty when EVP_Digest fails; that can never equal a digest read from a journal, which
// must be 64 hex characters.
std::string sha256Hex(std::span<const uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    // High nibble first: byte 0x3c gives "3c", and 32 bytes give 64 characters.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0F]);
    }
    return text;
}

std::string_view flashStateName(FlashState state) {
    return nameOf(kStates, state);
}

// The size check comes before parsing, so an oversized file is never parsed.
std::optional<std::vector<FlashEntry>> parseFlashJournal(std::string_view text,
                                                         std::string& error) {
    error.clear();
    if (text.size() > FlashJournal::kMaxFileBytes) {
        error = "larger than " + std::to_string(FlashJournal::kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    Json root;
    JournalBuilder builder(root);
    // sax_parse returns false when the builder refuses; its problem is reported, or "not valid
    // JSON" when the builder kept none.
    if (!Json::sax_parse(text.begin(), text.end(), &builder) || !builder.problem.empty()) {
        error = builder.problem.empty() ? "not valid JSON" : builder.problem;
        return std::nullopt;
    }
    const auto marker = root.is_object() ? root.find("format") : root.end();
    if (marker == root.end() || !marker->is_string() ||
        marker->get_ref<const std::string&>() != kFormatMarker) {
        error = "not a flash journal";
        return std::nullopt;
    }
    Reader r(root, "journal", error);
    (void)r.field("format");
    // The 32-bit bound only gives number() a range; any value but kFormatVersion fails just after.
    const uint64_t version = r.number("formatVersion", 0xFFFFFFFF);
    if (r.ok() && version != kFormatVersion)
        r.fail("format version " + std::to_string(version) + " is not " +
               std::to_string(kFormatVersion));
    const Json* list = r.field("entries");
    // r.ok() here means field() found the key, so list is not null.
    if (r.ok() && (!list->is_array() || list->size() > kMaxEntries))
        r.fail("entries is not a list of at most " + std::to_string(kMaxEntries));
    r.done();
    if (!r.ok())
        return std::nullopt;
    std::vector<FlashEntry> entries;
    entries.reserve(list->size());
    std::unordered_set<std::string> ids;
    // Stops at the first entry error. Ids must differ across entries: two entries with id "x" give
    // "entry 2: id x is given twice".
    for (size_t i = 0; i < list->size() && error.empty(); ++i) {
        entries.push_back(readEntry((*list)[i], i, error));
        if (error.empty() && !ids.insert(entries.back().id).second)
            error =
                "entry " + std::to_string(i + 1) + ": id " + entries.back().id + " is given twice";
    }
    if (!error.empty())
        return std::nullopt;
    return entries;
}

// Entries are written in the given order, which parseFlashJournal returns them in.
std::string serializeFlashJournal(const std::vector<FlashEntry>& entries) {
    Json list = Json::array();
    for (const FlashEntry& e : entries)
        list.push_back(entryJson(e));
    // Indented by two spaces, non-ASCII written as is, invalid UTF-8 replaced by U+FFFD, with a
    // closing newline.
    const Json root{
        {"format", kFormatMarker}, {"formatVersion", kFormatVersion}, {"entries", list}};
    // Paths that are not valid UTF-8 are replaced rather than thrown about.
    return root.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace) + "\n";
}

// The advisory lock that orders changes of the journal between programs.

}  // namespace torvik
