#pragma once

// The panel's firmware writes, apart from the connection they run on: the images chosen for them,
// the automatic update and its 0x88 rewrite, a local file and a download, each a flash job under
// the answer that allowed it; the flash journal of every write; and what a completed write leaves
// until its ESC is back and checked (a second stage owed, the backup offered for restore).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/model/firmware_guard.h"
#include "firmware/model/firmware_update.h"
#include "firmware/model/flash_journal.h"
#include "link/data_block.h"
#include "link/device_identity.h"
#include "session/connection_state.h"
#include "session/flash_record.h"
#include "session/identification.h"
#include "session/link_jobs.h"
#include "session/restart_wait.h"
#include "session/session_view.h"
#include "settings/model/settings_file.h"

namespace torvik {

class TorvikLinkCore;
struct HttpResponse;

// A settings backup taken before a firmware write, and the file it holds.
struct TakenBackup {
    std::filesystem::path path;
    settings::SettingsFile file;
};

// The firmware writes' share of one connection. The connection holds it, and a new connection
// replaces it: no answer outlives the connection it was given on.
struct ConnectionUpdate {
    // The user's answer that allows the automatic update's write on this connection; the write
    // takes it.
    std::optional<FirmwareConsent> consent;
    // The automatic update's write that runs: its image, and whether it is a first stage.
    std::optional<EmbeddedWrite> embeddedWrite;
    bool firstStage = false;
    // OK in the update notice on this connection (until its write is done).
    bool updateAccepted = false;
    // The automatic write of this connection is a second stage.
    bool secondStage = false;
    // An unfinished write of the flash journal this ESC may take again, while offered.
    std::optional<FlashEntry> resumable;
    // ... and its box is open: as with the update notice, an identity until its answer is a poll
    // of the same ESC.
    bool resumeAsked = false;
};

class FirmwareWrites {
  public:
    // What the writes need of the session that owns the connection.
    class Host {
      public:
        // The connection of now (identifications and losses counted) and its share of the
        // writes.
        [[nodiscard]] virtual unsigned connection() const = 0;
        [[nodiscard]] virtual ConnectionUpdate& connectionUpdate() = 0;
        // The connected ESC: as the update rules keep it (its feature level after an accepted
        // update), as it reported itself, and its model's name.
        [[nodiscard]] virtual const DeviceIdentity& identity() const = 0;
        [[nodiscard]] virtual const DeviceIdentity& reportedIdentity() const = 0;
        [[nodiscard]] virtual const std::u16string& modelName() const = 0;
        // Its settings read for a backup (identified with them offered, not the demo).
        [[nodiscard]] virtual bool settingsReadable() const = 0;
        // The consent of an answer given now, on this connection, for `image` to the connected
        // ESC.
        [[nodiscard]] virtual FirmwareConsent consentNow(ConsentSource source,
                                                         ConsentImage image) const = 0;
        // The jobs: a firmware write runs or waits; one may go to the link now (a refusal is
        // logged); the write joins the queue.
        [[nodiscard]] virtual bool firmwareJobQueued() const = 0;
        [[nodiscard]] virtual bool firmwareAdmitted() = 0;
        virtual void submitFirmwareJob(std::unique_ptr<FlashJob> job) = 0;
        // What the panel shows: a status log line, a box owed on this connection, the state
        // moved by the transition table, the controls of a write that goes out.
        virtual void appendStatusLog(std::u16string_view text) = 0;
        virtual void owe(SessionBox box, std::u16string detail) = 0;
        virtual void move(StateInput input) = 0;
        virtual void firmwareWriteStarted(const FlashJob& job, bool automatic) = 0;
        // An automatic update ended without writing: the ESC is left as a declined notice
        // leaves it.
        virtual void updateDropped() = 0;

      protected:
        ~Host() = default;
    };

    // The accepted update's image and the answer it went out under, which cover one 0x88 write
    // of it on the identification that follows.
    struct Rewrite {
        EmbeddedWrite written;
        FirmwareConsent consent;
    };

    FirmwareWrites(Host& host, TorvikLinkCore& link);
    FirmwareWrites(const FirmwareWrites&) = delete;
    FirmwareWrites& operator=(const FirmwareWrites&) = delete;

    // ---- the images ----
    // The block an image from `source` is loaded into and written from; the link's worker is
    // handed it for the write.
    [[nodiscard]] DataBlock& image(ImageSource source);
    [[nodiscard]] const DataBlock& image(ImageSource source) const;
    // A local firmware file chosen by the user: read and loaded once, its bytes kept for the
    // flash journal. A file that does not load leaves no image (a file that cannot be read
    // leaves the one loaded before).
    UpgradeFileResult loadFirmwareFile(const std::string& path);
    // The Firmware Update dialog opens: no file is chosen yet.
    void clearFirmwareFile();
    // The download of the database row chosen on `chosenOn`, from `url`: checked against the
    // connected ESC, loaded once, kept for the journal and written. A refused download is logged
    // and leaves no image; false then.
    bool downloadArrived(const HttpResponse& response, std::string url, unsigned chosenOn);
    // What the LocalFile or Database image was loaded from: its path or address and its
    // container, which the flash journal keeps before it is written.
    void imageLoaded(ImageSource source, std::string origin, std::vector<uint8_t> container);

    // ---- the writes ----
    // The local file after a backup; a file of another model is refused. `chosenOn` is the
    // connection on which the user chose it: a write waits for no other.
    void writeFirmwareFile(unsigned chosenOn);
    // The downloaded image (of the row chosen on `chosenOn`) after a backup.
    void writeDownloadedFirmware(unsigned chosenOn);
    // The automatic update's embedded image, under the answer of this connection (or the first
    // stage's completion, for the second stage).
    void automaticUpdate();
    // The accepted update's image once more with 0x88.
    void rewriteImage(Rewrite rewrite);
    // The link reports the blocks left as each block starts.
    void journalProgress(intptr_t blocksLeft);

    // ---- after a write ----
    // The ESC announced itself, or the link was lost: it comes back from a write as it restarts.
    void escRestarted();
    // Until the ESC restarted after a write that awaits it, an identity is its old firmware.
    [[nodiscard]] bool restartAwaited() const;
    // Nothing awaits a restart, or the ESC restarted: the journal may check it.
    [[nodiscard]] bool restartedSinceWrite() const;
    // The ESC restarts into its new firmware; the link waits without polling.
    [[nodiscard]] bool upgradeInProgress() const;
    // An identification ends the wait; what it carries over from the writes before it: the
    // second stage owed to this ESC, the accepted update continued on it.
    void identified();
    [[nodiscard]] UpdateFlags carriedOver(const DeviceIdentity& identity,
                                          const std::string& adapter);
    // The accepted update's 0x88 write, taken once by the identification it carries over to.
    [[nodiscard]] std::optional<Rewrite> takeRewrite();
    // The write of an accepted update waits for its ESC.
    [[nodiscard]] bool acceptedUpdateWritten() const;
    // The ESC that took a first stage is owed its second.
    [[nodiscard]] bool secondStageOwed() const { return pendingSecondStage_.has_value(); }
    // The completion box was answered on this connection: the level test it held back runs.
    void completionAnswered();

    // ---- the flash journal ----
    // At identification: checks the writes that went through, and finds an unfinished one.
    void followJournal();
    // After identification, unless the automatic update writes: offers the unfinished write.
    void offerResume();
    // The answer to that offer, on its connection.
    void resumeAnswered(bool yes);

    // ---- the backups ----
    // The offer of the backup taken before the last completed firmware write; taken once.
    [[nodiscard]] std::optional<TakenBackup> takeRestoreOffer();
    [[nodiscard]] bool hasRestoreOffer() const { return restoreOffer_.has_value(); }
    // The backup taken before the running (or last completed) firmware write.
    [[nodiscard]] std::optional<std::filesystem::path> lastBackup() const;

    // ---- settings ----
    // Lets the automatic update write a build's stand-in images (the simulator only).
    void allowStandInFirmware(bool allow) { standInAllowed_ = allow; }
    [[nodiscard]] bool standInFirmwareAllowed() const { return standInAllowed_; }
    [[nodiscard]] bool embeddedImagesUsable() const;
    // Where backups go; BackupStore::defaultFolder() unless set.
    void setBackupFolder(std::filesystem::path folder) { backupFolder_ = std::move(folder); }
    [[nodiscard]] std::optional<std::filesystem::path> backupFolder() const;
    // Where the flash journal is kept; FlashJournal::defaultFolder() unless set.
    void setJournalFolder(std::filesystem::path folder) { record_.setFolder(std::move(folder)); }
    [[nodiscard]] std::optional<std::filesystem::path> journalFolder() const;

  private:
    // A completed firmware write, until the ESC has restarted into it and was checked.
    struct WrittenImage {
        // The automatic update's image and the answer it went out under: the identification
        // that follows may send it once more with 0x88 (the same answer), nothing else.
        std::optional<EmbeddedWrite> embedded;
        std::optional<FirmwareConsent> rewrite;
        // The write was an accepted update's: the next identification of its ESC continues it.
        bool accepted = false;
        // Which identity is the ESC back in it: with its polls off, one before its announcement
        // is the firmware it ran before, and changes nothing.
        RestartWait restart;
        // The level test ran: the link waits for it without polling, until it is identified.
        bool upgradeInProgress = false;
        // The completion box is open and its answer runs the level test, on `connection`.
        bool levelTestAfterBox = false;
        unsigned connection = 0;
        // The settings backup taken before the update, offered for restore once the ESC runs
        // the new firmware and passed its check.
        std::optional<TakenBackup> backup;
    };
    // A local file or a download as loaded.
    struct LoadedImage {
        std::string origin;
        std::vector<uint8_t> container;
    };

    // firmware_writes.cpp: the writes and what their end leaves.
    void uploadImage(ImageSource source, std::optional<FirmwareConsent> consent);
    bool submitFlash(FlashPlan plan, bool automatic,
                     std::function<std::string(FlashJob&)> record = {});
    void flashEnded(FlashJob& job, JobEnd end, const std::string& reason, bool automatic);
    // The completion rule of a 0x81 write: `secondStage` as the flag stands at its end (a first
    // stage sets it), `accepted` whether it went out after OK in the notice.
    void firmwareCompleted(bool secondStage, bool accepted);
    void levelTest();

    // firmware_journal.cpp: the journal of every write, the check once the ESC is back and the
    // offer to finish a write that was cut off.
    // Records the write `job` is about to start: the image's source and its container. A reason
    // when it cannot be recorded (nothing is written then).
    [[nodiscard]] std::string recordWrite(const FlashJob& job, FlashImage image,
                                          std::span<const uint8_t> container);
    [[nodiscard]] std::string recordLoaded(const FlashJob& job, ImageSource source,
                                           const std::optional<LoadedImage>& loaded);
    void journalWriteEnded(const FlashJob& job, JobEnd end);
    // The ESC is back after the last write and its check ended (or there was none to make).
    void writeChecked(bool passed);
    void resumeWrite(FlashEntry entry);

    Host& host_;
    TorvikLinkCore& link_;
    bool standInAllowed_ = false;
    std::optional<std::filesystem::path> backupFolder_;
    // The images the writes send; a write's job holds the block until it ends.
    DataBlock embeddedImage_;
    DataBlock downloadedImage_;
    DataBlock fileImage_;
    std::optional<LoadedImage> fileLoaded_;
    std::optional<LoadedImage> downloadLoaded_;
    // The flash journal, and the entry of the firmware write that runs, from just before its
    // first block.
    FlashRecord record_;

    // Kept across connections: the write that went through until its ESC is back and checked,
    // the second stage owed to the ESC that took a first stage, the backup taken before the
    // running write, and the backup offered for restore once.
    std::optional<WrittenImage> written_;
    std::optional<PendingSecondStage> pendingSecondStage_;
    // The running write is a cut-off first stage written again: its second stage follows.
    std::optional<PendingSecondStage> resumedFirstStage_;
    std::optional<TakenBackup> backupBeforeWrite_;
    std::optional<TakenBackup> restoreOffer_;
};

}  // namespace torvik
