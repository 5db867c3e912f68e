#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "firmware/model/firmware_guard.h"
#include "link/torvik_link_core.h"
#include "session/connection_state.h"
#include "settings/model/settings_file.h"

namespace torvik {

// How a job ended.
enum class JobEnd : uint8_t {
    Done,
    Failed,     // the device refused, or the data arrived damaged or empty (see the reason)
    Stalled,    // a read that went unanswered was abandoned
    LinkLost,   // the link was lost, or the device restarted, before the job ended
    Cancelled,  // by its owner: a declined question, a refused write, a job that never ran
};

// What a running job may do besides driving the link.
class JobControl {
  public:
    virtual ~JobControl() = default;
    [[nodiscard]] virtual TorvikLinkCore& link() = 0;
    // Ends the running job.
    virtual void finish(JobEnd end, std::string reason = {}) = 0;
    // Runs `then` once the events posted so far are handled, unless the job ended meanwhile: a
    // failure caused by the device's restart is followed by the lost link, which ends it.
    virtual void afterPosted(std::function<void()> then) = 0;
    // Runs `then` after `ms` milliseconds, unless the job ended meanwhile.
    virtual void after(uint32_t ms, std::function<void()> then) = 0;
    // The connection the job runs on (the owner's count of identifications and losses).
    [[nodiscard]] virtual unsigned connection() const = 0;

    // Start a read or write of `block` on the link without waiting for it: a busy link is tried
    // again every kClaimPollMs on the job's timer and, still busy after kClaimWaitMs (by the
    // link's clock), given up as the link reports it (ReadDone, WriteFailed). `then` runs once
    // the request went out or was given up, unless the job ended meanwhile.
    void requestRead(DataBlock& block, std::function<void()> then = {});
    // False, with nothing posted, for a block without data.
    bool requestWrite(DataBlock& block, std::function<void()> then = {});
};

// One operation on the link: it owns or names its blocks, runs on the link's events and ends
// with its data or a reason. One job runs at a time (JobQueue).
class LinkJob {
  public:
    using EndHandler = std::function<void(LinkJob&, JobEnd, const std::string& reason)>;

    virtual ~LinkJob() = default;
    [[nodiscard]] virtual JobKind kind() const = 0;
    // Reads into blocks of its own: the panel's status texts do not report its transfers.
    [[nodiscard]] virtual bool quiet() const { return false; }
    virtual void start(JobControl& control) = 0;
    virtual void onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) = 0;

    // The owner's follow-up, run once when the job ends (also when it never started).
    EndHandler onEnd;
};

// Whether a read of `code` is still running: a refused request ends by the silence limit.
[[nodiscard]] bool readStillRunning(const TorvikLinkCore& link, uint8_t code);

// The ESC's settings as read: the parameter block and the code that filled it (0x83 or 0x82,
// written back with 0xA2 or 0xA1), and the attribute table.
struct SettingsBlocks {
    std::vector<uint8_t> params;
    uint8_t readCode = 0;
    std::vector<uint8_t> attribTable;
};

struct ReadSettingsPlan {
    uint8_t firstCode = CmdReadParamsExt;
    // An extended read that stalls, or whose request the ESC refuses, gives way to 0x82.
    bool fallBack = true;
    bool attribTable = true;
    // A read whose request the ESC refuses ends the job at once (Failed); otherwise it runs to
    // the link's silence limit, as the pages' reads do. Always so with blocks of its own.
    bool endRefused = false;
    // A read that stalls (and has no fallback) ends the job at once (Stalled) instead of at the
    // link's silence limit: torvik-cli gives up on a silent ESC.
    bool endStalled = false;
};

// The ESC's settings: the parameter block (0x83, else 0x82), then the attribute table.
class ReadSettingsJob final : public LinkJob {
  public:
    // Into the link's paramBlock and attribTableBlock, the blocks the pages are built from.
    ReadSettingsJob(TorvikLinkCore& link, ReadSettingsPlan plan);
    // Into blocks of its own, so the pages keep theirs.
    explicit ReadSettingsJob(ReadSettingsPlan plan = {});

    [[nodiscard]] JobKind kind() const override { return JobKind::ReadSettings; }
    [[nodiscard]] bool quiet() const override { return params_ == &ownParams_; }
    void start(JobControl& control) override;
    void onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) override;

    [[nodiscard]] const DataBlock& params() const { return *params_; }
    [[nodiscard]] const DataBlock& attribTable() const { return *attrib_; }
    // The code that filled params(): 0x83, or 0x82.
    [[nodiscard]] uint8_t readCode() const { return readCode_; }
    [[nodiscard]] bool fellBack() const { return fellBack_; }
    [[nodiscard]] SettingsBlocks blocks() const {
        return {params_->data, readCode_, attrib_->data};
    }

  private:
    void readParams(JobControl& control, uint8_t code);

    ReadSettingsPlan plan_;
    DataBlock ownParams_;
    DataBlock ownAttrib_;
    DataBlock* params_;
    DataBlock* attrib_;
    bool attribStep_ = false;
    bool fellBack_ = false;
    uint8_t readCode_ = 0;
};

// The parameter block written with 0xA1 or 0xA2 (through the link's paramBlock).
class WriteSettingsJob final : public LinkJob {
  public:
    WriteSettingsJob(std::vector<uint8_t> block, uint8_t writeCode);

    [[nodiscard]] JobKind kind() const override { return JobKind::WriteSettings; }
    void start(JobControl& control) override;
    void onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) override;

    [[nodiscard]] const std::vector<uint8_t>& block() const { return block_; }
    [[nodiscard]] uint8_t writeCode() const { return code_; }

  private:
    std::vector<uint8_t> block_;
    uint8_t code_;
};

// The BlackBox: head (0x91) then data (0x95); or the reset (0x93), whose stall is followed by
// the data read.
class BlackBoxJob final : public LinkJob {
  public:
    enum class Mode : uint8_t { Read, Reset };
    explicit BlackBoxJob(Mode mode) : mode_(mode) {}
    // A job for a BlackBox transfer the link reports without one running (it was requested
    // directly): it takes over from the event.
    [[nodiscard]] static std::unique_ptr<BlackBoxJob> adopt(uint32_t code, intptr_t argument);

    [[nodiscard]] JobKind kind() const override { return JobKind::ReadBlackBox; }
    void start(JobControl& control) override;
    void onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) override;

  private:
    Mode mode_;
    bool adopted_ = false;
};

// Holds the link worker (it neither sends nor receives) for a while: the ESC restarts after a
// profile reset at the highest feature levels.
class HoldLinkJob final : public LinkJob {
  public:
    explicit HoldLinkJob(uint32_t ms) : ms_(ms) {}
    ~HoldLinkJob() override;

    [[nodiscard]] JobKind kind() const override { return JobKind::HoldLink; }
    void start(JobControl& control) override;
    void onLinkEvent(JobControl&, uint32_t, intptr_t) override {}

  private:
    uint32_t ms_;
    TorvikLinkCore* held_ = nullptr;
};

// A backup of the ESC's settings in the backup folder, and the file it holds.
struct SettingsBackup {
    std::filesystem::path path;
    settings::SettingsFile file;
};

// Saves the settings read from `device` as a backup in `folder` and reads the file back: only a
// backup that reads back whole can restore what a firmware write resets. None, and why, when
// it cannot be saved or does not read back.
[[nodiscard]] std::optional<SettingsBackup> saveSettingsBackup(const std::filesystem::path& folder,
                                                               const DeviceIdentity& device,
                                                               const std::string& modelName,
                                                               const SettingsBlocks& read,
                                                               std::string& why);

// What a firmware write sends, to which ESC, and what it saves first.
struct FlashPlan {
    // The owner's image block, which outlives the job; prepare() may fill it right before the
    // write.
    DataBlock* image = nullptr;
    FirmwareRule rule;
    // The connected ESC as identified, and its adapter and port, for the check and the backup.
    DeviceIdentity device;
    std::string adapter;
    std::string modelName;
    // Whether the settings are backed up first, and where (none: no folder is known, which
    // counts as a backup that cannot be taken).
    bool backUp = false;
    std::optional<std::filesystem::path> backupFolder;
    // How the backup reads the settings (torvik-cli gives up on a silent ESC at once).
    ReadSettingsPlan backupRead;
    // The 0x88 rewrite: what this session wrote with 0x81, for the check.
    std::optional<EmbeddedWrite> written;
    // The user's answer the write goes out under; the check refuses a write without one given on
    // the job's connection for this ESC and this image.
    std::optional<FirmwareConsent> consent;
    // Runs right before the check and the write (the automatic update loads its image here).
    std::function<void(TorvikLinkCore&, FirmwareRule&)> prepare;
};

// A backup of the settings, then the firmware write. A backup that cannot be taken is put to
// the owner (onBackupFailed), who answers with proceed(); a write the check refuses sends
// nothing.
class FlashJob final : public LinkJob {
  public:
    enum class Phase : uint8_t { BackingUp, Deciding, Writing };
    using Backup = SettingsBackup;

    explicit FlashJob(FlashPlan plan);
    ~FlashJob() override;

    [[nodiscard]] JobKind kind() const override {
        return phase_ == Phase::Writing ? JobKind::WriteFirmware : JobKind::BackUp;
    }
    // The backup's reads fill blocks of their own.
    [[nodiscard]] bool quiet() const override { return phase_ != Phase::Writing; }
    void start(JobControl& control) override;
    void onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) override;
    // The owner's answer to onBackupFailed: write without a backup, or end (Cancelled).
    void proceed(JobControl& control, bool write);

    [[nodiscard]] Phase phase() const { return phase_; }
    [[nodiscard]] const FlashPlan& plan() const { return plan_; }
    [[nodiscard]] const std::optional<Backup>& backup() const { return backup_; }
    // Why no backup was taken (empty when one was).
    [[nodiscard]] const std::string& backupError() const { return backupError_; }
    // Whether the write went out (it may still fail).
    [[nodiscard]] bool writeStarted() const { return writeStarted_; }

    // The backup could not be read or saved (the reason); answer with proceed().
    std::function<void(FlashJob&, const std::string& reason)> onBackupFailed;
    // The backup was saved (before the write starts).
    std::function<void(FlashJob&)> onBackedUp;
    // The image passed the check and is about to go out: a reason cancels the write.
    std::function<std::string(FlashJob&)> beforeWrite;
    // The write went out to the link.
    std::function<void(FlashJob&)> onWriteStarted;

  private:
    class ReadControl;
    void backupRead(JobControl& control, JobEnd end, const std::string& reason);
    void write(JobControl& control);

    FlashPlan plan_;
    Phase phase_ = Phase::BackingUp;
    std::unique_ptr<ReadSettingsJob> read_;
    std::unique_ptr<ReadControl> readControl_;
    std::optional<Backup> backup_;
    std::string backupError_;
    bool writeStarted_ = false;
};

}  // namespace torvik
