/*
 * Lists, compares and exports the runs kept in a run library, and stores the runs found in a
 * BlackBox read. runsCommand opens a RunLibrary over the folder and chooses one path from the
 * options. Compare and CSV export both go through loadNamed, which resolves the given id and then
 * loads it, so a failure at either step leaves one line on `err`. storeBlackBoxRuns extracts runs
 * from the BlackBox head and data, stamped with the current time, and needs the folder only when
 * there is something to keep.
 */
#include "tools/cli_runs.h"

#include <chrono>
#include <ostream>

#include "platform/file_io.h"
#include "platform/utf8_text.h"
#include "runs/model/run_compare.h"
#include "runs/model/run_library.h"
#include "settings/model/settings_file.h"

namespace torvik::cli {

namespace {

// Shared by both entry points, so a missing folder reads the same whether runs are listed or kept.
const char* kNoFolder =
    "torvik-cli: no data folder for runs (XDG_DATA_HOME and HOME are unset or not absolute)\n";

int listRuns(const runs::RunLibrary& library, std::optional<uint8_t> model, std::ostream& out,
             std::ostream& err) {
    // A listing error ends with status 1 before anything is printed. Skipped files are only
    // reported on `err` and leave the status at 0.
    const runs::RunListing listing = library.list(model);
    if (!listing.error.empty()) {
        err << "torvik-cli: runs not read: " << oneLineText(listing.error) << "\n";
        return 1;
    }
    for (const runs::SkippedFile& skipped : listing.skipped)
        err << "torvik-cli: skipped " << oneLineText(skipped.path.string() + ": " + skipped.reason)
            << "\n";
    // An empty library is not a failure: status 0, with the note on `err` so that `out` stays
    // empty.
    if (listing.runs.empty()) {
        err << "torvik-cli: no stored runs in " << oneLineText(library.folder().string()) << "\n";
        return 0;
    }
    // Each run is one tab-separated line passed through terminalSafe, so text read from files
    // cannot send control sequences to the terminal.
    for (const runs::RunEntry& entry : listing.runs)
        out << runs::terminalSafe(entry.id + '\t' + runs::readAtText(entry.info.readAtMs) + '\t' +
                                  runs::escText(entry.info.esc) + '\t' +
                                  runs::runPlaceText(entry.info) + '\t' +
                                  runs::figuresLine(entry.info))
            << '\n';
    return 0;
}

// The run a command line names; none after a line on `err` saying why.
std::optional<std::pair<std::string, runs::StoredRun>> loadNamed(const runs::RunLibrary& library,
                                                                 const std::string& given,
                                                                 std::ostream& err) {
    std::string error;
    const auto id = library.resolve(given, error);
    if (!id) {
        err << "torvik-cli: " << oneLineText(error) << "\n";
        return std::nullopt;
    }
    runs::LoadedRun loaded = library.load(*id);
    if (!loaded.run) {
        err << "torvik-cli: " << oneLineText(loaded.error) << "\n";
        return std::nullopt;
    }
    return std::pair{*id, std::move(*loaded.run)};
}

int compare(const runs::RunLibrary& library, const std::string& first, const std::string& second,
            std::ostream& out, std::ostream& err) {
    // Both names are loaded before either result is checked, so when both fail, `err` gets two
    // lines.
    const auto a = loadNamed(library, first, err);
    const auto b = loadNamed(library, second, err);
    if (!a || !b)
        return 1;
    out << runs::formatRunComparison(a->first, a->second, b->first, b->second,
                                     runs::compareRuns(a->second, b->second));
    return 0;
}

int exportCsv(const runs::RunLibrary& library, const std::string& given, const std::string& path,
              std::ostream& out, std::ostream& err) {
    const auto run = loadNamed(library, given, err);
    if (!run)
        return 1;
    // A file the user names: an existing one keeps its mode, a new one takes the umask.
    if (const std::string error = writeFileAtomically(path, runs::runCsv(run->second));
        !error.empty()) {
        err << "torvik-cli: " << oneLineText(error) << "\n";
        return 1;
    }
    out << "run " << run->first << " written to " << oneLineText(path) << "\n";
    return 0;
}

}  // namespace

int runsCommand(const std::optional<std::filesystem::path>& folder, const RunsOptions& options,
                std::ostream& out, std::ostream& err) {
    if (!folder) {
        err << kNoFolder;
        return 1;
    }
    const runs::RunLibrary library(*folder);
    // Compare is chosen before CSV export. A vector of any size other than two falls through, so a
    // lone compare id ends in a plain listing.
    if (options.compare.size() == 2)
        return compare(library, options.compare[0], options.compare[1], out, err);
    if (options.csv.size() == 2)
        return exportCsv(library, options.csv[0], options.csv[1], out, err);
    return listRuns(library, options.model, out, err);
}

int storeBlackBoxRuns(const std::optional<std::filesystem::path>& folder,
                      const DeviceIdentity& identity, const DataBlock& head, const DataBlock& data,
                      const std::optional<runs::RunSettings>& settings, std::ostream& err) {
    // Milliseconds since the Unix epoch, given to the runs as their read time.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::vector<runs::StoredRun> found = runs::runsOfBlackBox(
        runs::runEscOf(identity, settings::defaultModelName(identity.modelCode)), now, head.data,
        data.data, data.length, settings);
    // With no runs there is nothing to write, so a missing folder is not reported and the status
    // is 0.
    if (found.empty())
        return 0;
    if (!folder) {
        err << kNoFolder;
        return 1;
    }
    runs::RunLibrary library(*folder);
    const runs::StoreResult stored = library.store(found);
    if (!stored.error.empty()) {
        err << "torvik-cli: runs not kept: " << oneLineText(stored.error) << "\n";
        return 1;
    }
    err << "torvik-cli: runs kept in " << oneLineText(library.folder().string()) << ": "
        << stored.added.size() << " new, " << stored.alreadyKept.size() << " kept before"
        << (found.front().settings ? "" : " (without the ESC's settings)") << "\n";
    return 0;
}

}  // namespace torvik::cli
