#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/model/firmware_db.h"
#include "firmware/model/firmware_guard.h"
#include "firmware/model/firmware_update.h"
#include "firmware/model/flash_journal.h"
#include "link/tcp_adapter.h"
#include "link/torvik_link_core.h"
#include "platform/clock.h"
#include "platform/event_sink.h"
#include "platform/hid_transport.h"
#include "session/box_queue.h"
#include "session/connection_state.h"
#include "session/flash_record.h"
#include "session/identification.h"
#include "session/job_queue.h"
#include "session/link_jobs.h"
#include "session/session_view.h"

namespace torvik {

class SettingsLink;

// How a parameter block write goes on: the link held while the ESC restarts after a profile
// reset, or the pages shown with what the ESC holds afterwards.
struct SettingsWriteOptions {
    bool holdLinkAfter = false;
    bool showPages = false;
};

// One ESC connection, without Qt: it owns the link, takes the link's events, identifies the
// device, decides the update and runs the link's operations as jobs, one at a time. The window
// renders what it reports (SessionView) and forwards the user's requests.
//
// All of it runs on one thread (the window's): the link posts its events to `events`, whose
// owner hands them back through onLinkEvent().
class EscSession final : private JobQueue::Host {
  public:
    // How long the worker is held after a profile reset at feature level 254 or 255.
    static constexpr uint32_t kResetHoldMs = 800;

    EscSession(HidTransport& transport, Clock& clock, EventSink& events, SessionView& view);
    ~EscSession() override;
    EscSession(const EscSession&) = delete;
    EscSession& operator=(const EscSession&) = delete;

    // ---- start-up and the adapter ----
    // The link reaches its adapter over TCP instead of USB; false for a host that is not IPv4.
    [[nodiscard]] bool useTcpAdapter(const TcpAdapter& adapter);
    // Resets the link, starts its worker and lets it announce the next identification.
    void start();
    // A HID interface arrived: the USB adapter is opened when its port is closed. False when
    // nothing was tried (another port in use, or already open).
    bool adapterArrived(const std::string& path);
    // A HID interface went away; the worker notices a closed adapter port and reports the loss.
    void adapterRemoved(const std::string& path);

    // ---- the link's events ----
    void onLinkEvent(uintptr_t code, intptr_t argument);

    // ---- requests ----
    // ESC Setup: the settings for the pages.
    void escSetup();
    // Writes a parameter block (Save, Reset Profile, a settings file), then reads the pages
    // anew (with `showPages`, by the read code that matches `writeCode`), or holds the link while
    // the ESC restarts after a profile reset (`holdLinkAfter`). False (and the reason in the
    // status log and `refusal`) when refused.
    bool writeSettings(std::vector<uint8_t> block, uint8_t writeCode,
                       SettingsWriteOptions options = {}, std::u16string* refusal = nullptr);
    // Reads the settings into blocks of their own, for a file, a comparison or a restore; `then`
    // runs after the link event in progress, unless the connection is lost first.
    using SettingsRead = std::function<void(const SettingsBlocks&, JobEnd)>;
    bool readSettings(SettingsRead then);
    // The settings-file flow's link steps (session_settings.cpp), bound to the connection of now:
    // on any other they end with LinkLost; each ends after the link event in progress.
    [[nodiscard]] std::shared_ptr<SettingsLink> settingsLink();
    void readBlackBox();
    void resetBlackBox();
    // Writes the link's fileImage (a local upgrade file) after a backup; a file of another
    // model is refused. `chosenOn` is the connection on which the user chose it in the Firmware
    // Update dialog: a write waits for no other.
    void writeFirmwareFile(unsigned chosenOn);
    // Writes the link's downloadedImage (of the row chosen on `chosenOn`) after a backup.
    void writeDownloadedFirmware(unsigned chosenOn);
    // A local firmware file chosen by the user: read and loaded once into the link's fileImage,
    // its bytes kept for the flash journal. A file that does not load leaves no image (a file
    // that cannot be read leaves the one loaded before).
    UpgradeFileResult loadFirmwareFile(const std::string& path);
    // The Firmware Update dialog opens: no file is chosen yet.
    void clearFirmwareFile();
    // The download of the database row chosen on `chosenOn`, from `url`: checked against the
    // connected ESC, loaded once into the link's downloadedImage, kept for the journal and
    // written. A refused download is logged and leaves no image; false then.
    bool downloadArrived(const HttpResponse& response, std::string url, unsigned chosenOn);
    // The image the user chose as a file: what the dialog shows of it.
    [[nodiscard]] const DataBlock& chosenFileImage() const { return link_->fileImage; }
    // What the link's fileImage (LocalFile) or downloadedImage (Database) was loaded from: its
    // path or address and its container, which the flash journal keeps before it is written.
    void imageLoaded(ImageSource source, std::string origin, std::vector<uint8_t> container);
    // Demo mode with the demo model's blocks; the link's blocks and the pages take them.
    void startDemo(std::u16string_view name, std::vector<uint8_t> paramBlock,
                   std::vector<uint8_t> attribTable);
    // The answer to a box, for the connection it was asked for; a stale answer changes nothing.
    void answer(SessionBox box, unsigned connection, bool yes);

    // ---- state ----
    // The running job's state, else the one the connection rests in.
    [[nodiscard]] ConnectionState state() const;
    [[nodiscard]] TorvikLinkCore& link() { return *link_; }
    // What the connection is now, by the names the window and the update rules use.
    // An identified device is connected (its settings read, or it is shown).
    [[nodiscard]] bool deviceReady() const { return connection_.deviceReady; }
    [[nodiscard]] bool settingsBlocked() const { return connection_.settingsBlocked; }
    // ESC Setup (or the demo) shows the pages.
    [[nodiscard]] bool setupActive() const { return connection_.setupActive; }
    // The pages' block was read with 0x83 (written back with 0xA2).
    [[nodiscard]] bool extendedParams() const { return connection_.extendedParams; }
    [[nodiscard]] bool demoMode() const { return demo_; }
    // The update notice was accepted, until the identification after its write.
    [[nodiscard]] bool updateAccepted() const;
    // A second stage is written, or owed to the ESC that took a first stage.
    [[nodiscard]] bool secondStage() const;
    // The ESC restarts into its new firmware; the link waits without polling.
    [[nodiscard]] bool upgradeInProgress() const;
    // The last identified device (featureLevel 17 after an accepted update).
    [[nodiscard]] const DeviceIdentity& identity() const { return identity_; }
    [[nodiscard]] const std::u16string& modelName() const { return connection_.modelName; }
    // Counts identifications and losses: a box names the connection it was asked for, and an
    // answer that allows a firmware write the connection it was given on.
    [[nodiscard]] unsigned connection() const override { return serial_; }
    // The box on screen (the first owed), and how many are owed in all.
    [[nodiscard]] std::optional<OwedBoxView> boxShown() const { return boxes_.shown(); }
    [[nodiscard]] size_t boxesOwed() const { return boxes_.size(); }
    // Firmware blocks are going out (or about to): closing now leaves the ESC unusable.
    [[nodiscard]] bool firmwareBeingWritten() const;
    [[nodiscard]] bool linkHeld() const;
    // The settings-file menu may act: an identified ESC whose settings are offered (ESC Setup is
    // enabled), never in demo mode or while a firmware update runs or waits.
    [[nodiscard]] bool settingsFilesUsable() const;
    // The blocks the pages were built from on this connection, while nothing replaces them (no
    // settings transfer runs or waits; a BlackBox read leaves them); none otherwise.
    [[nodiscard]] std::optional<SettingsBlocks> settledSettings() const;
    // The blocks the pages show on this connection: each taken when its read ended (or the
    // demo's), and handed over with ParamBlockArrived and AttribTableArrived.
    [[nodiscard]] const SettingsBlocks& pagesSettings() const { return connection_.pages; }
    [[nodiscard]] const JobQueue& jobs() const { return jobs_; }
    // A firmware write runs or waits.
    [[nodiscard]] bool firmwareJobQueued() const;
    // The offer of the backup taken before the last completed firmware write; taken once.
    struct TakenBackup {
        std::filesystem::path path;
        settings::SettingsFile file;
    };
    [[nodiscard]] std::optional<TakenBackup> takeRestoreOffer();
    [[nodiscard]] bool hasRestoreOffer() const { return restoreOffer_.has_value(); }
    // The backup taken before the running (or last completed) firmware write.
    [[nodiscard]] std::optional<std::filesystem::path> lastBackup() const;

    // The online firmware database (row 0 is its header): its rows name the models the
    // identification knows and the images the Firmware Update dialog offers.
    void setFirmwareDb(FirmwareDb db) { firmwareDb_ = std::move(db); }
    [[nodiscard]] const FirmwareDb& firmwareDb() const { return firmwareDb_; }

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
    class FlowLink;
    // What belongs to one connection (from one identification to the next, or to the loss); a
    // new identification or a lost link replaces it with a fresh one.
    struct Connection {
        std::u16string modelName;
        // The identification waits for the answer to the update notice.
        std::optional<IdentifyOutcome> notice;
        // The user's answer that allows the automatic update's write on this connection; the
        // write takes it.
        std::optional<FirmwareConsent> consent;
        // The automatic update's write that runs: its image, and whether it is a first stage.
        std::optional<EmbeddedWrite> embeddedWrite;
        bool firstStage = false;
        // What the ESC reported when it was identified (the window keeps level 17 after an
        // accepted update).
        DeviceIdentity reported;
        // An unfinished write of the flash journal this ESC may take again, while offered.
        std::optional<FlashEntry> resumable;
        // ... and its box is open: as with the update notice, an identity until its answer is
        // a poll of the same ESC.
        bool resumeAsked = false;
        // The journal's check and the restore offer wait for the completion box's answer.
        bool followUpWaits = false;
        // The blocks the pages are built from, as the reads of this connection left them.
        SettingsBlocks pages;
        // ESC Setup is offered on this connection, and its button is enabled now.
        bool settingsOffered = false;
        bool setupEnabled = false;
        bool deviceReady = false;
        bool settingsBlocked = false;
        bool setupActive = false;
        bool extendedParams = false;
        // OK in the update notice on this connection (until its write is done).
        bool updateAccepted = false;
        // The automatic write of this connection is a second stage.
        bool secondStage = false;
    };
    // A completed firmware write, until the ESC has restarted into it and was checked.
    struct WrittenImage {
        // The automatic update's image and the answer it went out under: the identification
        // that follows may send it once more with 0x88 (the same answer), nothing else.
        std::optional<EmbeddedWrite> embedded;
        std::optional<FirmwareConsent> rewrite;
        // The write was an accepted update's: the next identification of its ESC continues it.
        bool accepted = false;
        // The ESC restarts into it with its polls off: until it announces itself, an identity
        // is the firmware it ran before, and changes nothing.
        bool restartAwaited = false;
        // It announced itself since the write.
        bool restarted = false;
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

    // JobQueue::Host
    void postSettle(intptr_t token) override;
    void runAfter(uint32_t ms, std::function<void()> then) override;
    void jobsChanged() override;

    // session_events.cpp: the link events as the panel reports them.
    void reportEvent(uintptr_t code, intptr_t argument);
    void linkLost();
    void readCompleted(uint8_t code);
    void writeCompleted(uint8_t code);
    // The completion rule of a 0x81 write: `secondStage` as the Parts' flag stands at its end
    // (a first stage sets it), `accepted` whether it went out after OK in the notice.
    void firmwareCompleted(bool secondStage, bool accepted);
    void levelTest();
    // A new connection: the old one's boxes are withdrawn and its state goes.
    void beginConnection();

    // session_identify.cpp: identification and the update decision.
    void identityReceived();
    [[nodiscard]] UpdateFlags carriedOver();
    void finishIdentification(IdentifyOutcome outcome);
    // After the identification, once the completion box is answered: the journal's check of a
    // write that went through, the offer to finish a cut-off write and the restore offer.
    void followUp();
    // Offers the backup for restore once the settings are offered and no box is owed.
    void offerRestoreWhenFree();
    // An automatic update ended without writing: the ESC is left as a declined notice leaves it.
    void updateDropped();

    // The boxes: asked one at a time, in order; a question ends with its connection.
    void owe(SessionBox box, std::u16string detail = {});
    void withdrawBoxes();

    // session_firmware.cpp: the firmware writes.
    void automaticUpdate();
    void rewriteImage(const EmbeddedWrite& written, FirmwareConsent consent);
    void uploadImage(DataBlock& image, std::optional<FirmwareConsent> consent);
    bool submitFlash(FlashPlan plan, bool automatic,
                     std::function<std::string(FlashJob&)> record = {});
    void flashEnded(FlashJob& job, JobEnd end, const std::string& reason, bool automatic);
    void settingsWritten(JobEnd end, bool holdLinkAfter);

    // session_journal.cpp: the flash journal of every firmware write, the check once the ESC
    // is back and the offer to finish a write that was cut off.
    // Records the write `job` is about to start: the image's source and its container. A
    // reason when it cannot be recorded (nothing is written then).
    [[nodiscard]] std::string recordWrite(const FlashJob& job, FlashImage image,
                                          std::span<const uint8_t> container);
    [[nodiscard]] std::string recordLoaded(const FlashJob& job, ImageSource source,
                                           const std::optional<LoadedImage>& loaded);
    void journalProgress(intptr_t blocksLeft);
    void journalWriteEnded(const FlashJob& job, JobEnd end);
    // At identification: checks the writes that went through, and finds an unfinished one.
    void followJournal();
    // The ESC is back after the last write and its check ended (or there was none to make).
    void writeChecked(bool passed);
    // After identification, unless the automatic update writes: offers the unfinished write.
    void offerResume();
    void resumeWrite(FlashEntry entry);
    // The consent of an answer given now, on this connection, for `image` to the connected ESC.
    [[nodiscard]] FirmwareConsent consentNow(ConsentSource source, ConsentImage image) const;
    // Whether `request` may go to the link now; a refusal is logged (and kept in `refusal`).
    bool admitted(Request request, std::u16string* refusal = nullptr);
    void submit(std::unique_ptr<LinkJob> job, bool first = false);
    // Moves the state the connection rests in by the transition table.
    void move(StateInput input);
    void setStatusLog(std::u16string_view text) { view_.appendStatusLog(text); }
    // Enables or disables ESC Setup, and keeps what it shows.
    void enableSetup(bool enabled);

    Clock& clock_;
    EventSink& events_;
    SessionView& view_;
    FirmwareDb firmwareDb_;
    std::unique_ptr<TorvikLinkCore> link_;
    JobQueue jobs_;
    // The demo's tables are shown, until a device is identified.
    bool demo_ = false;
    DeviceIdentity identity_;
    // The state the connection rests in when no job runs.
    ConnectionState resting_ = ConnectionState::NoAdapter;
    unsigned serial_ = 0;
    Connection connection_;
    bool standInAllowed_ = false;
    std::optional<std::filesystem::path> backupFolder_;
    std::optional<LoadedImage> fileLoaded_;
    std::optional<LoadedImage> downloadLoaded_;
    // The flash journal, and the entry of the firmware write that runs, from just before its
    // first block.
    FlashRecord record_;
    // The boxes owed: the first is on screen, the rest wait their turn.
    BoxQueue boxes_;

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
