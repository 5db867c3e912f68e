/*
 * Keeps stored runs as one file per run in a single folder, named by runId plus the run suffix,
 * and reads them back. store serializes each run and writes it under its id, trying -2, -3 and so
 * on while a different run holds a name. list gives a quick sorted listing through parseRunInfo.
 * load, remove and resolve turn an id or prefix into a path under the folder. Every entry point
 * but store first consults checkFolder, and file contents are read only through readRunBytes,
 * which refuses symbolic links and oversized files.
 */
#include "runs/model/run_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/app_folders.h"
#include "platform/file_io.h"

namespace torvik::runs {

namespace {

namespace fs = std::filesystem;

// Run files are readable and writable by their owner alone.
constexpr unsigned kFilePermissions = 0600;
// Different runs sharing an id take -2, -3, ...; past this something else is wrong.
constexpr int kMaxSequence = 100;
// resolve refuses shorter prefixes before it looks at the folder.
constexpr size_t kMinPrefix = 4;

// The id a file name stands for; none for files that are not named as runs.
std::optional<std::string> idOf(const fs::path& path) {
    if (path.extension() != kRunSuffix)
        return std::nullopt;
    // The stem must itself have the run id form, e.g. "0123456789ab" or "0123456789ab-2"; a file
    // such as notes.tvrun yields none.
    std::string stem = path.stem().string();
    if (!isRunId(stem))
        return std::nullopt;
    return stem;
}

std::span<const uint8_t> asBytes(const std::string& text) {
    // Views the string's bytes without copying, so the span is valid only while `text` lives
    // unchanged.
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool isRegularFile(const fs::directory_entry& entry) {
    std::error_code ec;
    // The error_code overloads make a failing status count as not regular instead of throwing; a
    // symbolic link is refused even when it points at a regular file.
    return !entry.is_symlink(ec) && entry.is_regular_file(ec);
}

}  // namespace

std::string readRunBytes(const fs::path& path, std::string& bytes) {
    // Not through a symbolic link: the library holds regular files only.
    struct stat st {};
    // lstat examines a link itself, so a link to a run file fails the S_ISREG test below.
    if (::lstat(path.c_str(), &st) != 0)
        return systemError(path.string(), "lstat", errno);
    if (!S_ISREG(st.st_mode))
        return path.string() + ": not a regular file";
    return readRegularFile(path.string(), kMaxRunFileBytes, bytes);
}

LoadedRun readRunFile(const fs::path& path) {
    LoadedRun result;
    std::string bytes;
    // A read failure is returned as it is, with `run` empty; only bytes actually read reach
    // parseRun.
    if (result.error = readRunBytes(path, bytes); !result.error.empty())
        return result;
    RunParse parsed = parseRun(asBytes(bytes));
    result.run = std::move(parsed.run);
    result.error = std::move(parsed.error);
    return result;
}

bool newerFirst(const RunEntry& a, const RunEntry& b) {
    if (a.info.readAtMs != b.info.readAtMs)
        return a.info.readAtMs > b.info.readAtMs;
    if (a.info.runNumber != b.info.runNumber)
        return a.info.runNumber > b.info.runNumber;
    // The id settles runs read in the same millisecond with the same number; ids are file names
    // and so distinct, giving the sort a fixed order.
    return a.id < b.id;
}

RunLibrary::RunLibrary(fs::path folder) : folder_(std::move(folder)) {}

std::optional<fs::path> RunLibrary::defaultFolder() {
    if (const auto data = appDataFolder())
        return *data / "runs";
    return std::nullopt;
}

std::string RunLibrary::checkFolder() const {
    bool missing = false;
    // A missing folder is not an error: an empty library lists nothing, and store creates the
    // folder when it first writes.
    std::string why = checkPrivateFolder(folder_.string(), &missing);
    return missing ? std::string() : why;
}

fs::path RunLibrary::pathOf(const std::string& id) const {
    return folder_ / (id + std::string(kRunSuffix));
}

StoreResult RunLibrary::store(const std::vector<StoredRun>& runs) {
    StoreResult result;
    // Nothing to write, so the folder is not even created.
    if (runs.empty())
        return result;
    // If the folder cannot be made, that error is returned and no run is written.
    if (std::string error = makePrivateFolder(folder_.string()); !error.empty()) {
        result.error = std::move(error);
        return result;
    }
    for (const StoredRun& run : runs) {
        // The id and the bytes are computed once per run and reused for every candidate name.
        const std::string base = runId(run);
        const std::string content = serializeRun(run);
        bool done = false;
        // Candidate names are base, then base-2 up to base-100; e.g. base 0123456789ab tries
        // 0123456789ab.tvrun, then 0123456789ab-2.tvrun.
        for (int sequence = 1; sequence <= kMaxSequence && !done; ++sequence) {
            const std::string id = sequence == 1 ? base : base + "-" + std::to_string(sequence);
            bool exists = false;
            // Replace::Never leaves an existing file untouched; a failure with `exists` set sends
            // the loop on to compare what that name holds.
            const std::string error = writeFileAtomically(
                pathOf(id).string(), content, kFilePermissions, Replace::Never, &exists);
            if (error.empty()) {
                result.added.push_back(id);
                done = true;
            } else if (!exists) {
                if (result.error.empty())
                    result.error = error;
                done = true;
            } else if (const LoadedRun kept = readRunFile(pathOf(id));
                       kept.run && sameRun(*kept.run, run)) {
                result.alreadyKept.push_back(id);
                done = true;
            }
            // Otherwise the name holds another run or a damaged file, which stays: next name.
        }
        // All the names held other runs or unreadable files.
        if (!done && result.error.empty())
            result.error = pathOf(base).string() + ": too many different runs share this id";
    }
    return result;
}

RunListing RunLibrary::list(std::optional<uint8_t> modelCode) const {
    RunListing listing;
    // A missing folder passes checkFolder; the iterator below then fails and the listing is empty
    // with no error.
    if (listing.error = checkFolder(); !listing.error.empty())
        return listing;
    std::string buffer;  // one for every file
    std::error_code ec;
    fs::directory_iterator it(folder_, ec);
    // A failure to open or advance the iterator ends the listing quietly with what was gathered so
    // far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        // Files without the suffix are passed over unreported; the rest that fail a check below go
        // to `skipped`.
        if (path.extension() != kRunSuffix)
            continue;
        const auto id = idOf(path);
        if (!id) {
            listing.skipped.push_back({path, "not named as a stored run"});
            continue;
        }
        if (!isRegularFile(*it)) {
            listing.skipped.push_back({path, "not a regular file"});
            continue;
        }
        if (std::string error = readRunBytes(path, buffer); !error.empty()) {
            listing.skipped.push_back({path, std::move(error)});
            continue;
        }
        RunInfoParse parsed = parseRunInfo(asBytes(buffer));
        if (!parsed.info) {
            listing.skipped.push_back({path, std::move(parsed.error)});
            continue;
        }
        // The model filter comes after a successful parse, so a damaged file of any model still
        // shows as skipped.
        if (modelCode && parsed.info->esc.modelCode != *modelCode)
            continue;
        listing.runs.push_back({*id, path, std::move(*parsed.info)});
    }
    std::sort(listing.runs.begin(), listing.runs.end(), newerFirst);
    // Skipped files are sorted by path, so reports come in the same order whatever order the
    // directory yields.
    std::sort(listing.skipped.begin(), listing.skipped.end(),
              [](const SkippedFile& a, const SkippedFile& b) { return a.path < b.path; });
    return listing;
}

LoadedRun RunLibrary::load(const std::string& id) const {
    LoadedRun result;
    // Only text of the run id form becomes a path, so no separator or ".." reaches the file
    // system.
    if (!isRunId(id)) {
        result.error = "\"" + id + "\" is not a run id";
        return result;
    }
    if (result.error = checkFolder(); !result.error.empty())
        return result;
    result = readRunFile(pathOf(id));
    // Some errors already begin with the path and parse errors need not; the path is prefixed only
    // when absent.
    if (!result.run && result.error.rfind(pathOf(id).string(), 0) != 0)
        result.error = pathOf(id).string() + ": " + result.error;
    return result;
}

std::string RunLibrary::remove(const std::string& id) {
    if (!isRunId(id))
        return "\"" + id + "\" is not a run id";
    if (std::string why = checkFolder(); !why.empty())
        return why;
    // The run id form holds no separator, so only a name directly in the folder is unlinked.
    if (::unlink(pathOf(id).c_str()) != 0)
        return systemError(pathOf(id).string(), "unlink", errno);
    return {};
}

std::optional<std::string> RunLibrary::resolve(const std::string& prefix,
                                               std::string& error) const {
    if (prefix.size() < kMinPrefix) {
        error = "a run id needs at least " + std::to_string(kMinPrefix) + " characters";
        return std::nullopt;
    }
    if (error = checkFolder(); !error.empty())
        return std::nullopt;
    std::vector<std::string> matches;
    std::error_code ec;
    fs::directory_iterator it(folder_, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const auto id = idOf(it->path());
        if (!id)
            continue;
        // An exact id wins at once, even when ids like id-2 also begin with it.
        if (*id == prefix)
            return id;
        if (id->starts_with(prefix))
            matches.push_back(*id);
    }
    // Exactly one match resolves; e.g. prefix 0123 with files 0123aaaaaaaa and 0123bbbbbbbb gives
    // two and an error asking for more. A failed directory read reports no match.
    if (matches.size() == 1)
        return matches.front();
    error = matches.empty() ? "no stored run has the id " + prefix
                            : std::to_string(matches.size()) + " stored runs have ids beginning " +
                                  prefix + "; give more of the id";
    return std::nullopt;
}

}  // namespace torvik::runs
