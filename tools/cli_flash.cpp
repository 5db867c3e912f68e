/*
 * Carries out the flash command with a Flasher that reaches the ESC only through FlashConnection
 * and records progress in a FlashRecord journal. run reads the journal first, then either flashes
 * a container file or resumes an open journal entry that fits this ESC and port. A new write
 * checks the image's model against the device, records the entry right before the first block,
 * uploads, waits for the ESC to come back and checks what it runs. A resume reloads the journaled
 * image and checks the write's consent again, then either writes again or only checks. Errors go
 * to err after the program name, as Exit statuses.
 */
#include "tools/cli_flash.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_guard.h"
#include "firmware/model/firmware_selection.h"
#include "firmware/model/firmware_update.h"
#include "firmware/model/flash_check.h"
#include "firmware/model/flash_journal.h"
#include "link/torvik_link_core.h"
#include "platform/file_io.h"
#include "platform/utf8_text.h"
#include "session/flash_followup.h"
#include "tools/cli.h"

namespace torvik::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "torvik-cli";

// Formats the letter and number through firmwareVersionText, then converts the UTF-16 text to
// UTF-8.
std::string versionOf(const ImageIdentity& id) {
    return utf16ToUtf8(firmwareVersionText(id.versionLetter, id.versionNumber));
}

// "/path/upgrade.fwu (model 0x5A P2.3)" or "embedded image 128 (model 0x5A P1.1)".
std::string describe(const FlashImage& image) {
    // Embedded images are named by their embedded id; any other source is named by its recorded
    // origin.
    const std::string what = image.source == ImageSource::Embedded
                                 ? "embedded image " + std::to_string(image.embeddedId)
                                 : image.origin;
    return oneLineText(what) + " (model " + hexByte(image.identity.modelCode) + " " +
           versionOf(image.identity) + ")";
}

// Reads at most FirmwareContainer::kMaxBytes; a non-empty reason from readRegularFile means
// failure and stays in `why` for the caller's message.
std::optional<std::vector<uint8_t>> readContainer(const std::string& path, std::string& why) {
    std::string bytes;
    why = readRegularFile(path, FirmwareContainer::kMaxBytes, bytes);
    if (!why.empty())
        return std::nullopt;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class Flasher {
  public:
    Flasher(FlashConnection& esc, const FlashOptions& options, std::ostream& out, std::ostream& err)
        : esc_(esc), options_(options), out_(out), err_(err) {}

    // The journal is read before anything else, so an unreadable journal stops both a new write
    // and a resume.
    int run() {
        std::string error;
        std::vector<FlashEntry> entries = record_.entries(error);
        if (!error.empty())
            return refuse(error);
        return options_.resume ? resume(entries) : flashFile();
    }

  private:
    // Used where no block has gone out yet: the reason, then "nothing flashed", and status
    // Failure.
    int refuse(const std::string& why) {
        err_ << kProgram << ": " << oneLineText(why) << "; nothing flashed\n";
        return Failure;
    }

    // One line of the journal's: a journal set aside, or one that cannot be written (the write
    // goes on).
    void say(const std::string& line) { err_ << kProgram << ": " << oneLineText(line) << "\n"; }

    int flashFile() {
        std::string why;
        // Bytes read before the link opened are used as they are; only when there are none is the
        // file read now, and only then is `why` filled.
        const auto container =
            options_.container ? options_.container : readContainer(options_.file, why);
        if (!container) {
            err_ << kProgram << ": " << oneLineText(why) << "\n";
            return Failure;
        }
        const DataBlock* image = esc_.loadImage(*container);
        if (image == nullptr) {
            err_ << kProgram << ": " << options_.file << " is not a usable firmware container\n";
            return Failure;
        }
        const DeviceIdentity device = esc_.identity();
        const ImageIdentity target = ImageIdentity::FromBlock(*image);
        // A zero info[0] is treated as an image naming no model, so the model comparison is
        // skipped and the next check asks for --force. Example: a 0x5A image on a 0x5B device
        // without --force stops here with Failure.
        if (image->info[0] != 0 && target.modelCode != device.modelCode && !options_.force) {
            err_ << kProgram << ": the image is for model code " << hexByte(target.modelCode)
                 << ", the device is " << hexByte(device.modelCode)
                 << " (use --force to flash anyway)\n";
            return Failure;
        }
        if (image->info[0] == 0 && !options_.force) {
            err_ << kProgram << ": the image names no model (use --force to flash anyway)\n";
            return Failure;
        }
        // Zero blocks is refused even with --force.
        if (image->count == 0)
            return refuse(options_.file + " declares no blocks to write");

        FlashEntry entry;
        // The entry is keyed by the adapter's port, which decideJournalEntry later compares on
        // --resume.
        entry.port = flashPortKey(esc_.adapterName());
        entry.esc = device;
        entry.image.source = ImageSource::LocalFile;
        std::error_code ec;
        const fs::path absolute = fs::absolute(options_.file, ec);
        // When fs::absolute fails, the path is recorded as given on the command line.
        entry.image.origin = ec ? options_.file : absolute.lexically_normal().string();
        entry.image.identity = target;
        entry.image.blocks = image->count;
        // A model mismatch can only get this far with --force; it switches the rule to Forced and
        // marks the consent as being for another model.
        entry.image.forced = target.modelCode != device.modelCode;
        entry.blocksTotal = image->count;
        FirmwareRule rule;
        if (entry.image.forced)
            rule.kind = FirmwareRule::Kind::Forced;
        WriteSteps steps;
        steps.backUp = !options_.noBackup;
        // Recorded once the backup is taken and the check let the image go, before its first
        // block.
        steps.beforeWrite = [&](const std::string& backupPath) -> std::string {
            // beforeWrite sets entry.backup through its reference, so check() later sees the
            // backup path in the same entry that writeAndCheck takes by const reference.
            entry.backup = backupPath;
            std::vector<FlashEntry> superseded;
            // A non-empty error from begin() is handed back to the connection, which then stops
            // the write before any block.
            if (std::string error = record_.begin(entry, *container, superseded); !error.empty())
                return error;
            // Each open entry that begin() reports as superseded is closed by this write and is
            // reported with how far it had got.
            for (const FlashEntry& e : superseded)
                err_ << kProgram << ": the unfinished write of " << describe(e.image) << " ("
                     << oneLineText(e.startedAt) << ", " << e.blocksDone << " of " << e.blocksTotal
                     << " blocks) is closed: another image is written now\n";
            // The journal's path is shown only once the entry is recorded.
            out_ << "flash journal: " << record_.file().string() << "\n";
            return {};
        };
        return writeAndCheck(entry, rule, ordered(*image, entry.image.forced), std::move(steps));
    }

    // The command line's order to write `image` to the ESC identified now; `otherModel` when
    // --force, given for this run, sends it to another model's ESC.
    FirmwareConsent ordered(const DataBlock& image, bool otherModel) const {
        FirmwareConsent consent;
        consent.source = ConsentSource::Command;
        // The consent names the identification count it was given on, tying the order to the ESC
        // as identified for this run.
        consent.connection = esc_.connection();
        consent.image = ConsentImage::of(image);
        consent.escModel = esc_.identity().modelCode;
        consent.adapter = esc_.adapterName();
        consent.otherModel = otherModel;
        return consent;
    }

    // Writes the loaded image for `entry` (checked by `rule`), waits for the ESC and checks
    // what it runs.
    int writeAndCheck(const FlashEntry& entry, const FirmwareRule& rule,
                      const FirmwareConsent& consent, WriteSteps steps = {}) {
        // Every count the ESC accepts is saved to the journal as it comes, so a cut-off write
        // leaves how far it got.
        steps.accepted = [&](unsigned done) { record_.progress(done); };
        const WriteEnd end = esc_.writeImage(rule, consent, steps);
        // The check, the backup or the journal stopped the write before any block; the
        // connection's status is returned as it is, and a failed backup adds the --no-backup hint.
        if (end.nothingWritten) {
            err_ << kProgram << ": " << (end.backupFailed ? "no backup taken: " : "")
                 << oneLineText(end.why) << "; nothing flashed"
                 << (end.backupFailed ? " (--no-backup flashes without one)" : "") << "\n";
            return end.status;
        }
        if (end.status != Ok) {
            // The final count is stored again before the message, so the journal matches the block
            // count printed.
            record_.progress(end.blocksDone);
            // One line: what happened, how far the write got and how to finish it.
            err_ << kProgram << ": " << (end.why.empty() ? "" : end.why + "; ")
                 << "the write stopped after " << end.blocksDone << " of " << entry.blocksTotal
                 << " blocks; the ESC may not start until it has the whole image. Once it is "
                    "back (in recovery mode too), torvik-cli flash --resume writes the same "
                    "image again.\n";
            return end.status;
        }
        (void)record_.written();
        out_ << "waiting up to " << options_.timeoutSeconds << " s for the ESC to restart\n";
        const auto back = esc_.waitForEsc();
        if (!back) {
            err_ << kProgram << ": the ESC did not come back within " << options_.timeoutSeconds
                 << " s after the write; once it is back, torvik-cli flash --resume checks "
                    "it\n";
            // Timeout is exit status 4, apart from the Failure of a write that stopped partway.
            return Timeout;
        }
        return check(entry, *back);
    }

    int check(const FlashEntry& entry, const DeviceIdentity& reported) {
        // The journal judges the reported identity against the entry; its line is printed whether
        // or not it passed, and the backup is named only on a pass.
        const FirmwareCheck result = record_.check(entry, reported);
        out_ << utf16ToUtf8(result.line) << "\n";
        if (result.passed && !entry.backup.empty())
            out_ << "settings backup from before the write: " << oneLineText(entry.backup)
                 << " (torvik-cli load-settings writes it back)\n";
        return result.passed ? Ok : Failure;
    }

    int resume(const std::vector<FlashEntry>& entries) {
        const DeviceIdentity device = esc_.identity();
        const std::string port = flashPortKey(esc_.adapterName());
        const FlashEntry* chosen = nullptr;
        const FlashEntry* newest = nullptr;
        JournalDecision decision;
        // Walks from the last entry back, skipping closed ones. The first entry decideJournalEntry
        // gives an action for is chosen; the first open one without an action is kept only to
        // explain a refusal. `decision` ends up holding the chosen entry's decision, or that one's
        // when none is chosen.
        for (auto it = entries.rbegin(); it != entries.rend() && !chosen; ++it) {
            if (!it->open())
                continue;
            const JournalDecision d = decideJournalEntry(*it, device, port);
            if (d.action != JournalAction::None) {
                chosen = &*it;
                decision = d;
            } else if (!newest) {
                newest = &*it;
                decision = d;
            }
        }
        // No open entry at all and open entries that do not fit this ESC get different messages,
        // both with status Failure.
        if (!chosen) {
            if (!newest) {
                err_ << kProgram << ": no unfinished firmware write in " << record_.file().string()
                     << "; nothing written\n";
                return Failure;
            }
            err_ << kProgram << ": the unfinished write of " << describe(newest->image) << " ("
                 << oneLineText(newest->startedAt)
                 << ") is not for this ESC: " << oneLineText(utf16ToUtf8(decision.reason))
                 << "; nothing written\n";
            return Failure;
        }
        FlashEntry entry = *chosen;
        // The write had completed, so nothing is uploaded; the device's current identity is
        // checked against the entry.
        if (decision.action == JournalAction::Check) {
            out_ << "the write of " << describe(entry.image) << " (" << oneLineText(entry.startedAt)
                 << ") went through; checking what the ESC runs\n";
            return check(entry, device);
        }
        std::string error;
        // loadResumed puts the journaled image into the link's image block; on failure `error`
        // says why.
        const DataBlock* image = esc_.loadResumed(record_, entry, error);
        if (image == nullptr) {
            err_ << kProgram << ": " << oneLineText(error) << "; nothing written\n";
            return Failure;
        }
        // The check before every firmware write, by the rule that chose the image. The entry's
        // record of a forced write is no order: another model's image goes again only with
        // --force given for this run.
        const bool otherModel = image->info[0] != 0 &&
                                entry.image.source != ImageSource::Embedded &&
                                entry.image.identity.modelCode != device.modelCode &&
                                device.modelCode != kRecoveryModelCode;
        if (otherModel && !options_.force) {
            err_ << kProgram << ": the unfinished write is of an image for model code "
                 << hexByte(entry.image.identity.modelCode) << ", the device is "
                 << hexByte(device.modelCode)
                 << " (use --force to write it again anyway); nothing written\n";
            return Failure;
        }
        // resumeRule chooses the rule from the entry and device; a cross-model resume allowed by
        // --force overrides it with Forced.
        FirmwareRule rule = resumeRule(entry, device);
        if (otherModel)
            rule.kind = FirmwareRule::Kind::Forced;
        const FirmwareConsent consent = ordered(*image, otherModel);
        // The same refusal check as any firmware write, with the device, adapter and
        // identification count; any reason stops before the journal is touched.
        if (const std::string why = firmwareWriteRefusal(
                *image, rule, {device, esc_.adapterName(), esc_.connection()}, &consent);
            !why.empty()) {
            err_ << kProgram << ": " << oneLineText(why) << "; nothing written\n";
            return Failure;
        }
        out_ << "resuming the write of " << describe(entry.image) << " that stopped after "
             << entry.blocksDone << " of " << entry.blocksTotal << " blocks ("
             << oneLineText(entry.startedAt) << ")\n";
        out_ << (entry.backup.empty()
                     ? std::string("no settings backup was taken for it")
                     : "the settings backup of that write stands: " + oneLineText(entry.backup))
             << "\n";
        // record_.resume must succeed before the upload. writeAndCheck then runs with default
        // steps, so no new backup is taken and no beforeWrite runs, which is why the earlier
        // backup is named above.
        if (error = record_.resume(entry); !error.empty()) {
            err_ << kProgram << ": " << error << "; nothing written\n";
            return Failure;
        }
        return writeAndCheck(entry, rule, consent);
    }

    FlashConnection& esc_;
    const FlashOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    // Both line callbacks route the journal's messages through say, so they appear on err after
    // the program name while the write goes on.
    FlashRecord record_{kProgram, [this](const std::string& line) { say(line); },
                        [this](const std::string& line) { say(line); }};
};

}  // namespace

// Each call uses a fresh Flasher, and with it a fresh FlashRecord, so no journal state is kept
// from one call to the next.
int flashCommand(FlashConnection& esc, const FlashOptions& options, std::ostream& out,
                 std::ostream& err) {
    Flasher flasher(esc, options, out, err);
    return flasher.run();
}

}  // namespace torvik::cli
