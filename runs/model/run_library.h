#pragma once

// The run library: every run of every BlackBox read, one file each in
// $XDG_DATA_HOME/torvik-panel/runs/ (~/.local/share/... without it), named by the run's id. A
// run read again is kept once; files that do not read as runs are skipped and left alone.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runs/model/run_file.h"

namespace torvik::runs {

struct RunEntry {
    std::string id;
    std::filesystem::path path;
    RunInfo info;
};

// A file of the folder that was not listed, and why.
struct SkippedFile {
    std::filesystem::path path;
    std::string reason;
};

struct RunListing {
    std::vector<RunEntry> runs;  // newest first
    std::vector<SkippedFile> skipped;
    std::string error;  // why the folder was not read; empty when it was (or does not exist yet)
};

struct StoreResult {
    std::vector<std::string> added;        // ids of runs written now
    std::vector<std::string> alreadyKept;  // ids of runs the library held already
    std::string error;                     // the first failure; later runs are still tried
};

struct LoadedRun {
    std::optional<StoredRun> run;
    std::string error;
};

class RunLibrary {
  public:
    explicit RunLibrary(std::filesystem::path folder);
    // From XDG_DATA_HOME, else HOME; none when neither gives an absolute path.
    [[nodiscard]] static std::optional<std::filesystem::path> defaultFolder();

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    // Why the folder is not used: it belongs to another user or others may write to it (see
    // checkPrivateFolder). Empty when it is fine or does not exist yet.
    [[nodiscard]] std::string checkFolder() const;

    // Writes each run not yet kept (files 0600, the folder created 0700).
    StoreResult store(const std::vector<StoredRun>& runs);

    // Every run, or those of one model code, newest first (time read, then the run's place in
    // its log). Files named as runs that do not read as one are listed as skipped; other files
    // are passed over. Nothing is read from a folder that fails checkFolder.
    [[nodiscard]] RunListing list(std::optional<uint8_t> modelCode = std::nullopt) const;

    // One run, wholly checked (none from a folder that fails checkFolder).
    [[nodiscard]] LoadedRun load(const std::string& id) const;
    // Removes a run's file. Empty on success, else one line naming the failing call.
    [[nodiscard]] std::string remove(const std::string& id);

    // The id that `prefix` (4 characters or more) names alone among the run files; else none,
    // with `error` saying whether no run or several match.
    [[nodiscard]] std::optional<std::string> resolve(const std::string& prefix,
                                                     std::string& error) const;

    [[nodiscard]] std::filesystem::path pathOf(const std::string& id) const;

  private:
    std::filesystem::path folder_;
};

// Reads a run file (regular, not through a symbolic link, within kMaxRunFileBytes) into `bytes`,
// whose room is kept from one file to the next. Empty on success, else one line.
[[nodiscard]] std::string readRunBytes(const std::filesystem::path& path, std::string& bytes);
// Reads a run file and checks it wholly.
[[nodiscard]] LoadedRun readRunFile(const std::filesystem::path& path);

// Newest first: later read, then later in its log, then by id.
[[nodiscard]] bool newerFirst(const RunEntry& a, const RunEntry& b);

}  // namespace torvik::runs
