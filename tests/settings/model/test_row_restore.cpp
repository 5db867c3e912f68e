// Restoring a settings file by row and value onto an ESC whose layout is not the file's.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_tables.h"
#include "demo/demo_texts.h"
#include "pages/model/param_block.h"
#include "settings/model/row_restore.h"
#include "settings_fixtures.h"
#include "sim/changed_tables.h"

namespace torvik::settings {
namespace {

using demo::DemoModel;
using Bytes = std::vector<uint8_t>;

// The second GT code (kGtSecondCode) differs from this one, so decideRestore chooses ByRow even
// when the layout is identical; the expected reasons for those cases contain "0x5A" and "0x5B".
constexpr uint8_t kGtCode = 'Z';
constexpr uint8_t kGtSecondCode = '[';
// The file's active profile; the ESC's is 0.
constexpr uint8_t kFileActive = 11;
// The demo GT's profiles and rows.
constexpr size_t kProfiles = 12;
// Together with kProfiles, this sets the expected plan sizes: with matching layouts, 12 profiles
// times 29 rows gives 348 carried rows.
constexpr size_t kRows = 29;

// A Zentra GT layout as descriptions, changed by a case and then encoded.
struct Layout {
    // Each Layout starts from fresh GT descriptions. A case edits these before table() and block()
    // encode them, so an edit affects only that Layout.
    demo::AttribTableDesc attribs = demo::demoAttribDesc(DemoModel::ZentraGT);
    demo::ParamBlockDesc params = demo::demoParamDesc(DemoModel::ZentraGT);

    // Encodes to the fixed demo table size. If encoding fails, the test is marked failed but the
    // bytes are still returned; the case loop then asserts that neither the ESC block nor the ESC
    // table is empty.
    [[nodiscard]] Bytes table() const {
        const demo::Encoded e = demo::encodeAttribTable(attribs, demo::kDemoAttribTableSize);
        EXPECT_TRUE(e.ok()) << e.error;
        return e.bytes;
    }
    [[nodiscard]] Bytes block() const {
        const demo::Encoded e = demo::encodeParamBlock(params, demo::kDemoParamBlockSize);
        EXPECT_TRUE(e.ok()) << e.error;
        return e.bytes;
    }
    // Returns the first row with this name by reference, so edits made through it change what
    // table() encodes.
    demo::RowDesc& row(std::string_view name) {
        const auto at = std::find_if(attribs.rows.begin(), attribs.rows.end(),
                                     [name](const demo::RowDesc& r) { return r.name == name; });
        EXPECT_NE(at, attribs.rows.end()) << name;
        return *at;
    }
    // Returns the parameter list of the first page with this title, also by reference, so
    // push_back, erase and assignment change the encoded page table.
    std::vector<uint8_t>& page(std::string_view title) {
        const auto at = std::find_if(params.pages.begin(), params.pages.end(),
                                     [title](const demo::PageDesc& p) { return p.title == title; });
        EXPECT_NE(at, params.pages.end()) << title;
        return at->params;
    }
    // Removes every occurrence of param from the source page and appends it once at the end of the
    // target page.
    void movePage(uint8_t param, std::string_view from, std::string_view to) {
        std::erase(page(from), param);
        page(to).push_back(param);
    }
    // Every profile holds the same values, as after a firmware update: the last demo profile's.
    void factoryValues() {
        // The values are copied before the loop because the loop also overwrites back(). Each
        // profile is then cut or zero-padded to the length header[2] holds.
        const Bytes values = params.profiles.back().bytes;
        for (demo::ProfileDesc& p : params.profiles) {
            p.bytes = values;
            p.bytes.resize(params.header[2], 0);
        }
        // header[11] is where the case loop stores kFileActive, so clearing it leaves the ESC on
        // profile 0, as the constant's comment says.
        params.header[11] = 0;
    }
    // Growing the list copies the last profile under the name "Spare"; shrinking drops profiles
    // from the end. header[1] stores the count minus one, so 14 profiles store 13.
    void profileCount(size_t count) {
        demo::ProfileDesc spare = params.profiles.back();
        spare.name = "Spare";
        params.profiles.resize(count, spare);
        params.header[1] = uint8_t(count - 1);
    }
};

// Holds the block and attribute table as the ESC reports them; planRowRestore receives them apart
// from the file, which carries its own block and table.
struct Esc {
    Bytes block;
    Bytes table;
};

// Builds a SettingsFile from the layout's encoded block and table under the GT demo identity, as
// though it had been saved from such an ESC.
SettingsFile fileOf(const Layout& layout) {
    DeviceIdentity id = test::demoIdentity(DemoModel::ZentraGT);
    return makeSettingsFile(id, "Zentra GT", CmdReadParamsExt, layout.block(), layout.table(),
                            test::kSavedAt);
}

// Returns the first row with this label, narrowed to one file page when filePage is given; the
// narrowing is needed when two rows share a label such as "Curve". Returns nullptr if no row
// matches.
const RowRestore* findRow(const ProfileRestore& p, std::string_view label,
                          std::optional<std::string> filePage = std::nullopt) {
    for (const RowRestore& r : p.rows)
        if (r.label == label && (!filePage || r.filePage == filePage))
            return &r;
    return nullptr;
}

// Counts across every profile, including those that are not Restored, so NoProfile rows are
// included when that fate is asked for.
size_t countFate(const RowRestorePlan& plan, std::string_view label, RowFate fate) {
    size_t n = 0;
    for (const ProfileRestore& p : plan.profiles)
        for (const RowRestore& r : p.rows)
            n += r.label == label && r.fate == fate ? 1 : 0;
    return n;
}

// Returns a profile only if it was Restored. Callers dereference the result directly, so a case
// uses this only for an index it expects to pair.
const ProfileRestore* restored(const RowRestorePlan& plan, unsigned index) {
    for (const ProfileRestore& p : plan.profiles)
        if (p.index == index && p.fate == ProfileFate::Restored)
            return &p;
    return nullptr;
}

// What holds for every plan: the block changes only where a row is carried (and in the active
// profile), each row's bytes are where the plan says, and the ESC's table shows every carried
// row of the written block with the file's text.
void expectSound(const RowRestorePlan& plan, const Esc& esc) {
    // plan.block is the ESC's block with edits, so the two must have the same length before
    // positions from one are used to index the other.
    ASSERT_EQ(plan.block.size(), esc.block.size());
    // Profile positions come from the ESC's layout, not the file's, because plan.block is what
    // gets written back to the ESC.
    const ParamBlock layout(esc.block);
    std::vector<bool> mayChange(esc.block.size(), false);
    // Outside row bytes, only the active-profile byte may differ, and only when the plan changes
    // the active profile. The size check covers blocks too short to contain that byte.
    if (esc.block.size() > ParamBlock::kActiveProfile)
        mayChange[ParamBlock::kActiveProfile] = plan.newActiveProfile != plan.currentActiveProfile;
    for (const ProfileRestore& p : plan.profiles) {
        // A profile that is not restored writes nothing, and each of its rows must say so with
        // NoProfile.
        if (p.fate != ProfileFate::Restored) {
            for (const RowRestore& r : p.rows)
                EXPECT_EQ(r.fate, RowFate::NoProfile);
            continue;
        }
        // Dereferenced without a check: every Restored profile is expected to have a position in
        // the ESC's block.
        const size_t at = *layout.profilePosition(p.index);
        for (const RowRestore& r : p.rows) {
            // A row without an ESC parameter has no byte to land in; NotOnEsc and Ambiguous are
            // the only fates that fit.
            if (!r.escParam) {
                EXPECT_TRUE(r.fate == RowFate::NotOnEsc || r.fate == RowFate::Ambiguous);
                continue;
            }
            // A row's byte sits at the profile start plus the ESC parameter index; for example, a
            // profile starting at P with escParam 13 puts its value at P + 13.
            const size_t pos = at + *r.escParam;
            ASSERT_LT(pos, plan.block.size());
            EXPECT_EQ(plan.block[pos], r.newRaw);
            EXPECT_EQ(esc.block[pos], r.currentRaw);
            // A carried row must keep the file's text even when its byte changes (Brake PWM goes
            // from raw 2 to raw 1). Any other fate must leave the ESC's byte unchanged.
            if (r.fate == RowFate::Carried) {
                EXPECT_EQ(r.newText, r.oldText) << r.label;
                mayChange[pos] = true;
            } else {
                EXPECT_EQ(r.newRaw, r.currentRaw) << r.label;
            }
        }
    }
    // A byte not marked by the active-profile check or by a carried row must equal the ESC's
    // original byte.
    for (size_t i = 0; i < esc.block.size(); ++i)
        if (!mayChange[i]) {
            ASSERT_EQ(plan.block[i], esc.block[i]) << "byte " << i;
        }

    // Read back as the pages show it.
    const SettingsFile back = makeSettingsFile(test::demoIdentity(DemoModel::ZentraGT), "",
                                               CmdReadParamsExt, plan.block, esc.table, "");
    // Decodes plan.block with the ESC's table, as the pages would show it after writing, and looks
    // up each carried row by its ESC parameter to confirm that the file's text shows up there.
    for (const ProfileRestore& p : plan.profiles) {
        // Skips profiles that the decoded file does not have, so indexing back.profiles stays in
        // range.
        if (p.fate != ProfileFate::Restored || p.index >= back.profiles.size())
            continue;
        for (const RowRestore& r : p.rows) {
            if (r.fate != RowFate::Carried)
                continue;
            const auto& rows = back.profiles[p.index].rows;
            const auto it = std::find_if(rows.begin(), rows.end(), [&r](const RowValue& v) {
                return v.paramIndex == *r.escParam;
            });
            ASSERT_NE(it, rows.end());
            EXPECT_EQ(it->text, r.oldText) << r.label;
        }
    }
}

// Each case edits two separate, fresh GT layouts, one for the ESC and one for the file; check then
// sees the plan along with the file it came from.
struct Case {
    const char* name;
    std::function<void(Layout&)> esc;   // the ESC's layout, from the GT's
    std::function<void(Layout&)> file;  // the file's layout, from the GT's
    // Runs after expectSound, so it only needs to cover what is specific to its case.
    std::function<void(const RowRestorePlan&, const SettingsFile&)> check;
};

// Leaves a layout as the plain GT.
void none(Layout&) {}

// The short form lists each row the write changes or does not carry over as the full form
// does, leaves out the carried rows the ESC already holds and counts them.
void expectShortForm(const RowRestorePlan& plan) {
    // In restored profiles, listed counts rows that change the ESC's byte or are not carried; kept
    // counts carried rows whose byte the ESC already holds.
    size_t listed = 0;
    size_t kept = 0;
    for (const ProfileRestore& p : plan.profiles) {
        if (p.fate != ProfileFate::Restored)
            continue;
        for (const RowRestore& r : p.rows)
            ++(r.changes() || r.fate != RowFate::Carried ? listed : kept);
    }
    const std::string full = formatRowRestorePlan(plan);
    const std::string brief = formatRowRestorePlan(plan, PlanRows::WhatMatters);
    size_t rowLines = 0;
    std::istringstream lines(brief);
    // Every line of the short form, except the "(not listed)." note, must appear verbatim as a
    // whole line of the full form.
    for (std::string line; std::getline(lines, line);) {
        // Row lines are recognised by their two-space indent, and there must be exactly one per
        // listed row.
        rowLines += line.starts_with("  ") ? 1 : 0;
        if (!line.ends_with("(not listed).")) {
            EXPECT_NE(full.find(line + "\n"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(rowLines, listed) << brief;
    // The note about kept values appears only when more than one row is kept, and it then names
    // the count, e.g. "5 rows keep".
    EXPECT_EQ(brief.find("keep the value the ESC has") != std::string::npos, kept > 1) << brief;
    if (kept > 1) {
        EXPECT_NE(brief.find(std::to_string(kept) + " rows keep"), std::string::npos) << brief;
    }
}

TEST(RowRestore, PlansTable) {
    const std::vector<Case> cases = {
        {"the same layout", none, none,
         [](const RowRestorePlan& plan, const SettingsFile& file) {
             // With identical layouts every row is carried and the active profile is written too,
             // so the block equals the file's block byte for byte.
             EXPECT_EQ(plan.carried(), kProfiles * kRows);
             EXPECT_TRUE(plan.complete());
             EXPECT_EQ(plan.escOnly(), 0u);
             // Every value and the active profile: the block is the file's again.
             EXPECT_EQ(plan.block, file.block);
         }},
        {"a row added",
         [](Layout& l) {
             // A row the file lacks: it becomes EscOnly in all 12 profiles, keeps its byte, and
             // leaves the carried count at 348.
             l.attribs.rows.push_back(
                 {29, "Start Power", demo::RowKind::Direct, 0, 1, demo::UnitPercent, 0, 50, {}});
             l.page("Throttle Settings").push_back(29);
         },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             EXPECT_EQ(plan.carried(), kProfiles * kRows);
             EXPECT_TRUE(plan.complete());
             EXPECT_EQ(plan.escOnly(), kProfiles);
             const RowRestore* added = findRow(*restored(plan, 3), "Start Power");
             ASSERT_NE(added, nullptr);
             EXPECT_EQ(added->fate, RowFate::EscOnly);
             EXPECT_EQ(added->escPage, "Throttle Settings");
             EXPECT_FALSE(added->changes());
         }},
        {"a row removed",
         [](Layout& l) {
             // Drops Quick Boot from the table and its parameter 9 from its page, so the file's
             // Quick Boot rows have no target.
             std::erase_if(l.attribs.rows,
                           [](const demo::RowDesc& r) { return r.name == "Quick Boot"; });
             std::erase(l.page("General Settings"), 9);
         },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             // Each profile loses one carried row to NotOnEsc, which makes the plan incomplete;
             // the summary names the row.
             EXPECT_EQ(plan.carried(), kProfiles * (kRows - 1));
             EXPECT_EQ(plan.notCarried(), kProfiles);
             EXPECT_EQ(countFate(plan, "Quick Boot", RowFate::NotOnEsc), kProfiles);
             EXPECT_FALSE(plan.complete());
             EXPECT_NE(summarizeRowRestore(plan).find("Quick Boot"), std::string::npos);
         }},
        {"a row moved to another page and parameter",
         [](Layout& l) {
             // Drag Brake moves from parameter 13 on Brake Settings to parameter 29 on Throttle
             // Settings. It is matched by label, carried with its text, and reported as moved.
             l.row("Drag Brake").param = 29;
             std::erase(l.page("Brake Settings"), 13);
             l.page("Throttle Settings").push_back(29);
         },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             EXPECT_TRUE(plan.complete());
             const RowRestore* moved = findRow(*restored(plan, 8), "Drag Brake");  // Crawler
             ASSERT_NE(moved, nullptr);
             EXPECT_EQ(moved->fate, RowFate::Carried);
             EXPECT_TRUE(moved->moved());
             EXPECT_EQ(moved->filePage, "Brake Settings");
             EXPECT_EQ(moved->escPage, "Throttle Settings");
             EXPECT_EQ(moved->fileParam, 13);
             EXPECT_EQ(moved->escParam, 29);
             EXPECT_EQ(moved->newText, "100%");
             EXPECT_NE(
                 formatRowRestorePlan(plan).find("moved from Brake Settings to Throttle Settings"),
                 std::string::npos);
         }},
        {"a value whose text no longer exists", [](Layout& l) { l.row("Turbo Delay").step = 10; },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             // gone counts file values that fall off the ESC's coarser grid. Each of them is
             // ValueGone, and together they make up the whole of notCarried.
             size_t gone = 0;
             for (const ProfileRestore& p : plan.profiles) {
                 const RowRestore* r = findRow(p, "Turbo Delay");
                 ASSERT_NE(r, nullptr);
                 // 0.00 Sec to 0.90 Sec in steps of 0.10 remain.
                 const bool onGrid = *r->oldRaw % 10 == 0;
                 EXPECT_EQ(r->fate, onGrid ? RowFate::Carried : RowFate::ValueGone) << r->oldText;
                 gone += onGrid ? 0 : 1;
             }
             EXPECT_GT(gone, 0u);
             EXPECT_EQ(plan.notCarried(), gone);
             // The uncarried value keeps the ESC's factory text, and the report names the file's
             // text that could not be written.
             EXPECT_NE(formatRowRestorePlan(plan).find("Turbo Delay: 0.00 Sec -> 0.00 Sec (not "
                                                       "carried over: the file's 0.05 Sec"),
                       std::string::npos);
         }},
        {"a value at another byte of a shorter choice list",
         [](Layout& l) {
             // The choice list now starts one entry later in the text table, so the same text sits
             // one byte lower: the file's raw 2 reads "1.6kHz" and is written as 1.
             demo::RowDesc& pwm = l.row("Brake PWM");
             pwm.min = 21;  // "1k" first: "600" is gone
             pwm.max = 7;
             pwm.choices = demo::texts::slice(demo::texts::pwmRates(), 1, 8);
         },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             EXPECT_TRUE(plan.complete());
             const RowRestore* r = findRow(*restored(plan, 0), "Brake PWM");
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->oldRaw, 2);
             EXPECT_EQ(r->newRaw, 1);
             EXPECT_EQ(r->newText, "1.6kHz");
         }},
        {"a text twice in a choice list: the ESC's byte stays",
         [](Layout& l) {
             // Three choices are appended to the text table, with min pointing at their start, so
             // "Normal" is reachable as both 0 and 2.
             demo::RowDesc& rotation = l.row("Motor Rotation");
             rotation.min = uint8_t(l.attribs.texts.size());
             rotation.max = 2;
             rotation.choices = {"Normal", "Reverse", "Normal"};
             l.attribs.texts.insert(l.attribs.texts.end(), rotation.choices.begin(),
                                    rotation.choices.end());
             l.params.profiles.back().bytes[5] = 2;  // the factory value: the second "Normal"
         },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             EXPECT_TRUE(plan.complete());
             // The file's raw 0 and the ESC's factory 2 both read "Normal", so the row counts as
             // carried but keeps the ESC's byte and changes nothing.
             EXPECT_EQ(countFate(plan, "Motor Rotation", RowFate::Carried), kProfiles);
             const RowRestore* r = findRow(*restored(plan, 0), "Motor Rotation");
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->oldRaw, 0);
             EXPECT_EQ(r->newRaw, 2);
             EXPECT_FALSE(r->changes());
         }},
        {"two rows of one label on different pages, the page decides",
         [](Layout& l) {
             // The two curves swap their parameters; both are called "Curve" on either side.
             l.row("Brake Curve").param = 17;
             l.row("Throttle Curve").param = 12;
             l.row("Brake Curve").name = "Curve";
             l.row("Throttle Curve").name = "Curve";
             // The page lists follow the swap, so each "Curve" stays on its own page while its
             // parameter changes.
             l.page("Brake Settings") = {10, 11, 17, 13, 14};
             l.page("Throttle Settings") = {15, 16, 12, 27, 18};
         },
         [](Layout& l) {
             l.row("Brake Curve").name = "Curve";
             l.row("Throttle Curve").name = "Curve";
         },
         [](const RowRestorePlan& plan, const SettingsFile&) {
             EXPECT_TRUE(plan.complete());
             EXPECT_EQ(plan.escOnly(), 0u);
             // In profile 6, each file curve is matched to the ESC row on the same page, so the
             // values land crosswise in parameters 17 and 12 and neither row counts as moved.
             const ProfileRestore& tcMod = *restored(plan, 6);
             const RowRestore* brake = findRow(tcMod, "Curve", "Brake Settings");
             const RowRestore* throttle = findRow(tcMod, "Curve", "Throttle Settings");
             ASSERT_TRUE(brake && throttle);
             EXPECT_EQ(brake->escParam, 17);
             EXPECT_EQ(brake->newRaw, 0x0C);
             EXPECT_FALSE(brake->moved());
             EXPECT_EQ(throttle->escParam, 12);
             EXPECT_EQ(throttle->newRaw, 0x0A);
         }},
        {"two rows of one label, neither on the file row's page",
         [](Layout& l) {
             // On the ESC, both curves are called "Curve", and the brake curve's parameter 12
             // leaves Brake Settings for Advanced Timing Settings.
             l.row("Brake Curve").name = "Curve";
             l.row("Throttle Curve").name = "Curve";
             l.movePage(12, "Brake Settings", "Advanced Timing Settings");
         },
         [](Layout& l) { l.row("Brake Curve").name = "Curve"; },
         [](const RowRestorePlan& plan, const SettingsFile&) {
             // The file's "Curve" is on Brake Settings, where neither ESC row is, so it is
             // Ambiguous. Both ESC rows stay EscOnly, and the file's "Throttle Curve" finds no
             // label on the ESC.
             EXPECT_EQ(countFate(plan, "Curve", RowFate::Ambiguous), kProfiles);
             EXPECT_EQ(countFate(plan, "Curve", RowFate::EscOnly), 2 * kProfiles);
             EXPECT_EQ(countFate(plan, "Throttle Curve", RowFate::NotOnEsc), kProfiles);
             EXPECT_EQ(plan.notCarried(), 2 * kProfiles);
         }},
        {"fewer profiles on the ESC", [](Layout& l) { l.profileCount(10); }, none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             // The plan still lists all 12 file profiles. Profiles 10 and 11 are NotOnEsc with all
             // 29 rows each, which adds 58 rows to notCarried.
             ASSERT_EQ(plan.profiles.size(), kProfiles);
             for (unsigned p : {10u, 11u}) {
                 EXPECT_EQ(plan.profiles[p].fate, ProfileFate::NotOnEsc);
                 EXPECT_EQ(plan.profiles[p].rows.size(), kRows);
             }
             EXPECT_EQ(plan.notCarried(), 2 * kRows);
             EXPECT_EQ(plan.carried(), 10 * kRows);
             // The file's active profile is not on the ESC: the ESC's stays.
             EXPECT_EQ(plan.newActiveProfile, plan.currentActiveProfile);
             EXPECT_NE(summarizeRowRestore(plan).find("2 profiles"), std::string::npos);
             EXPECT_NE(formatRowRestorePlan(plan).find("Profile #12_Custom 3: not on this ESC"),
                       std::string::npos);
         }},
        {"more profiles on the ESC",
         [](Layout& l) {
             // Adds two Spare profiles, so the ESC has two more profiles than the file.
             l.profileCount(14);
             l.params.profileNamesOffset = 0x01C0;
             l.params.pageTableOffset = 0x0300;
         },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             // Profiles 12 and 13 are NotInFile with no rows and carry ESC names such as
             // "#13_Spare". The file's active profile 11 exists on the ESC, so it is taken.
             ASSERT_EQ(plan.profiles.size(), 14u);
             for (unsigned p : {12u, 13u}) {
                 EXPECT_EQ(plan.profiles[p].fate, ProfileFate::NotInFile);
                 EXPECT_EQ(plan.profiles[p].index, p);
                 EXPECT_TRUE(plan.profiles[p].rows.empty());
                 EXPECT_EQ(plan.profiles[p].escName, "#" + std::to_string(p + 1) + "_Spare");
             }
             EXPECT_TRUE(plan.complete());
             EXPECT_EQ(plan.newActiveProfile, kFileActive);
         }},
        {"the simulator's GT after its two-stage update",
         [](Layout& l) {
             // Replaces both descriptions with the simulator's changed GT, which combines several
             // of the edits above in one layout.
             l.attribs = sim::changedGtAttribDesc();
             l.params = sim::changedGtParamDesc();
         },
         none,
         [](const RowRestorePlan& plan, const SettingsFile&) {
             EXPECT_EQ(countFate(plan, "Quick Boot", RowFate::NotOnEsc), kProfiles);
             EXPECT_EQ(countFate(plan, "Start Power", RowFate::EscOnly), kProfiles);
             EXPECT_EQ(countFate(plan, "Drag Brake", RowFate::Carried), kProfiles);
             const RowRestore* drag = findRow(*restored(plan, 0), "Drag Brake");
             ASSERT_NE(drag, nullptr);
             EXPECT_TRUE(drag->moved());
             EXPECT_EQ(drag->escPage, "Throttle Settings");
             EXPECT_GT(countFate(plan, "Turbo Delay", RowFate::ValueGone), 0u);
             // Start Power is new on the ESC, so its value must come from the ESC's own byte and
             // never from the file's Quick Boot byte.
             const RowRestore* power = findRow(*restored(plan, 0), "Start Power");
             ASSERT_NE(power, nullptr);
             // The file's "Quick Boot" byte does not become "Start Power".
             EXPECT_EQ(power->newText, "10%");
         }},
    };

    // Each case builds a fresh file and a fresh ESC, so no edit leaks from one case into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout fileLayout;
        // Set before the case edits the file layout, so fileOf encodes 11 as the file's active
        // profile.
        fileLayout.params.header[11] = kFileActive;
        c.file(fileLayout);
        const SettingsFile file = fileOf(fileLayout);

        Layout escLayout;
        c.esc(escLayout);
        // Runs after the case's edits, so a factory byte a case sets in the last profile (Motor
        // Rotation) spreads to every ESC profile.
        escLayout.factoryValues();
        const Esc esc{escLayout.block(), escLayout.table()};
        ASSERT_FALSE(esc.block.empty() || esc.table.empty());

        // The plan is checked three ways: by the general rules, by the case's own check, and by
        // its short form.
        const RowRestorePlan plan = planRowRestore(file, esc.block, esc.table);
        expectSound(plan, esc);
        c.check(plan, file);
        expectShortForm(plan);
        // Profiles pair by index, in the file's order, and their names are noted.
        EXPECT_EQ(plan.profiles[0].fileName, "#01_Off Road 2WD Blinky");
        EXPECT_EQ(plan.profiles[0].escName, "#01_Off Road 2WD Blinky");
    }
}

// decideRestore chooses between ByteExact, ByRow and Refused from the model codes, model names and
// what the block and table hold.
TEST(RowRestore, DecidesHowAFileGoesBack) {
    Layout gt;
    const Bytes gtBlock = gt.block();
    const Bytes gtTable = gt.table();
    Layout changed;
    changed.attribs = sim::changedGtAttribDesc();
    changed.params = sim::changedGtParamDesc();
    const Bytes changedBlock = changed.block();
    const Bytes changedTable = changed.table();
    // Only XL's encoded block and table are used, as a layout from another model.
    Layout xl;
    xl.attribs = demo::demoAttribDesc(DemoModel::ZentraXL);
    xl.params = demo::demoParamDesc(DemoModel::ZentraXL);

    const SettingsFile file = fileOf(gt);
    // A copy with its profiles cleared, used to reach the refusal for a file without rows.
    SettingsFile withoutRows = file;
    withoutRows.profiles.clear();
    // Copies the GT file under another model code and name, for the database-name cases.
    const auto named = [&file](uint8_t code, std::string name) {
        SettingsFile f = file;
        f.source.modelCode = code;
        f.source.modelName = std::move(name);
        return f;
    };

    // Each case gives the ESC's model code, its name, block and table, the expected mode, and the
    // words its reason must contain.
    struct Case {
        const char* name;
        SettingsFile file;
        uint8_t device;
        std::string deviceName;
        Bytes block;
        Bytes table;
        RestoreMode mode;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {"the same model and layout",
         file,
         kGtCode,
         "Zentra GT",
         gtBlock,
         gtTable,
         RestoreMode::ByteExact,
         {}},
        {"the GT's other code, same layout",
         file,
         kGtSecondCode,
         "Zentra GT",
         gtBlock,
         gtTable,
         RestoreMode::ByRow,
         {"0x5A", "0x5B"}},
        {"the GT's other code after its update",
         file,
         kGtSecondCode,
         "",
         changedBlock,
         changedTable,
         RestoreMode::ByRow,
         {"0x5B"}},
        {"the same code with other tables",
         file,
         kGtCode,
         "Zentra GT",
         changedBlock,
         changedTable,
         RestoreMode::ByRow,
         {"profiles of"}},
        {"another Zentra model",
         file,
         'j',
         "Zentra XL",
         xl.block(),
         xl.table(),
         RestoreMode::Refused,
         {"Zentra GT (model code 0x5A)", "Zentra XL (model code 0x6A)", "another product"}},
        {"a database model named like a Zentra",
         file,
         0x70,
         "Zentra GT",
         gtBlock,
         gtTable,
         RestoreMode::Refused,
         {"another product"}},
        {"one database name, two codes",
         named(0x70, "Volt 8"),
         0x71,
         "Volt 8",
         gtBlock,
         gtTable,
         RestoreMode::ByRow,
         {"0x70"}},
        {"two database names",
         named(0x70, "Volt 8"),
         0x71,
         "Volt 9",
         gtBlock,
         gtTable,
         RestoreMode::Refused,
         {"Volt 8", "Volt 9"}},
        {"two new models",
         named(0x70, "New Model"),
         0x71,
         "New Model",
         gtBlock,
         gtTable,
         RestoreMode::Refused,
         {"another product"}},
        {"two unnamed models",
         named(0x70, ""),
         0x71,
         "",
         gtBlock,
         gtTable,
         RestoreMode::Refused,
         {"Model 0x70", "Model 0x71"}},
        {"a file without rows",
         withoutRows,
         kGtSecondCode,
         "Zentra GT",
         changedBlock,
         changedTable,
         RestoreMode::Refused,
         {"no rows"}},
        {"an ESC without a table",
         file,
         kGtSecondCode,
         "Zentra GT",
         changedBlock,
         {},
         RestoreMode::Refused,
         {"describes no settings rows"}},
        {"an ESC without profiles",
         file,
         kGtSecondCode,
         "Zentra GT",
         Bytes(8, 0),
         changedTable,
         RestoreMode::Refused,
         {"no profiles"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ESC identity is the GT's in every case except for the model code.
        DeviceIdentity device = test::demoIdentity(DemoModel::ZentraGT);
        device.modelCode = c.device;
        const RestoreDecision d = decideRestore(c.file, device, c.deviceName, c.block, c.table);
        EXPECT_EQ(d.mode, c.mode) << d.reason;
        // The reason is empty exactly when the mode is ByteExact; every other decision must
        // explain itself.
        EXPECT_EQ(d.reason.empty(), c.mode == RestoreMode::ByteExact) << d.reason;
        for (const std::string& word : c.says)
            EXPECT_NE(d.reason.find(word), std::string::npos) << d.reason;
    }
}

// Whatever the blocks and the file hold, the plan reads only inside them (the sanitizers watch)
// and changes no byte outside the rows it reports.
TEST(RowRestore, OddInputsStayInside) {
    const test::DemoDevice gt(DemoModel::ZentraGT);
    const SettingsFile good = gt.file();
    // A fixed seed makes the 200 rounds repeat identically from run to run.
    std::mt19937 random(35);
    const auto byte = [&random] { return uint8_t(random() & 0xFF); };
    // Writes random bytes at random positions. In one call in four it then truncates the result to
    // a random length from 0 up to its full size.
    const auto mutated = [&](Bytes bytes, size_t flips) {
        if (!bytes.empty())
            for (size_t i = 0; i < flips; ++i)
                bytes[random() % bytes.size()] = byte();
        if (random() % 4 == 0)
            bytes.resize(random() % (bytes.size() + 1));
        return bytes;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Esc esc{mutated(gt.block, random() % 40), mutated(gt.attribTable, random() % 40)};
        // Every tenth round, the ESC block is replaced with up to 63 zero bytes hit by 64 random
        // writes, so it is likely to have no usable profiles.
        if (round % 10 == 0)
            esc.block = mutated(Bytes(random() % 64, 0), 64);
        SettingsFile file = good;
        file.block = mutated(file.block, random() % 20);
        for (ProfileValues& p : file.profiles) {
            // About one profile in eight gets an index up to 299, far beyond any profile count.
            if (random() % 8 == 0)
                p.index = random() % 300;
            for (RowValue& r : p.rows) {
                // Each of the six edits happens with a chance of one in twelve: an empty label, a
                // duplicate "Curve" label, an empty or one-byte text, or a random parameter or raw
                // byte.
                switch (random() % 12) {
                    case 0:
                        r.label.clear();
                        break;
                    case 1:
                        r.label = "Curve";
                        break;
                    case 2:
                        r.text.clear();
                        break;
                    case 3:
                        r.text = std::string(1, char(byte()));
                        break;
                    case 4:
                        r.paramIndex = byte();
                        break;
                    case 5:
                        r.raw = byte();
                        break;
                    default:
                        break;
                }
            }
        }
        const RowRestorePlan plan = planRowRestore(file, esc.block, esc.table);
        ASSERT_EQ(plan.block.size(), esc.block.size());
        const ParamBlock layout(esc.block);
        std::vector<bool> reported(esc.block.size(), false);
        // The active-profile byte may always change, so it counts as reported whenever the block
        // is long enough to hold it.
        if (esc.block.size() > ParamBlock::kActiveProfile)
            reported[ParamBlock::kActiveProfile] = true;
        for (const ProfileRestore& p : plan.profiles)
            for (const RowRestore& r : p.rows)
                if (r.escParam && p.fate == ProfileFate::Restored)
                    reported[*layout.profilePosition(p.index) + *r.escParam] = true;
        for (size_t i = 0; i < esc.block.size(); ++i)
            if (!reported[i]) {
                ASSERT_EQ(plan.block[i], esc.block[i]) << "byte " << i;
            }
        // Formatting and summarising must give text for any plan, even one built from damaged
        // input.
        EXPECT_FALSE(formatRowRestorePlan(plan).empty());
        EXPECT_FALSE(summarizeRowRestore(plan).empty());
        // The decision is made only to run decideRestore over these inputs; its result is not
        // checked.
        DeviceIdentity device = gt.identity;
        device.modelCode = kGtSecondCode;
        (void)decideRestore(file, device, "", esc.block, esc.table);
    }
}

}  // namespace
}  // namespace torvik::settings
