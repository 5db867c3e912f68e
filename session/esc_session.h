#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
#include "session/firmware_writes.h"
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
// owner hands them back through onLinkEvent(). The firmware writes are an object of their own
// (firmware()), which runs its jobs and asks its boxes through the session.
class EscSession final : private JobQueue::Host, private FirmwareWrites::Host {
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
    [[nodiscard]] const DeviceIdentity& identity() const override { return identity_; }
    [[nodiscard]] const std::u16string& modelName() const override { return connection_.modelName; }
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
    [[nodiscard]] bool firmwareJobQueued() const override;
    // The firmware writes: the images, the automatic update, the flash journal, the backups.
    [[nodiscard]] FirmwareWrites& firmware() { return firmware_; }
    [[nodiscard]] const FirmwareWrites& firmware() const { return firmware_; }

    // The online firmware database (row 0 is its header): its rows name the models the
    // identification knows and the images the Firmware Update dialog offers.
    void setFirmwareDb(FirmwareDb db) { firmwareDb_ = std::move(db); }
    [[nodiscard]] const FirmwareDb& firmwareDb() const { return firmwareDb_; }

  private:
    class FlowLink;
    // What belongs to one connection (from one identification to the next, or to the loss); a
    // new identification or a lost link replaces it with a fresh one.
    struct Connection {
        std::u16string modelName;
        // The identification waits for the answer to the update notice.
        std::optional<IdentifyOutcome> notice;
        // The firmware writes' share: the answer that allows the automatic update's write, the
        // update's flags, the unfinished write offered.
        ConnectionUpdate update;
        // What the ESC reported when it was identified (the window keeps level 17 after an
        // accepted update).
        DeviceIdentity reported;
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
    };
    // JobQueue::Host
    void postSettle(intptr_t token) override;
    void runAfter(uint32_t ms, std::function<void()> then) override;
    void jobsChanged() override;

    // FirmwareWrites::Host (with connection(), identity(), modelName(), firmwareJobQueued(),
    // consentNow(), owe(), move() and updateDropped())
    [[nodiscard]] ConnectionUpdate& connectionUpdate() override { return connection_.update; }
    [[nodiscard]] const DeviceIdentity& reportedIdentity() const override {
        return connection_.reported;
    }
    [[nodiscard]] bool settingsReadable() const override;
    [[nodiscard]] bool firmwareAdmitted() override { return admitted(Request::WriteFirmware); }
    void submitFirmwareJob(std::unique_ptr<FlashJob> job) override { submit(std::move(job)); }
    void appendStatusLog(std::u16string_view text) override { view_.appendStatusLog(text); }
    void firmwareWriteStarted(const FlashJob& job, bool automatic) override;

    // session_events.cpp: the link events as the panel reports them.
    void reportEvent(uintptr_t code, intptr_t argument);
    void linkLost();
    void readCompleted(uint8_t code);
    void writeCompleted(uint8_t code);
    // A new connection: the old one's boxes are withdrawn and its state goes.
    void beginConnection();

    // session_identify.cpp: identification and the update decision.
    void identityReceived();
    void finishIdentification(IdentifyOutcome outcome);
    // After the identification, once the completion box is answered: the journal's check of a
    // write that went through, the offer to finish a cut-off write and the restore offer.
    void followUp();
    // Offers the backup for restore once the settings are offered and no box is owed.
    void offerRestoreWhenFree();
    // An automatic update ended without writing: the ESC is left as a declined notice leaves it.
    void updateDropped() override;

    // The boxes: asked one at a time, in order; a question ends with its connection.
    void owe(SessionBox box, std::u16string detail = {}) override;
    void withdrawBoxes();

    // esc_session.cpp: the requests and the state.
    // A parameter block write ended: the link held, or the pages read anew.
    void settingsWritten(JobEnd end, bool holdLinkAfter);
    // The consent of an answer given now, on this connection, for `image` to the connected ESC.
    [[nodiscard]] FirmwareConsent consentNow(ConsentSource source,
                                             ConsentImage image) const override;
    // Whether `request` may go to the link now; a refusal is logged (and kept in `refusal`).
    bool admitted(Request request, std::u16string* refusal = nullptr);
    void submit(std::unique_ptr<LinkJob> job, bool first = false);
    // Moves the state the connection rests in by the transition table.
    void move(StateInput input) override;
    // Enables or disables ESC Setup, and keeps what it shows.
    void enableSetup(bool enabled);

    Clock& clock_;
    EventSink& events_;
    SessionView& view_;
    FirmwareDb firmwareDb_;
    std::unique_ptr<TorvikLinkCore> link_;
    // Before the jobs: a flash job holds one of its images until the job goes.
    FirmwareWrites firmware_;
    JobQueue jobs_;
    // The demo's tables are shown, until a device is identified.
    bool demo_ = false;
    DeviceIdentity identity_;
    // The state the connection rests in when no job runs.
    ConnectionState resting_ = ConnectionState::NoAdapter;
    unsigned serial_ = 0;
    Connection connection_;
    // The boxes owed: the first is on screen, the rest wait their turn.
    BoxQueue boxes_;
};

}  // namespace torvik
