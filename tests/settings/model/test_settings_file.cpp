/*
 * Tests the settings file model against demo devices: building a file from a parameter block and
 * attribute table, writing it as JSON text and parsing it back, comparing two blocks row by row,
 * copying one profile slot into another, checking a file against a connected device, and saving
 * and loading on disk. Each test starts from a DemoDevice fixture that supplies a block, its
 * attribute table, an identity and a ready SettingsFile, then edits copies of these to reach each
 * case. Refusals are checked by words their one-line error message must contain, not by whole
 * messages, so the wording around those words may change.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pages/model/param_block.h"
#include "settings/model/settings_file.h"
#include "settings_fixtures.h"

namespace torvik::settings {
namespace {

using demo::DemoModel;
using nlohmann::json;
using test::DemoDevice;

// Linear search that returns the first row whose paramIndex equals param, or null when the profile
// has no such row, so tests assert on the result before reading through it.
const RowValue* findRow(const ProfileValues& profile, uint8_t param) {
    for (const RowValue& row : profile.rows)
        if (row.paramIndex == param)
            return &row;
    return nullptr;
}

// Parameterized over each entry of demo::kDemoModels, so every TEST_P of this suite runs once per
// demo model.
class DemoModels : public ::testing::TestWithParam<DemoModel> {};

INSTANTIATE_TEST_SUITE_P(Settings, DemoModels, ::testing::ValuesIn(demo::kDemoModels),
                         [](const auto& info) {
                             // Each instance is named by the model's key, so a failure shows which
                             // model broke.
                             return std::string(demo::demoModelInfo(info.param).key);
                         });

// For every demo model, checks the Motor Temp-Cut row (param 7) in each profile against the block,
// then serializes and parses to confirm an equal file, an identical block and the extended write
// code.
TEST_P(DemoModels, RoundTripKeepsBlockIdentityAndRowTexts) {
    const DemoDevice device(GetParam());
    const SettingsFile made = device.file();

    ASSERT_EQ(made.profiles.size(), device.profiles());
    // Profile names carry a two-digit slot prefix, so the first one begins with #01_.
    EXPECT_EQ(made.profiles[0].name.substr(0, 4), "#01_");
    for (const ProfileValues& profile : made.profiles) {
        const RowValue* temp = findRow(profile, 7);
        ASSERT_NE(temp, nullptr);
        EXPECT_EQ(temp->label, "Motor Temp-Cut");
        // device.at(profile, param) is the block offset of that row in that profile, so raw must
        // be the byte stored there.
        EXPECT_EQ(temp->raw, device.block[device.at(profile.index, 7)]);
        // Every row stays inside its profile.
        for (const RowValue& row : profile.rows)
            EXPECT_LT(row.paramIndex, device.block[2]);
    }

    // The text is parsed back and must give a file equal field by field, not only a matching
    // block.
    const std::string text = serialize(made);
    const ParseResult parsed = parseSettingsFile(text);
    // When file is empty, parsed.error holds the reason and is printed with the failure.
    ASSERT_TRUE(parsed.file) << parsed.error;
    EXPECT_EQ(*parsed.file, made);
    EXPECT_EQ(parsed.file->block, device.block);
    // A file made with the default read code maps to CmdWriteParamsExt, while the ZentraGT test
    // below passes CmdReadParams and gets CmdWriteParams.
    EXPECT_EQ(parsed.file->writeCode(), CmdWriteParamsExt);
    // Serializing again gives the same text: the layout is stable for diffs.
    EXPECT_EQ(serialize(*parsed.file), text);
}

TEST(SettingsFile, LayoutAndTextsOfAZentraGtFile) {
    const DemoDevice device(DemoModel::ZentraGT);
    // Passing CmdReadParams instead of the default read code selects the plain write code checked
    // next.
    const SettingsFile file = device.file(test::kSavedAt, CmdReadParams);
    EXPECT_EQ(file.writeCode(), CmdWriteParams);

    const ProfileValues& first = file.profiles.at(0);
    EXPECT_EQ(first.name, "#01_Off Road 2WD Blinky");
    ASSERT_NE(findRow(first, 2), nullptr);
    EXPECT_EQ(findRow(first, 2)->label, "Forward Power");
    EXPECT_EQ(findRow(first, 2)->text, "100%");
    ASSERT_NE(findRow(first, 7), nullptr);
    EXPECT_EQ(findRow(first, 7)->text, "220\u00B0F/104\u00B0C");
    EXPECT_EQ(findRow(first, 25)->text, "0.00 Sec");

    // The checks below read the serialized text both as raw bytes and as parsed JSON.
    const std::string text = serialize(file);
    // UTF-8 as it is, not escaped, so that the file reads well.
    EXPECT_NE(text.find("220\xC2\xB0"
                        "F/104\xC2\xB0"
                        "C"),
              std::string::npos);
    const json j = json::parse(text);
    // ordered_json keeps keys in the order written, while plain json sorts them, so only this
    // parse can show that format is the first key.
    EXPECT_EQ(nlohmann::ordered_json::parse(text).begin().key(), "format");
    EXPECT_EQ(j["format"], "torvik-settings");
    EXPECT_EQ(j["formatVersion"], 1);
    EXPECT_EQ(j["savedAt"], test::kSavedAt);
    // 0x5A is the character 'Z', the model code of the ZentraGT demo identity.
    EXPECT_EQ(j["device"]["modelCode"], 0x5A);
    EXPECT_EQ(j["device"]["modelName"], "Zentra GT");
    EXPECT_EQ(j["device"]["versionLetter"], "V");
    EXPECT_EQ(j["device"]["versionNumber"], 21);
    EXPECT_EQ(j["device"]["featureLevel"], 17);
    // The CmdReadParams passed above is stored as its number, 0x82.
    EXPECT_EQ(j["readCode"], 0x82);
    EXPECT_EQ(j["blockLength"], 1024);
    // The block is stored as hex with two digits per byte and no uppercase digit, although the
    // parser still accepts uppercase (see AcceptsWhatItDoesNotNeedToKnow).
    const std::string hex = j["block"];
    EXPECT_EQ(hex.substr(0, 6), "010b1e");
    EXPECT_TRUE(std::none_of(hex.begin(), hex.end(), [](char c) { return c >= 'A' && c <= 'F'; }));
    // Comparing whole JSON objects means the first row must have exactly the keys param, label,
    // text and raw.
    EXPECT_EQ(j["profiles"][0]["rows"][0],
              json::parse(R"({"param": 0, "label": "Run Mode", "text": "Race Blinky", "raw": 1})"));
}

// A version letter of 0xFF has no printable character, so it is written as the number 255 and must
// still parse back to an equal file; the empty attribute table leaves the file with no profiles.
TEST(SettingsFile, UnprintableVersionLetterAndNoTableRoundTrip) {
    DeviceIdentity id = test::demoIdentity(DemoModel::ZentraXL);
    id.versionLetter = 0xFF;
    const std::vector<uint8_t> block = demo::demoParamBlock(DemoModel::ZentraXL);
    const SettingsFile file = makeSettingsFile(id, "Zentra XL", CmdReadParams, block, {}, "x");
    EXPECT_TRUE(file.profiles.empty());
    SettingsFile dated = file;
    // Parsing checks savedAt (the bad time case below refuses a free-form word), so a valid time
    // is set before the round trip.
    dated.savedAt = test::kSavedAt;
    const std::string text = serialize(dated);
    EXPECT_EQ(json::parse(text)["device"]["versionLetter"], 255);
    const ParseResult parsed = parseSettingsFile(text);
    ASSERT_TRUE(parsed.file) << parsed.error;
    EXPECT_EQ(*parsed.file, dated);
}

// The comparison after changing two rows and a profile name: exactly those rows, with their
// texts, and the name change as "other bytes".
TEST_P(DemoModels, ComparisonListsExactlyTheChangedRows) {
    const DemoDevice device(GetParam());
    // Index of the last profile slot, so the second change shows that rows past slot 0 are found.
    const unsigned last = device.profiles() - 1;
    std::vector<uint8_t> changed = device.block;
    changed[device.at(0, 2)] = 90;    // Forward Power
    // Raw 0 is the value whose text is Disable, as the newText check below confirms.
    changed[device.at(last, 7)] = 0;  // Motor Temp-Cut: Disable

    // compareBlocks(old, new, table) groups the changed rows by profile in profile order, and
    // gives each row its label and its old and new raw values and texts.
    const Comparison c = compareBlocks(device.block, changed, device.attribTable);
    EXPECT_FALSE(c.otherBytesDiffer);
    // Only the two touched profiles appear; profiles without changes are left out.
    ASSERT_EQ(c.profiles.size(), 2u);
    EXPECT_EQ(c.profiles[0].index, 0u);
    ASSERT_EQ(c.profiles[0].rows.size(), 1u);
    const RowChange& power = c.profiles[0].rows[0];
    EXPECT_EQ(power.paramIndex, 2);
    EXPECT_EQ(power.label, "Forward Power");
    EXPECT_EQ(power.newText, "90%");
    EXPECT_EQ(power.oldRaw, device.block[device.at(0, 2)]);
    EXPECT_EQ(power.newRaw, 90);
    EXPECT_EQ(c.profiles[1].index, last);
    ASSERT_EQ(c.profiles[1].rows.size(), 1u);
    const RowChange& temp = c.profiles[1].rows[0];
    EXPECT_EQ(temp.label, "Motor Temp-Cut");
    EXPECT_EQ(temp.newText, "Disable");
    // Only the °C unit of the old text is matched, which keeps the check independent of each
    // model's stored temperature.
    EXPECT_NE(temp.oldText.find("\u00B0C"), std::string::npos);

    // The old texts are the ones the saved file shows.
    const SettingsFile before = device.file();
    // The comparison's old texts must equal what a file built from the unchanged block shows for
    // the same rows.
    EXPECT_EQ(power.oldText, findRow(before.profiles[0], 2)->text);
    EXPECT_EQ(temp.oldText, findRow(before.profiles[last], 7)->text);
    EXPECT_EQ(c.profiles[1].name, before.profiles[last].name);

    // A changed profile name is no row, but it is not hidden either.
    const ParamBlock layout(changed);
    const auto names = layout.profileNames();
    ASSERT_TRUE(names);
    changed[names->position] ^= 0x20;
    const Comparison named = compareBlocks(device.block, changed, device.attribTable);
    // A changed byte outside every row only sets otherBytesDiffer and adds no profile entry, so
    // the count stays at two.
    EXPECT_TRUE(named.otherBytesDiffer);
    EXPECT_EQ(named.profiles.size(), 2u);

    // Identical blocks give an empty comparison.
    EXPECT_TRUE(compareBlocks(device.block, device.block, device.attribTable).empty());
}

TEST(Comparison, FormatsRowsAndOtherBytes) {
    const DemoDevice device(DemoModel::ZentraGT);
    std::vector<uint8_t> changed = device.block;
    changed[device.at(0, 2)] = 90;
    changed[device.at(0, 7)] = 0;
    // The GT's profile slots hold 30 bytes, so byte 29 lies inside profile 2; with no table row
    // there, it lands in otherBytesDiffer and profile 2 gets no entry.
    changed[device.at(2, 29)] ^= 1;  // byte 29 of a profile is no row of the GT
    const Comparison c = compareBlocks(device.block, changed, device.attribTable);
    EXPECT_TRUE(c.otherBytesDiffer);
    // formatComparison writes a Profile line per changed profile, then each row as label: old ->
    // new indented by two spaces, then one closing line when other bytes differ.
    EXPECT_EQ(formatComparison(c),
              "Profile #01_Off Road 2WD Blinky\n"
              "  Forward Power: 100% -> 90%\n"
              "  Motor Temp-Cut: 220\u00B0F/104\u00B0C -> Disable\n"
              "Other bytes differ (profile names, the active profile or reserved bytes).\n");
    // An empty comparison formats as one sentence, not as an empty string.
    EXPECT_EQ(formatComparison(Comparison{}), "No differences.\n");

    // Without the attribute table every difference is an "other" byte.
    const Comparison bare = compareBlocks(device.block, changed, {});
    // With no table, no byte maps to a row, so no profile is listed and only the flag shows the
    // changes.
    EXPECT_TRUE(bare.profiles.empty());
    EXPECT_TRUE(bare.otherBytesDiffer);
}

// For blocks of unequal length, the tail of the longer block counts as other bytes in either
// argument order, and the comparison must not read past the end of the shorter block.
TEST(Comparison, BlocksOfDifferentLengthsStayInside) {
    const DemoDevice device(DemoModel::ZentraMini);
    // The first 40 bytes of the Mini's block, so every byte from index 40 on exists only in the
    // longer block.
    const std::vector<uint8_t> shorter(device.block.begin(), device.block.begin() + 40);
    const Comparison a = compareBlocks(shorter, device.block, device.attribTable);
    const Comparison b = compareBlocks(device.block, shorter, device.attribTable);
    EXPECT_TRUE(a.otherBytesDiffer);
    EXPECT_TRUE(b.otherBytesDiffer);
    // Two empty blocks have nothing that can differ.
    EXPECT_TRUE(compareBlocks({}, {}, device.attribTable).empty());
}

// Fills profile 1 of a source block with 1, 2, ..., s and copies it into the last slot of the
// current block; every byte outside that slot must keep its old value.
TEST_P(DemoModels, CopyProfileReplacesOnlyTheTargetSlot) {
    const DemoDevice device(GetParam());
    const unsigned last = device.profiles() - 1;
    // The byte at index 2 serves here as the byte count of one profile slot, the same value that
    // bounds every row's paramIndex in the first test.
    const size_t s = device.block[2];
    std::vector<uint8_t> source = device.block;
    for (size_t i = 0; i < s; ++i)
        source[device.at(1, uint8_t(i))] = uint8_t(i + 1);

    // copyProfile(current, source, from, to) returns a new block, or nothing when it refuses the
    // copy.
    const auto copied = copyProfile(device.block, source, 1, last);
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->size(), device.block.size());
    for (size_t i = 0; i < copied->size(); ++i) {
        // Offset of the target slot's first byte; for example, with s = 30 the byte at slot + 4
        // must hold 5.
        const size_t slot = device.at(last, 0);
        if (i >= slot && i < slot + s)
            EXPECT_EQ((*copied)[i], uint8_t(i - slot + 1)) << i;
        else
            EXPECT_EQ((*copied)[i], device.block[i]) << i;  // names and profile 1 untouched
    }
    // The comparison confirms that the copy changed rows of the target profile only.
    const Comparison c = compareBlocks(device.block, *copied, device.attribTable);
    ASSERT_EQ(c.profiles.size(), 1u);
    EXPECT_EQ(c.profiles[0].index, last);
}

// Every case must make copyProfile refuse; the final check shows that a cut source still serves
// when the copied profile lies wholly before the cut.
TEST(CopyProfile, RefusesSlotsOutsideAndOtherLayouts) {
    const DemoDevice gt(DemoModel::ZentraGT);
    const DemoDevice xl(DemoModel::ZentraXL);
    // The GT block cut at the first byte of profile 5, so profiles 0 to 4 are whole and the later
    // ones are gone.
    std::vector<uint8_t> cut(gt.block.begin(), gt.block.begin() + gt.at(5, 0));
    struct Case {
        const char* name;
        std::vector<uint8_t> current;
        std::vector<uint8_t> source;
        unsigned from;
        unsigned to;
    };
    // Index 12 is one past the GT's last profile, since the GT has 12 profiles.
    const std::vector<Case> cases = {
        {"from past the last profile", gt.block, gt.block, 12, 0},
        {"to past the last profile", gt.block, gt.block, 0, 12},
        {"other profile count and size", gt.block, xl.block, 0, 0},
        {"source cut before its profile", gt.block, cut, 7, 0},
        {"no header", gt.block, std::vector<uint8_t>(8, 1), 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(copyProfile(c.current, c.source, c.from, c.to)) << c.name;
    // Profile 4 ends before the cut and slot 11 exists in the current block, so this copy
    // succeeds.
    EXPECT_TRUE(copyProfile(gt.block, cut, 4, 11));
}

// checkAgainstDevice returns an empty string when the file can be written to the given device and
// block; otherwise it returns a message that names both sides of the mismatch.
TEST(CheckAgainstDevice, RefusesWhatCannotBeWritten) {
    const DemoDevice gt(DemoModel::ZentraGT);
    const DemoDevice xl(DemoModel::ZentraXL);
    const SettingsFile file = gt.file();
    EXPECT_EQ(checkAgainstDevice(file, gt.identity, gt.block, gt.attribTable), "");
    // A matching file also passes when the attribute table is empty.
    EXPECT_EQ(checkAgainstDevice(file, gt.identity, gt.block, {}), "");

    SettingsFile renamed = file;
    // A label that no row of the GT's table carries, so the file names a row the device lacks.
    renamed.profiles[3].rows[4].label = "Launch Control";
    std::vector<uint8_t> longer = gt.block;
    longer.push_back(0xFF);
    // The GT's own identity; paired below with the XL's block, only the profile layout disagrees.
    DeviceIdentity gtWithXlLayout = gt.identity;

    struct Case {
        const char* name;
        // Held by reference; every case's file lives in this test and so outlives the vector.
        const SettingsFile& file;
        DeviceIdentity device;
        std::vector<uint8_t> block;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {"another model", file, xl.identity, xl.block, {"Zentra GT", "0x5A", "Zentra XL", "0x6A"}},
        {"another block length", file, gt.identity, longer, {"1024", "1025"}},
        {"another profile layout",
         file,
         gtWithXlLayout,
         xl.block,
         {"12 profiles of 30 bytes", "9 profiles of 28 bytes"}},
        {"a row that is gone", renamed, gt.identity, gt.block, {"\"Launch Control\"", "exist"}},
    };
    for (const Case& c : cases) {
        // The GT's table is used in every case, and each listed word must appear in the message;
        // the rest of its wording is not checked.
        const std::string error = checkAgainstDevice(c.file, c.device, c.block, gt.attribTable);
        for (const std::string& word : c.says)
            EXPECT_NE(error.find(word), std::string::npos) << c.name << ": " << error;
    }
}

// defaultModelName maps a model code to a demo name, or else to Model and the code in two hex
// digits; 'Z' is 0x5A and '[' is 0x5B, so both give the GT, 'X' (0x58) gives the Mini and 'j'
// (0x6A) the XL.
TEST(ModelNames, DemoNamesElseTheCode) {
    EXPECT_EQ(defaultModelName('Z'), "Zentra GT");
    EXPECT_EQ(defaultModelName('['), "Zentra GT");
    EXPECT_EQ(defaultModelName('X'), "Zentra Mini");
    EXPECT_EQ(defaultModelName('j'), "Zentra XL");
    EXPECT_EQ(defaultModelName(0x07), "Model 0x07");
}

// Refused inputs: each edit of a good file and the words its message must hold.
TEST(ParseSettingsFile, RefusesDamagedAndForeignFiles) {
    const DemoDevice device(DemoModel::ZentraGT);
    // The unedited text that every edit starts from; each case changes one thing, so its message
    // can be tied to that change.
    const std::string good = serialize(device.file());
    using Edit = std::function<void(json&)>;
    // Parses the good text, applies one edit and dumps it with an indent of 2, so each edited file
    // is valid JSON that differs only in the edited part.
    const auto edited = [&good](const Edit& edit) {
        json j = json::parse(good);
        edit(j);
        return j.dump(2);
    };
    // 700 bytes from a fixed formula rather than a random generator, so every run feeds the parser
    // the same non-JSON input.
    std::string random(700, '\0');
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = char((i * 193 + 71) % 251);
    // A valid object whose x value nests 5000 arrays, so that the parser's depth refusal is
    // reached.
    std::string deep = R"({"format": "torvik-settings", "x": )";
    deep += std::string(5000, '[') + std::string(5000, ']') + "}";

    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> says;
    };
    // Worked offsets for the block cases: replacing the first four digits with 01zz puts the first
    // bad digit at character 3; dropping one digit leaves an odd count; dropping four digits
    // leaves 1022 of the 1024 bytes. The version 2 case carries unknown fields yet still gets the
    // newer-version message, so the version is judged before the other fields.
    const std::vector<Case> cases = {
        {"empty", "", {"not a Torvik settings file", "empty"}},
        {"random bytes", random, {"not a Torvik settings file"}},
        {"cut in half", good.substr(0, good.size() / 2), {"damaged", "cut off"}},
        {"cut before the last brace", good.substr(0, good.rfind('}')), {"cut off"}},
        {"garbage inside",
         [&good] {
             std::string text = good;
             // The key with its quotes and colon is 16 characters long, so +15 is the colon, and
             // replacing it with = breaks the syntax in the middle of the file.
             text[text.find("\"formatVersion\":") + 15] = '=';
             return text;
         }(),
         {"damaged", "not valid JSON at byte"}},
        {"a JSON list", "[1, 2]", {"not a Torvik settings file"}},
        {"another format",
         edited([](json& j) { j["format"] = "other-settings"; }),
         {"not a Torvik settings file"}},
        {"no format", edited([](json& j) { j.erase("format"); }), {"not a Torvik settings file"}},
        {"newer version",
         edited([](json& j) { j["formatVersion"] = 3; }),
         {"made by a newer Torvik Panel (format version 3); this version reads version 1"}},
        {"newer version of another layout",
         R"({"format": "torvik-settings", "formatVersion": 2, "settings": []})",
         {"newer Torvik Panel (format version 2)"}},
        {"version 0", edited([](json& j) { j["formatVersion"] = 0; }), {"format version 0"}},
        {"version as text",
         edited([](json& j) { j["formatVersion"] = "1"; }),
         {"\"formatVersion\"", "whole number"}},
        {"no model code",
         edited([](json& j) { j["device"].erase("modelCode"); }),
         {"\"device.modelCode\" is missing"}},
        {"model code 256",
         edited([](json& j) { j["device"]["modelCode"] = 256; }),
         {"\"device.modelCode\"", "0 to 255"}},
        {"model code as text",
         edited([](json& j) { j["device"]["modelCode"] = "Z"; }),
         {"\"device.modelCode\""}},
        {"model name as number",
         edited([](json& j) { j["device"]["modelName"] = 5; }),
         {"\"device.modelName\" is not a text"}},
        {"two version letters",
         edited([](json& j) { j["device"]["versionLetter"] = "VX"; }),
         {"\"device.versionLetter\""}},
        {"device as list",
         edited([](json& j) { j["device"] = json::array(); }),
         {"\"device\" is not an object"}},
        {"read code 0x84",
         edited([](json& j) { j["readCode"] = 0x84; }),
         {"read code 0x84", "0x82", "0x83"}},
        {"bad time", edited([](json& j) { j["savedAt"] = "yesterday"; }), {"\"savedAt\""}},
        {"block length 0",
         edited([](json& j) { j["blockLength"] = 0; }),
         {"block length 0 is outside 1 to 2046"}},
        {"block length 3000",
         edited([](json& j) { j["blockLength"] = 3000; }),
         {"block length 3000 is outside"}},
        {"negative block length",
         edited([](json& j) { j["blockLength"] = -4; }),
         {"\"blockLength\""}},
        {"block not hex",
         edited([](json& j) { j["block"] = "01zz" + std::string(j["block"]).substr(4); }),
         {"not hexadecimal", "character 3"}},
        {"odd hex digits",
         edited([](json& j) { j["block"] = std::string(j["block"]).substr(1); }),
         {"odd number of hex digits"}},
        {"block shorter than its length",
         edited([](json& j) { j["block"] = std::string(j["block"]).substr(4); }),
         {"block length 1024 but 1022 bytes of data"}},
        {"profiles past the block",
         edited([](json& j) { j["block"] = "01ff" + std::string(j["block"]).substr(4); }),
         {"256 profiles of 30 bytes", "do not fit its 1024 bytes"}},
        {"header only",
         edited([](json& j) {
             // A 4-byte block written as 8 hex digits, so length and data agree and only the
             // header check can refuse it.
             j["blockLength"] = 4;
             j["block"] = "010b1e00";
         }),
         {"too short for the block's header"}},
        {"no profiles", edited([](json& j) { j.erase("profiles"); }), {"\"profiles\" is missing"}},
        {"profile index past the last",
         edited([](json& j) { j["profiles"][0]["index"] = 12; }),
         {"\"profiles[0].index\"", "0 to 11"}},
        {"row outside the profile",
         edited([](json& j) { j["profiles"][1]["rows"][2]["param"] = 30; }),
         {"\"profiles[1].rows[2].param\"", "0 to 29"}},
        {"raw out of range",
         edited([](json& j) { j["profiles"][0]["rows"][0]["raw"] = 300; }),
         {"\"profiles[0].rows[0].raw\"", "0 to 255"}},
        {"row not an object",
         edited([](json& j) { j["profiles"][0]["rows"][1] = 7; }),
         {"\"profiles[0].rows[1]\" is not an object"}},
        {"row that disagrees with the block",
         edited([](json& j) { j["profiles"][0]["rows"][2]["raw"] = 90; }),
         {"\"Forward Power\"", "says 90", "block holds 100"}},
        {"nested too deep", deep, {"damaged", "nested"}},
        {"210,000 short texts",
         [] {
             // A list of 210,000 empty strings stays well under the size cap, yet it must be
             // refused for its number of entries.
             std::string text = R"({"format": "torvik-settings", "x": ["")";
             for (int i = 1; i < 210'000; ++i)
                 text += R"(,"")";
             return text + "]}";
         }(),
         {"damaged", "more entries"}},
        {"too large", std::string(kMaxFileBytes + 1, ' '), {"too large"}},
    };
    // Every refusal must leave file empty and keep its error on a single line.
    for (const Case& c : cases) {
        const ParseResult r = parseSettingsFile(c.text);
        EXPECT_FALSE(r.file) << c.name;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name;
        for (const std::string& word : c.says)
            EXPECT_NE(r.error.find(word), std::string::npos) << c.name << ": " << r.error;
    }
}

// Unknown fields are ignored, uppercase hex reads as the same bytes, and an empty profiles list is
// accepted, because the block alone holds the values.
TEST(ParseSettingsFile, AcceptsWhatItDoesNotNeedToKnow) {
    const DemoDevice device(DemoModel::ZentraMini);
    json j = json::parse(serialize(device.file()));
    j["comment"] = "race setup for the dry track";
    j["block"] = [&] {
        std::string hex = j["block"];
        std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
        return hex;
    }();
    j["profiles"] = json::array();
    // Dumped without an indent, so the parser cannot depend on serialize's layout.
    const ParseResult r = parseSettingsFile(j.dump());
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->block, device.block);
    EXPECT_TRUE(r.file->profiles.empty());
}

// Lists of small objects beside the fields of a good file: a list of a size a settings file could
// hold is read; as many as fit under the size cap (1.4 million) are refused from one linear pass
// over the text, before the parser builds them (a parse that checked the depth with a callback
// took minutes).
TEST(ParseSettingsFile, ManySmallObjects) {
    // An empty comment list is added to a good file to mark where the object lists are spliced in.
    json j = json::parse(serialize(DemoDevice(DemoModel::ZentraGT).file()));
    j["comment"] = json::array();
    const std::string good = j.dump();
    // Each object after the first adds the three bytes ,{}, so this is the largest count that
    // keeps the text within kMaxFileBytes.
    const size_t most = (kMaxFileBytes - good.size()) / 3;
    ASSERT_GT(most, 1'390'000u);
    // 50,000 objects must parse and give the original block; the largest count must be refused by
    // the entry limit.
    for (const auto& [objects, read] : {std::pair{size_t{50'000}, true}, std::pair{most, false}}) {
        SCOPED_TRACE(objects);
        std::string list = "[{}";
        for (size_t i = 1; i < objects; ++i)
            list += ",{}";
        list += "]";
        std::string text = good;
        // The quoted key is 9 characters and the colon makes 10, so at + 10 is the opening
        // bracket, and the two characters [] are replaced by the list.
        const size_t at = text.find(R"("comment":[])");
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 10, 2, list);
        ASSERT_LE(text.size(), kMaxFileBytes);
        const ParseResult r = parseSettingsFile(text);
        EXPECT_EQ(r.file.has_value(), read) << r.error;
        if (r.file) {
            EXPECT_EQ(r.file->block, DemoDevice(DemoModel::ZentraGT).block);
        } else {
            EXPECT_NE(r.error.find("more entries than a settings file holds"), std::string::npos)
                << r.error;
        }
    }
}

// Gives each test an empty folder in the temp directory, named with the process id; it is removed
// before use in case an earlier run left it behind, and removed again afterwards.
class FileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("settings-file-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// Saving over an existing file with mode 0640 must keep that mode, leave no extra file beside it,
// and load back to an equal file.
TEST_F(FileOnDisk, SaveReplacesAtomicallyAndLoadsBack) {
    const DemoDevice device(DemoModel::ZentraXL);
    const std::string path = (dir_ / "race.tvsettings").string();
    { std::ofstream(path) << "old content"; }
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(saveSettingsFile(device.file(), path), "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps only the permission bits and drops the file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's mode is kept
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);

    const ParseResult loaded = loadSettingsFile(path);
    ASSERT_TRUE(loaded.file) << loaded.error;
    // The loaded file must equal one freshly built from the same device.
    EXPECT_EQ(*loaded.file, device.file());

    // A missing parent folder makes save return the system's error text, which contains No such
    // file.
    EXPECT_NE(saveSettingsFile(device.file(), (dir_ / "no-folder" / "x.tvsettings").string())
                  .find("No such file"),
              std::string::npos);
}

// loadSettingsFile must refuse each path, with a message that gives the reason and, where listed,
// the file's name.
TEST_F(FileOnDisk, LoadSaysWhichFileAndWhy) {
    const std::string big = (dir_ / "big.tvsettings").string();
    { std::ofstream(big) << std::string(kMaxFileBytes + 10, ' '); }
    const std::string cut = (dir_ / "cut.tvsettings").string();
    {
        // Only the first 300 bytes of a good file are written, so the JSON ends early and the
        // message says cut off.
        const std::string good = serialize(DemoDevice(DemoModel::ZentraGT).file());
        std::ofstream(cut) << good.substr(0, 300);
    }
    const std::string fifo = (dir_ / "fifo.tvsettings").string();
    // Opening a named pipe for reading waits for a writer, so load must refuse it as not a regular
    // file before reading from it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::vector<std::string> says;
    };
    const std::string zero = (dir_ / "zero.tvsettings").string();
    // For a symlink to /dev/zero, the message names the link, and the device behind the link is
    // refused as not a regular file.
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::vector<Case> cases = {
        {(dir_ / "missing.tvsettings").string(), {"missing.tvsettings", "No such file"}},
        {dir_.string(), {"not a regular file"}},
        {fifo, {"not a regular file"}},
        {"/dev/zero", {"/dev/zero", "not a regular file"}},
        {zero, {"zero.tvsettings", "not a regular file"}},
        {big, {"big.tvsettings", "too large"}},
        {cut, {"cut.tvsettings", "cut off"}},
    };
    for (const Case& c : cases) {
        const ParseResult r = loadSettingsFile(c.path);
        EXPECT_FALSE(r.file) << c.path;
        for (const std::string& word : c.says)
            EXPECT_NE(r.error.find(word), std::string::npos) << r.error;
    }
}

}  // namespace
}  // namespace torvik::settings
