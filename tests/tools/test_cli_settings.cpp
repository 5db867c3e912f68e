// torvik-cli's settings commands and the backup before a flash, through USBDevice and the fake
// adapter to a simulator that describes itself as one of the demo models.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "demo/demo_tables.h"
#include "link/data_block.h"
#include "link/torvik_link_core.h"
#include "pages/model/param_block.h"
#include "settings/model/backup_store.h"
#include "settings/model/settings_file.h"
#include "sim/changed_tables.h"
#include "sim/demo_device.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/firmware_images.h"
#include "tools/cli.h"

namespace torvik {
namespace {

namespace fs = std::filesystem;
using demo::DemoModel;

// Substring test behind nearly every expectation on the CLI's output.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Counts matching lines, not occurrences: a line that holds part twice counts once. getline also
// returns a last line that has no trailing newline, so that line is counted too.
size_t countLines(const std::string& text, const std::string& part) {
    size_t n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        n += has(line, part) ? 1 : 0;
    return n;
}

// Binary mode returns the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Creates or truncates the file and writes the bytes unchanged.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// What run() hands the CLI as standard input. terminal says whether that input counts as an
// interactive terminal, and run() passes it for both of the Environment's last two flags.
struct Input {
    std::string typed;
    bool terminal = false;
};

// Each test gets its own folder, named by process id, with XDG_DATA_HOME and XDG_STATE_HOME
// pointing inside it. Backups and the flash journal therefore land in that folder, and the
// destructor removes them.
struct CliSettings : ::testing::Test {
    CliSettings()
        : dir(fs::temp_directory_path() / ("torvik-cli-settings-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        clock.setRealPace(40);  // the tool's worker and its requests share the manual clock
        // Every test starts with a Zentra GT. Calling useModel again replaces the simulator with a
        // new one.
        useModel(DemoModel::ZentraGT);
    }
    ~CliSettings() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_STATE_HOME");
        fs::remove_all(dir);
    }

    void useModel(DemoModel model) {
        device = std::make_unique<sim::EscSimulator>();
        sim::setUpDemoDevice(*device, model);
    }
    // Each call builds a fresh FakeHidAdapter over the same simulator and clock, so device state
    // carries from one run to the next. out and err are cleared first, so they hold only this
    // run's text.
    int run(std::vector<std::string> args, const Input& input = {}) {
        out.str("");
        err.str("");
        sim::FakeHidAdapter adapter(*device, clock);
        // Set by tests whose commands must work without a device.
        if (unplugged)
            adapter.unplug();
        std::istringstream in(input.typed);
        cli::Environment env{adapter, clock, out, err, in, input.terminal, input.terminal};
        return cli::run(args, env);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Fails the test on a parse error but still returns an empty file, so the caller keeps
    // running.
    static settings::SettingsFile load(const std::string& p) {
        settings::ParseResult r = settings::loadSettingsFile(p);
        EXPECT_TRUE(r.file) << r.error;
        return r.file ? *r.file : settings::SettingsFile{};
    }
    // Dereferences without a check: the simulator must hold a block for code.
    const std::vector<uint8_t>& block(uint8_t code = CmdReadParamsExt) const {
        return *device->block(code);
    }
    // True if the simulator holds a last write for either the basic or the extended write code.
    bool wroteParams() const {
        return device->lastWrite(CmdWriteParams) || device->lastWrite(CmdWriteParamsExt);
    }

    fs::path dir;
    ManualClock clock;
    std::unique_ptr<sim::EscSimulator> device;
    bool unplugged = false;
    std::ostringstream out;
    std::ostringstream err;
};

// A row whose stored byte the test changes on the device, with the line the comparison should
// show for it (the device's new value first, the saved file's value second).
struct ChangedRow {
    // Offset into the whole parameter block: the profile's start plus the row's parameter index.
    size_t at;
    // The byte the device gets, taken from another profile of the same file.
    uint8_t value;
    std::string line;
};

struct Changes {
    std::vector<ChangedRow> rows;
    std::string listed;  // the comparison's lines for them, under their profiles' headings
};

// Up to two rows in each of profiles 1 and 2 take the value another profile of the saved file
// has for them, so every text the comparison shows comes from the file's own rows.
Changes changeRows(const settings::SettingsFile& file) {
    Changes changes;
    // The layout of the file's own block gives each profile's start offset.
    const ParamBlock layout(file.block);
    // Only the first two profiles (indexes 0 and 1) are changed, and each one's heading goes into
    // listed even if no row of it qualifies.
    for (unsigned target = 0; target < 2; ++target) {
        const settings::ProfileValues& mine = file.profiles.at(target);
        changes.listed += "Profile " + mine.name + "\n";
        size_t taken = 0;
        // At most two rows per profile, so at most four in all; the callers expect exactly four.
        for (size_t r = 0; r < mine.rows.size() && taken < 2; ++r) {
            const settings::RowValue& row = mine.rows[r];
            for (const settings::ProfileValues& donor : file.profiles) {
                // at() requires every profile to have the row at the same index, and it throws
                // otherwise.
                const settings::RowValue& other = donor.rows.at(r);
                // A donor qualifies only if both its byte and its text differ and neither text is
                // empty, so the change shows as a visible line. The profile itself never
                // qualifies, since its raw byte equals its own.
                if (other.raw == row.raw || other.text == row.text || other.text.empty() ||
                    row.text.empty())
                    continue;
                // For example, a row labelled L with file text B and donor text A gives the line "
                // L: A -> B".
                const std::string line =
                    "  " + row.label + ": " + other.text + " -> " + row.text + "\n";
                // profilePosition is dereferenced without a check, so the layout must have
                // profiles 0 and 1.
                changes.rows.push_back(
                    {*layout.profilePosition(target) + row.paramIndex, other.raw, line});
                changes.listed += line;
                ++taken;
                // One donor per row is enough.
                break;
            }
        }
    }
    return changes;
}

// For each model: save the settings, change four rows on the device, then load with --yes. The
// write must use the code that matches the read code, and afterwards the device block must equal
// the file again.
TEST_F(CliSettings, SaveChangeLoadRestoresTheBlockForEachModel) {
    const struct {
        DemoModel model;
        uint8_t readCode;
    } cases[] = {
        {DemoModel::ZentraGT, CmdReadParamsExt},
        {DemoModel::ZentraMini, CmdReadParamsExt},
        {DemoModel::ZentraXL, CmdReadParamsExt},
        {DemoModel::ZentraMini, CmdReadParams},  // a device that leaves 0x83 unanswered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(demo::demoModelInfo(c.model).name) + " " +
                     std::to_string(c.readCode));
        useModel(c.model);
        // With the extended read unanswered, the tool reads with the basic code, and the basic
        // write code is then expected.
        if (c.readCode == CmdReadParams)
            device->faults().noAnswerCodes.insert(CmdReadParamsExt);
        const std::string saved = path("saved.tvsettings");
        ASSERT_EQ(run({"save-settings", saved}), 0) << err.str();
        EXPECT_TRUE(has(out.str(), demo::demoModelInfo(c.model).name.data())) << out.str();
        const settings::SettingsFile file = load(saved);
        // The saved file holds exactly the block that the device answers for that read code.
        ASSERT_EQ(file.block, block(c.readCode));
        EXPECT_EQ(file.source.readCode, c.readCode);
        EXPECT_EQ(file.source.modelCode, demo::demoModelInfo(c.model).modelCode);

        std::vector<uint8_t> changed = block(c.readCode);
        const Changes changes = changeRows(file);
        // Every demo model must offer four donor rows; otherwise the expected listing would be
        // short.
        ASSERT_EQ(changes.rows.size(), 4u);
        for (const ChangedRow& row : changes.rows)
            changed[row.at] = row.value;
        device->setBlock(c.readCode, changed);

        ASSERT_EQ(run({"load-settings", saved, "--yes"}), 0) << err.str();
        const uint8_t writeCode = c.readCode == CmdReadParams ? CmdWriteParams : CmdWriteParamsExt;
        const uint8_t otherCode = c.readCode == CmdReadParams ? CmdWriteParamsExt : CmdWriteParams;
        ASSERT_NE(device->lastWrite(writeCode), nullptr);
        EXPECT_EQ(*device->lastWrite(writeCode), file.block);
        // The other write code is never used.
        EXPECT_EQ(device->lastWrite(otherCode), nullptr);
        EXPECT_EQ(block(c.readCode), file.block);
        EXPECT_TRUE(has(out.str(), changes.listed)) << changes.listed << "\n" << out.str();
        // Exactly the changed rows are listed, no others.
        EXPECT_EQ(countLines(out.str(), " -> "), changes.rows.size()) << out.str();
        EXPECT_TRUE(has(out.str(), "read back")) << out.str();
    }
}

// Without --yes an answer is taken only from a terminal. "no" or empty input refuses, "yes"
// writes, and when nothing differs, --yes writes nothing and still exits 0.
TEST_F(CliSettings, WritesOnlyAfterConfirmation) {
    ASSERT_EQ(run({"save-settings", path("s.tvsettings")}), 0) << err.str();
    const std::vector<uint8_t> original = block();
    std::vector<uint8_t> changed = original;
    const Changes changes = changeRows(load(path("s.tvsettings")));
    // Only the first changed row is applied, so each comparison shows a single line.
    changed[changes.rows.at(0).at] = changes.rows.at(0).value;

    const struct {
        const char* name;
        std::vector<std::string> args;
        Input input;
        bool deviceChanged;
        int status;
        bool written;
        const char* message;
    } cases[] = {
        {"no --yes, not a terminal",
         {},
         {"yes\n", false},
         true,
         1,
         false,
         "not written (use --yes)"},
        {"typed no", {}, {"no\n", true}, true, 1, false, "not written"},
        {"typed nothing", {}, {"", true}, true, 1, false, "not written"},
        {"typed yes", {}, {"yes\n", true}, true, 0, true, ""},
        {"nothing to change", {"--yes"}, {}, false, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device for each case, so a write in one case cannot change the block the next
        // case starts from.
        useModel(DemoModel::ZentraGT);
        if (c.deviceChanged)
            device->setBlock(CmdReadParamsExt, changed);
        std::vector<std::string> args = {"load-settings", path("s.tvsettings")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args, c.input), c.status) << err.str();
        EXPECT_EQ(wroteParams(), c.written);
        // After a write the block is the file's (original) again. A refused case keeps the changed
        // block, and an unchanged device stays original either way.
        EXPECT_EQ(block(), c.written || !c.deviceChanged ? original : changed);
        // For cases whose message is empty, has() finds "" at offset 0, so the error text goes
        // unchecked.
        EXPECT_TRUE(has(err.str(), c.message)) << err.str();
        // The comparison is shown before any question.
        EXPECT_EQ(countLines(out.str(), " -> "), c.deviceChanged ? 1u : 0u) << out.str();
    }
}

TEST_F(CliSettings, RefusedFilesWriteNothing) {
    ASSERT_EQ(run({"save-settings", path("gt.tvsettings")}), 0) << err.str();
    const std::string text = readText(path("gt.tvsettings"));
    useModel(DemoModel::ZentraXL);
    ASSERT_EQ(run({"save-settings", path("xl.tvsettings")}), 0) << err.str();
    useModel(DemoModel::ZentraGT);

    // The same device with a longer block: the GT's file no longer fits it.
    settings::SettingsFile longer = load(path("gt.tvsettings"));
    // Two extra bytes: the file still parses but is longer than the device's block.
    longer.block.insert(longer.block.end(), {0, 0});
    ASSERT_EQ(settings::saveSettingsFile(longer, path("long.tvsettings")), "");

    std::string newer = text;
    // Depends on the saver writing exactly this spacing. The 18 characters replaced are the quoted
    // key, the colon, the space and the digit.
    const size_t version = newer.find("\"formatVersion\": 1");
    ASSERT_NE(version, std::string::npos) << text;
    newer.replace(version, 18, "\"formatVersion\": 7");
    writeText(dir / "newer.tvsettings", newer);
    writeText(dir / "cut.tvsettings", text.substr(0, text.size() / 2));
    std::string noise(3000, '\0');
    // Bytes 0..250 that are not a settings file; for example, i = 0 gives 13 and i = 1 gives 7932
    // % 251 = 151.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    writeText(dir / "noise.tvsettings", noise);

    const struct {
        const char* file;
        bool deviceRead;  // refused only once the device's settings are known
    } cases[] = {
        {"xl.tvsettings", true},   {"long.tvsettings", true},   {"newer.tvsettings", false},
        {"cut.tvsettings", false}, {"noise.tvsettings", false}, {"missing.tvsettings", false},
    };
    // Files that fail to parse are refused before the device is read. The XL file and the longer
    // block need the device's block before they are seen not to fit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int readsBefore = device->readRequests(CmdReadParamsExt);
        EXPECT_EQ(run({"load-settings", path(c.file), "--yes"}), 1);
        EXPECT_FALSE(wroteParams());
        EXPECT_TRUE(has(err.str(), c.file)) << err.str();
        EXPECT_EQ(device->readRequests(CmdReadParamsExt) > readsBefore, c.deviceRead);
        EXPECT_EQ(out.str(), "");
    }
    // Without --yes as well, a newer format version is reported as newer.
    EXPECT_EQ(run({"load-settings", path("newer.tvsettings")}), 1);
    EXPECT_TRUE(has(err.str(), "newer")) << err.str();
}

// --profile 3:1 counts from 1: the file's third profile goes into the device's first slot, and
// every other byte stays as it was.
TEST_F(CliSettings, CopiesOneProfileIntoAnotherSlot) {
    ASSERT_EQ(run({"save-settings", path("s.tvsettings")}), 0) << err.str();
    const settings::SettingsFile file = load(path("s.tvsettings"));
    const std::vector<uint8_t> before = block();
    const ParamBlock layout(before);
    const size_t size = layout.profileSize();
    const size_t from = *layout.profilePosition(2);
    const size_t to = *layout.profilePosition(0);
    // The two slots must differ, or the copy would change nothing.
    ASSERT_NE(std::vector<uint8_t>(before.begin() + from, before.begin() + from + size),
              std::vector<uint8_t>(before.begin() + to, before.begin() + to + size));

    ASSERT_EQ(run({"load-settings", path("s.tvsettings"), "--profile", "3:1", "--yes"}), 0)
        << err.str();
    std::vector<uint8_t> expected = before;
    std::copy(before.begin() + from, before.begin() + from + size, expected.begin() + to);
    EXPECT_EQ(block(), expected);
    ASSERT_NE(device->lastWrite(CmdWriteParamsExt), nullptr);
    // Only the first profile's rows are listed, with the third profile's texts as the new ones.
    EXPECT_TRUE(has(out.str(), file.profiles[0].name)) << out.str();
    EXPECT_FALSE(has(out.str(), file.profiles[2].name)) << out.str();
    EXPECT_GT(countLines(out.str(), " -> "), 0u);

    useModel(DemoModel::ZentraGT);
    // The GT has 12 profiles, so slot 13 is refused and nothing is written.
    EXPECT_EQ(run({"load-settings", path("s.tvsettings"), "--profile", "1:13", "--yes"}), 1);
    EXPECT_TRUE(has(err.str(), "12 profiles")) << err.str();
    EXPECT_FALSE(wroteParams());
}

// A write whose block cannot be read back is reported as unchecked, with the read's failure.
TEST_F(CliSettings, SaysWhenAWriteCannotBeReadBack) {
    ASSERT_EQ(run({"save-settings", path("s.tvsettings")}), 0) << err.str();
    const settings::SettingsFile file = load(path("s.tvsettings"));
    const ChangedRow row = changeRows(file).rows.at(0);
    std::vector<uint8_t> changed = file.block;
    changed[row.at] = row.value;
    // The change goes into the block of the basic read, the only read this device answers.
    device->setBlock(CmdReadParams, changed);
    // It answers the basic read alone: the file's block goes out with 0xA2 and is read back
    // with 0x83.
    device->faults().noAnswerCodes.insert(CmdReadParamsExt);

    // Exit 4 here: the write went out, but the read back failed.
    EXPECT_EQ(run({"load-settings", path("s.tvsettings"), "--yes"}), 4);
    ASSERT_NE(device->lastWrite(CmdWriteParamsExt), nullptr);
    EXPECT_EQ(*device->lastWrite(CmdWriteParamsExt), file.block);
    EXPECT_TRUE(has(out.str(), "settings write: done")) << out.str();
    EXPECT_TRUE(has(err.str(),
                    "parameter block not read\ntorvik-cli: the write could not be "
                    "checked\n"))
        << err.str();
    // The read-back result line is absent, since no block came back.
    EXPECT_FALSE(has(out.str(), "read back:")) << out.str();
}

// With one file, diff-settings compares it with the connected ESC; with two files, no device is
// used.
TEST_F(CliSettings, DiffsTwoFilesOrAFileAndTheDevice) {
    ASSERT_EQ(run({"save-settings", path("a.tvsettings")}), 0) << err.str();
    const Changes changes = changeRows(load(path("a.tvsettings")));
    std::vector<uint8_t> changed = block();
    for (const ChangedRow& row : changes.rows)
        changed[row.at] = row.value;
    device->setBlock(CmdReadParamsExt, changed);
    ASSERT_EQ(run({"save-settings", path("b.tvsettings")}), 0) << err.str();

    // The device (as b) against a: the same lines a load of a would show.
    ASSERT_EQ(run({"diff-settings", path("a.tvsettings")}), 0) << err.str();
    EXPECT_TRUE(has(out.str(), changes.listed)) << changes.listed << "\n" << out.str();
    EXPECT_EQ(countLines(out.str(), " -> "), changes.rows.size());

    // Two files need no device; b -> a shows the same changes from the files' own rows.
    unplugged = true;
    // Takes the text after the line holding "+++". The headers name different sources, so only the
    // body is compared.
    const std::string deviceView = out.str().substr(out.str().find('\n', out.str().find("+++")));
    ASSERT_EQ(run({"diff-settings", path("b.tvsettings"), path("a.tvsettings")}), 0) << err.str();
    EXPECT_EQ(out.str().substr(out.str().find('\n', out.str().find("+++"))), deviceView);
    // A file compared with itself gives no change lines.
    ASSERT_EQ(run({"diff-settings", path("a.tvsettings"), path("a.tvsettings")}), 0);
    EXPECT_EQ(countLines(out.str(), " -> "), 0u);

    useModel(DemoModel::ZentraXL);
    unplugged = false;
    ASSERT_EQ(run({"save-settings", path("xl.tvsettings")}), 0) << err.str();
    EXPECT_EQ(run({"diff-settings", path("a.tvsettings"), path("xl.tvsettings")}), 1);
    EXPECT_TRUE(has(err.str(), "different models")) << err.str();
    // The device is now the XL, so comparing the GT file with it fails as well.
    EXPECT_EQ(run({"diff-settings", path("a.tvsettings")}), 1);
}

// The row of `label` in `profile`; null when there is none.
const settings::RowValue* rowNamed(const settings::ProfileValues& profile,
                                   const std::string& label) {
    // With duplicate labels the first row wins.
    for (const settings::RowValue& row : profile.rows)
        if (row.label == label)
            return &row;
    return nullptr;
}

// A Zentra GT at level 13 backs its settings up before a write that brings it back as the GT's
// second model code with another settings layout ("Quick Boot" gone, "Start Power" new, "Drag
// Brake" on another page, "Turbo Delay" in coarser steps). The backup then goes back by row.
TEST_F(CliSettings, RestoresABackupByRowAfterAnUpdateChangedTheLayout) {
    sim::SimIdentity gt = sim::demoIdentity(DemoModel::ZentraGT);
    gt.featureLevel = 13;
    device->setIdentity(gt);
    sim::changeGtTablesOnUpdate(*device);
    // The image carries the second model code, which differs from the running one; the flash below
    // therefore needs --force.
    const auto image = testing::makeContainer(1028, 9, 2 * 1028, -1, sim::kGtSecondCode);
    std::ofstream(path("second.fwu"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
    ASSERT_TRUE(device->addKnownFirmware(image));
    ASSERT_EQ(run({"flash", path("second.fwu"), "--force"}), 0) << err.str();
    ASSERT_EQ(device->identity().modelCode, sim::kGtSecondCode);
    // The flash's automatic backup is the only file in the store, and it was taken under the old
    // layout.
    const auto backups = settings::BackupStore::defaultFolder();
    ASSERT_TRUE(backups);
    ASSERT_EQ(settings::BackupStore(*backups).list().size(), 1u);
    const std::string backup = settings::BackupStore(*backups).list()[0].path.string();
    const settings::SettingsFile before = load(backup);
    const std::vector<uint8_t> updated = block();
    ASSERT_NE(updated.size(), 0u);

    // The comparison with the ESC is the restore by row: the carried rows that change are listed.
    ASSERT_EQ(run({"diff-settings", backup}), 0) << err.str();
    EXPECT_TRUE(has(out.str(), "--- the connected ESC (Zentra GT 0x5B)\n")) << out.str();
    EXPECT_TRUE(has(out.str(),
                    "The byte-exact restore does not apply: the file is for Zentra GT "
                    "(model code 0x5A); the connected ESC is Zentra GT (model code "
                    "0x5B).\nRestore by row and value:\n"))
        << out.str();
    EXPECT_GT(countLines(out.str(), "(carried over)"), 0u) << out.str();
    EXPECT_TRUE(has(out.str(), "(carried over; moved from Brake Settings to Throttle Settings)"))
        << out.str();

    // Without --by-row: the plan says why, nothing is written.
    EXPECT_EQ(run({"load-settings", backup, "--yes"}), 1);
    EXPECT_FALSE(wroteParams());
    EXPECT_EQ(block(), updated);
    EXPECT_TRUE(has(err.str(), backup + " does not fit the connected ESC byte for byte: the file "
                                        "is for Zentra GT (model code 0x5A)"))
        << err.str();
    // One "Quick Boot: " line per profile: the file has that row in every profile, and the ESC has
    // it in none.
    EXPECT_EQ(countLines(err.str(), "Quick Boot: "), before.profiles.size()) << err.str();
    EXPECT_TRUE(has(err.str(), "not written; --by-row writes it by row\n")) << err.str();
    // --by-row still needs the answer.
    EXPECT_EQ(run({"load-settings", backup, "--by-row"}), 1);
    EXPECT_TRUE(has(err.str(), "not written (use --yes)")) << err.str();
    EXPECT_FALSE(wroteParams());

    // Written and read back; exit 3 because the new firmware has no "Quick Boot" row.
    EXPECT_EQ(run({"load-settings", backup, "--by-row", "--yes"}), 3) << err.str();
    ASSERT_NE(device->lastWrite(CmdWriteParamsExt), nullptr);
    EXPECT_TRUE(has(out.str(), "Restore by row and value:\n")) << out.str();
    EXPECT_TRUE(has(out.str(), "read back: the ESC holds the written settings\n")) << out.str();
    EXPECT_TRUE(has(out.str(), "not: Quick Boot")) << out.str();
    EXPECT_TRUE(has(err.str(), "rows of the file were not carried over")) << err.str();

    // The ESC now shows the file's value in every row it still has, but values of "Turbo Delay"
    // its coarser steps do not reach, each of which the plan named.
    const std::string plan = out.str();
    ASSERT_EQ(run({"save-settings", path("after.tvsettings")}), 0) << err.str();
    const settings::SettingsFile after = load(path("after.tvsettings"));
    ASSERT_EQ(after.profiles.size(), before.profiles.size());
    // Counts the rows whose text survived the restore unchanged.
    size_t same = 0;
    for (size_t p = 0; p < before.profiles.size(); ++p) {
        for (const settings::RowValue& row : before.profiles[p].rows) {
            SCOPED_TRACE(before.profiles[p].name + " " + row.label);
            const settings::RowValue* now = rowNamed(after.profiles[p], row.label);
            // The only row the new layout may lack is Quick Boot.
            if (now == nullptr) {
                EXPECT_EQ(row.label, "Quick Boot");
                continue;
            }
            if (now->text == row.text) {
                ++same;
                continue;
            }
            // Any other difference may only be Turbo Delay, and the plan must have named the
            // file's value as not carried over.
            EXPECT_EQ(row.label, "Turbo Delay");
            EXPECT_TRUE(has(plan, "(not carried over: the file's " + row.text)) << plan;
        }
    }
    // More than 20 rows per profile must match, so the loop cannot pass by skipping most of them.
    EXPECT_GT(same, 20 * before.profiles.size());

    // Against the ESC again: nothing carried is left to change.
    ASSERT_EQ(run({"diff-settings", backup}), 0) << err.str();
    EXPECT_EQ(countLines(out.str(), "(carried over"), 0u) << out.str();
    EXPECT_TRUE(has(out.str(), "rows keep the value the ESC has (not listed)")) << out.str();

    // The two files by row: the row gone, the row added, the row moved.
    unplugged = true;
    // The backup is of the first model code and after.tvsettings of the second; with both as
    // files, no device is needed.
    ASSERT_EQ(run({"diff-settings", backup, path("after.tvsettings")}), 0) << err.str();
    EXPECT_TRUE(has(out.str(), "Compared by row: the files are of different models")) << out.str();
    EXPECT_EQ(countLines(out.str(), "Quick Boot: "), before.profiles.size()) << out.str();
    // Quick Boot exists only in the backup and Start Power only in the later file, one line per
    // profile for each.
    EXPECT_EQ(countLines(out.str(), "(only in " + backup + ")"), before.profiles.size());
    EXPECT_EQ(countLines(out.str(), "(only in " + path("after.tvsettings") + ")"),
              before.profiles.size());
    EXPECT_EQ(countLines(out.str(), "Drag Brake: "), before.profiles.size());
    EXPECT_EQ(countLines(out.str(), "(moved from Brake Settings to Throttle Settings)"),
              before.profiles.size());
    unplugged = false;

    // A file of the new layout under the first code carries every row: exit 0.
    settings::SettingsFile sameLayout = after;
    // 'Z' is the backup's code 0x5A, so this file has the new layout under the first model code.
    sameLayout.source.modelCode = 'Z';
    ASSERT_EQ(settings::saveSettingsFile(sameLayout, path("z.tvsettings")), "");
    std::vector<uint8_t> changed = after.block;
    // One row is changed on the device, so the by-row load has something to write.
    const ChangedRow row = changeRows(after).rows.at(0);
    changed[row.at] = row.value;
    device->setBlock(CmdReadParamsExt, changed);
    // Exit 0 because every row of this file exists on the ESC.
    EXPECT_EQ(run({"load-settings", path("z.tvsettings"), "--by-row", "--yes"}), 0) << err.str();
    EXPECT_EQ(block(), after.block);
    EXPECT_TRUE(has(out.str(), "every row of the file")) << out.str();
    EXPECT_EQ(err.str(), "");
}

// A value text with the degree sign prints as UTF-8, not as '?'.
TEST_F(CliSettings, RowTextsPrintAsUtf8) {
    ASSERT_EQ(run({"save-settings", path("s.tvsettings")}), 0) << err.str();
    const settings::SettingsFile file = load(path("s.tvsettings"));
    const settings::RowValue* degrees = nullptr;
    for (const settings::RowValue& row : file.profiles[0].rows) {
        // Picks the first row of profile 1 whose text holds the UTF-8 bytes of the degree sign.
        if (degrees == nullptr && has(row.text, "\xC2\xB0"))
            degrees = &row;
    }
    ASSERT_NE(degrees, nullptr);
    std::vector<uint8_t> changed = block();
    // Flipping the low bit of its byte changes the row's value, so the diff prints that row.
    changed[*ParamBlock(changed).profilePosition(0) + degrees->paramIndex] ^= 1;
    device->setBlock(CmdReadParamsExt, changed);
    ASSERT_EQ(run({"diff-settings", path("s.tvsettings")}), 0) << err.str();
    const std::string& text = out.str();
    const size_t line = text.find("  " + degrees->label + ": ");
    ASSERT_NE(line, std::string::npos) << text;
    // The single output line for that row, without its newline.
    const std::string shown = text.substr(line, text.find('\n', line) - line);
    EXPECT_EQ(countLines(shown, "\xC2\xB0"), 1u) << shown;
    // The new value is the file's text, with the degree sign intact.
    EXPECT_TRUE(shown.ends_with(" -> " + degrees->text)) << shown;
    EXPECT_FALSE(has(shown, "?")) << shown;
}

TEST_F(CliSettings, FlashTakesABackupFirst) {
    const auto gtImage = testing::makeContainer(1028, 9, 2 * 1028, -1, 'Z');
    // The XL image carries another model code, so the model check refuses it.
    const auto xlImage = testing::makeContainer(1028, 9, 1028, -1, 'j');
    std::ofstream(path("gt.fwu"), std::ios::binary)
        .write(reinterpret_cast<const char*>(gtImage.data()), static_cast<long>(gtImage.size()));
    std::ofstream(path("xl.fwu"), std::ios::binary)
        .write(reinterpret_cast<const char*>(xlImage.data()), static_cast<long>(xlImage.size()));
    ASSERT_TRUE(device->addKnownFirmware(gtImage));  // the check after the write passes
    // The folder that the CLI's default folder must resolve to under XDG_DATA_HOME.
    const settings::BackupStore store(dir / "data" / "torvik-panel" / "backups");
    ASSERT_EQ(settings::BackupStore::defaultFolder(), store.folder());

    const std::vector<uint8_t> before = block();
    ASSERT_EQ(run({"flash", path("gt.fwu")}), 0) << err.str();
    ASSERT_EQ(store.list().size(), 1u);
    const fs::path backup = store.list()[0].path;
    EXPECT_TRUE(has(out.str(), "backup of the ESC's settings: " + backup.string())) << out.str();
    EXPECT_EQ(load(backup.string()).block, before);
    // 2 × 1028 bytes reach the ESC: the container without its 9-byte header.
    EXPECT_EQ(device->uploadedImage().size(), 2 * 1028u);

    // The model check refuses before any backup is read.
    device->clearUploadedImage();
    const int reads = device->readRequests(CmdReadParamsExt);
    EXPECT_EQ(run({"flash", path("xl.fwu")}), 1);
    // The read counter has not moved, so the refusal came before the backup's read.
    EXPECT_EQ(device->readRequests(CmdReadParamsExt), reads);
    EXPECT_EQ(store.list().size(), 1u);

    // Unreadable settings: no flash unless --no-backup.
    device->faults().noAnswerCodes = {CmdReadParams, CmdReadParamsExt};
    EXPECT_EQ(run({"flash", path("gt.fwu")}), 1);
    EXPECT_TRUE(has(err.str(), "--no-backup")) << err.str();
    EXPECT_TRUE(device->uploadedImage().empty());
    EXPECT_EQ(run({"flash", path("gt.fwu"), "--no-backup"}), 0) << err.str();
    EXPECT_EQ(device->uploadedImage().size(), 2 * 1028u);
    // --no-backup skips the backup, so the store still holds one.
    EXPECT_EQ(store.list().size(), 1u);

    // No data folder to keep it in: refused the same way.
    unsetenv("XDG_DATA_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("HOME");
    device->faults().noAnswerCodes.clear();
    device->clearUploadedImage();
    EXPECT_EQ(run({"flash", path("gt.fwu")}), 1);
    EXPECT_TRUE(has(err.str(), "--no-backup")) << err.str();
    EXPECT_TRUE(device->uploadedImage().empty());
    if (!home.empty())
        setenv("HOME", home.c_str(), 1);
}

TEST_F(CliSettings, ListsBackupsNewestFirst) {
    // Works unplugged: listing reads only the backup folder.
    unplugged = true;
    EXPECT_EQ(run({"backups"}), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(has(err.str(), "no backups")) << err.str();

    settings::BackupStore store(dir / "data" / "torvik-panel" / "backups");
    std::vector<fs::path> saved;
    for (const DemoModel model : {DemoModel::ZentraGT, DemoModel::ZentraXL}) {
        const auto& info = demo::demoModelInfo(model);
        DeviceIdentity identity;
        identity.modelCode = info.modelCode;
        identity.versionLetter = 'V';
        identity.versionNumber = 21;
        std::string error;
        const auto p = store.save(
            settings::makeSettingsFile(
                identity, std::string(info.name), CmdReadParamsExt, demo::demoParamBlock(model),
                demo::demoAttribTable(model),
                model == DemoModel::ZentraGT ? "2026-12-16T10:00:00Z" : "2026-12-16T11:00:00Z"),
            error);
        ASSERT_TRUE(p) << error;
        saved.push_back(*p);
    }
    ASSERT_EQ(run({"backups"}), 0) << err.str();
    // The entry saved at 11:00 comes first. Each line shows the saved time, the model name with
    // its code, the version and the path.
    EXPECT_EQ(out.str(), "2026-12-16T11:00:00Z\tZentra XL (0x6A)\tV2.1\t" + saved[1].string() +
                             "\n2026-12-16T10:00:00Z\tZentra GT (0x5A)\tV2.1\t" +
                             saved[0].string() + "\n");
    // The filter accepts lower-case hex.
    ASSERT_EQ(run({"backups", "--model", "0x5a"}), 0) << err.str();
    EXPECT_EQ(countLines(out.str(), "Zentra"), 1u);
    EXPECT_TRUE(has(out.str(), "Zentra GT")) << out.str();
}

// Any byte that could steer a terminal: C0 controls but tab and line feed, DEL, C1 controls
// (as UTF-8 and as lone bytes).
bool hasControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C0 controls other than tab and line feed, plus DEL.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            return true;
        // A 0xC2 lead byte followed by 0x80..0x9F is a C1 control in UTF-8.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
        // A byte in 0x80..0x9F right after a lead byte (0xC0 or above) is a continuation byte. For
        // example, the 0x82 in E2 82 AC, the euro sign, passes; a lone 0x9B does not.
        if (c >= 0x80 && c <= 0x9F && (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0xC0))
            return true;
    }
    return false;
}

// Every file the commands write goes through the atomic writer: never through a link, never onto
// something that is not a regular file, with the mode a new file gets from the umask.
TEST_F(CliSettings, FileWritesRefuseLinksAndSpecialFiles) {
    writeText(dir / "victim", "keep me");
    fs::create_symlink(dir / "victim", dir / "link");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // Three commands that write files, each pointed at a symlink and at a FIFO.
    for (const char* command : {"read-params", "read-attrib", "save-settings"}) {
        for (const auto& [target, says] :
             {std::pair{"link", "symbolic link"}, std::pair{"fifo", "not a regular file"}}) {
            SCOPED_TRACE(std::string(command) + " " + target);
            EXPECT_EQ(run({command, path(target)}), 1);
            EXPECT_TRUE(has(err.str(), says)) << err.str();
            EXPECT_TRUE(has(err.str(), path(target))) << err.str();
        }
    }
    // The link's target, the link and the FIFO are all left as they were.
    EXPECT_EQ(readText(dir / "victim"), "keep me");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

    // Under umask 027 a new file gets 0666 & ~027 = 0640, while an existing file keeps its 0604.
    const mode_t saved = ::umask(027);
    ASSERT_EQ(run({"read-params", path("new.bin")}), 0) << err.str();
    writeText(dir / "old.tvsettings", "old");
    ASSERT_EQ(::chmod(path("old.tvsettings").c_str(), 0604), 0);
    ASSERT_EQ(run({"save-settings", path("old.tvsettings")}), 0) << err.str();
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat(path("new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(path("old.tvsettings").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// Input files are looked at before the link is opened: anything but a regular file within the
// command's cap is refused at once, without reading it and without touching the ESC.
TEST_F(CliSettings, FileReadsAreBoundedAndNeverBlock) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // 2047 bytes, one more than the 2046 that write-params accepts.
    writeText(dir / "params.bin", std::string(2047, '\x01'));
    // resize_file makes a sparse file one byte over the cap without writing its data.
    const auto sparse = [this](const char* name, uint64_t size) {
        writeText(dir / name, "");
        fs::resize_file(dir / name, size);
        return path(name);
    };
    const std::string image = sparse("big.fwu", FirmwareContainer::kMaxBytes + 1);
    const std::string settingsFile = sparse("big.tvsettings", settings::kMaxFileBytes + 1);
    const struct {
        const char* command;
        std::string file;
        const char* says;
    } cases[] = {
        {"write-params", "/dev/zero", "not a regular file"},
        {"write-params", path("fifo"), "not a regular file"},
        {"write-params", path("params.bin"), "too large (2047 bytes, at most 2046)"},
        {"flash", "/dev/zero", "not a regular file"},
        {"flash", path("fifo"), "not a regular file"},
        {"flash", image, "too large"},
        {"load-settings", "/dev/zero", "not a regular file"},
        {"load-settings", path("fifo"), "not a regular file"},
        {"load-settings", settingsFile, "too large"},
        {"diff-settings", path("fifo"), "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.file);
        const int reads = device->readRequests(CmdReadParamsExt);
        EXPECT_EQ(run({c.command, c.file}), 1);
        EXPECT_TRUE(has(err.str(), c.says)) << err.str();
        EXPECT_TRUE(has(err.str(), c.file)) << err.str();
        // No extended read: the refusal came before the ESC was touched.
        EXPECT_EQ(device->readRequests(CmdReadParamsExt), reads);
        EXPECT_FALSE(wroteParams());
        EXPECT_TRUE(device->uploadedImage().empty());
    }
}

// Texts a shared file carries (model name, row labels and texts) reach the terminal without a
// byte that could retitle it, clear it, rewrite a line or make a link.
TEST_F(CliSettings, FileTextsPrintWithoutControlCharacters) {
    ASSERT_EQ(run({"save-settings", path("a.tvsettings")}), 0) << err.str();
    settings::SettingsFile a = load(path("a.tvsettings"));
    // Appended to every text the file carries. The printable "pwned" must come through while every
    // control byte is removed.
    const std::string evil =
        "\x1B]0;pwned\x07\x1B[2J\r\x1B[2K\xC2\x9B"
        "31m\x1B]8;;https://x\x1B\\\x7F";
    a.source.modelName = "Zentra " + evil;
    for (settings::ProfileValues& profile : a.profiles) {
        profile.name += evil;
        for (settings::RowValue& row : profile.rows) {
            row.label += evil;
            row.text += evil;
        }
    }
    settings::SettingsFile b = a;
    settings::RowValue& row = b.profiles[0].rows[0];
    // b differs from a in one row, with the block byte set to match the new raw value, so the diff
    // has a line to show.
    row.raw ^= 1;
    b.block[*ParamBlock(b.block).profilePosition(0) + row.paramIndex] = row.raw;
    b.savedAt = "2026-12-17T10:00:00Z";
    ASSERT_EQ(settings::saveSettingsFile(a, path("a.tvsettings")), "");
    ASSERT_EQ(settings::saveSettingsFile(b, path("b.tvsettings")), "");
    settings::SettingsFile other = a;
    // Flipping bit 0x40 of the model code makes the file one of another model, which triggers the
    // model-mismatch messages.
    other.source.modelCode ^= 0x40;
    ASSERT_EQ(settings::saveSettingsFile(other, path("other.tvsettings")), "");
    std::string error;
    // A backup whose texts carry the same bytes, for the backups listing.
    ASSERT_TRUE(settings::BackupStore(dir / "data" / "torvik-panel" / "backups").save(a, error))
        << error;

    const std::vector<std::vector<std::string>> commands = {
        {"diff-settings", path("a.tvsettings"), path("b.tvsettings")},
        {"diff-settings", path("a.tvsettings"), path("other.tvsettings")},
        {"diff-settings", path("b.tvsettings")},
        {"load-settings", path("other.tvsettings"), "--yes"},
        {"backups"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front() + " " + args.back());
        (void)run(args);
        // The printable text must still appear, so the check cannot pass by printing nothing.
        EXPECT_TRUE(has(out.str() + err.str(), "pwned")) << out.str() << err.str();
        EXPECT_FALSE(hasControl(out.str())) << out.str();
        EXPECT_FALSE(hasControl(err.str())) << err.str();
    }
}

TEST_F(CliSettings, HelpForTheProgramAndItsCommands) {
    // Help needs no device; each text must name its commands or options and leave err empty.
    unplugged = true;
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> shown;
    } cases[] = {
        {{"--help"}, {"save-settings", "load-settings", "diff-settings", "backups", "doctor"}},
        {{"load-settings", "--help"}, {"FILE", "--yes", "--profile", "FROM:TO", "--by-row"}},
        {{"flash", "-h"}, {"--force", "--no-backup"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run(c.args), 0);
        for (const std::string& part : c.shown)
            EXPECT_TRUE(has(out.str(), part)) << out.str();
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
}  // namespace torvik
