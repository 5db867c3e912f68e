/*
 * Implements the jobs the queue runs and the claiming of a busy link that they share.
 * requestRead() and requestWrite() retry the link's tryBegin calls through claimOrWait until the
 * link is free or the wait limit passes; each job then reacts to ReadDone, ReadTimeout,
 * ReadFailed, WriteDone and WriteFailed events carrying its command code. ReadSettingsJob reads
 * the parameter block, then the attribute table. FlashJob runs such a read as its backup through a
 * ReadControl that routes the read's end into backupRead(), saves the backup, then checks and
 * writes the image. A failure seen while the transfer still runs is left to the link; other
 * failures are deferred with afterPosted().
 */
#include "session/link_jobs.h"

#include "settings/model/backup_store.h"

namespace torvik {

bool readStillRunning(const TorvikLinkCore& link, uint8_t code) {
    return link.transferRunning(code);
}

// ---- requests that wait for the idle link ---------------------------------------------------

namespace {

// Shared by the retry callbacks: attempt is the link's tryBegin call, giveUp reports the abandoned
// transfer, then runs once afterwards, and start is the tick the wait is measured from.
struct PendingClaim {
    std::function<LinkBase::Begin()> attempt;
    std::function<void()> giveUp;
    std::function<void()> then;
    uint32_t start = 0;
};

// Tries the claim until the link is not Busy. With a real clock it returns after scheduling a
// retry through control.after(), so a retry for a job that ended meanwhile is dropped; with a
// clock that sleeps at once it loops in place. Once the wait passes kClaimWaitMs, giveUp runs and
// then still follows.
void claimOrWait(JobControl& control, const std::shared_ptr<PendingClaim>& claim) {
    Clock& clock = control.link().clock();
    while (claim->attempt() == LinkBase::Begin::Busy) {
        const uint32_t now = clock.now();
        const auto waited = ticksSince(claim->start, now);
        if (!waited)
            claim->start = now;  // the tick count wrapped: the wait starts again
        if (waited && *waited > kClaimWaitMs) {
            claim->giveUp();
            break;
        }
        // A test's clock moves when slept on; any other is waited for on the job's timer.
        if (!clock.sleepsAtOnce()) {
            control.after(kClaimPollMs, [&control, claim] { claimOrWait(control, claim); });
            return;
        }
        clock.sleep(kClaimPollMs);
    }
    if (claim->then)
        claim->then();
}

}  // namespace

void JobControl::requestRead(DataBlock& block, std::function<void()> then) {
    TorvikLinkCore& l = link();
    // The lambdas hold the block by reference, so the block must outlive every retry still waiting
    // on the job's timer.
    claimOrWait(*this,
                std::make_shared<PendingClaim>(PendingClaim{
                    [&l, &block] { return l.tryBeginRead(block); },
                    [&l, &block] { l.giveUpRead(block); }, std::move(then), l.clock().now()}));
}

bool JobControl::requestWrite(DataBlock& block, std::function<void()> then) {
    if (block.data.empty())
        return false;
    TorvikLinkCore& l = link();
    claimOrWait(*this,
                std::make_shared<PendingClaim>(PendingClaim{
                    [&l, &block] { return l.tryBeginWrite(block); },
                    [&l, &block] { l.giveUpWrite(block); }, std::move(then), l.clock().now()}));
    return true;
}

// ---- ReadSettingsJob -----------------------------------------------------------------------

ReadSettingsJob::ReadSettingsJob(TorvikLinkCore& link, ReadSettingsPlan plan)
    : plan_(plan), params_(&link.paramBlock), attrib_(&link.attribTableBlock) {}

ReadSettingsJob::ReadSettingsJob(ReadSettingsPlan plan)
    : plan_(plan), params_(&ownParams_), attrib_(&ownAttrib_) {
    plan_.endRefused = true;
    ownParams_.count = 1;
    ownAttrib_.count = 1;
}

void ReadSettingsJob::start(JobControl& control) {
    readParams(control, plan_.firstCode);
}

void ReadSettingsJob::readParams(JobControl& control, uint8_t code) {
    params_->code = code;
    // The blocks of its own start empty, so an answer that never came is seen as none.
    if (quiet())
        params_->data.clear();
    // A link busy for too long reports ReadDone without a transfer: the pages then use what
    // they hold.
    control.requestRead(*params_);
}

void ReadSettingsJob::onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) {
    TorvikLinkCore& link = control.link();
    switch (code) {
        case ReadDone:
            if (!attribStep_ && argument == params_->code) {
                // Blocks of its own were cleared before the read, so a read given up on a busy
                // link (reported as ReadDone with no transfer) ends here as Failed; with the
                // link's blocks the old data passes.
                if (params_->data.empty()) {
                    control.finish(JobEnd::Failed, "the parameter block arrived empty");
                    return;
                }
                // Taken from the read that answered, so after a fallback this is CmdReadParams,
                // not the extended code.
                readCode_ = params_->code;
                if (!plan_.attribTable) {
                    control.finish(JobEnd::Done);
                    return;
                }
                attribStep_ = true;
                attrib_->code = CmdReadAttribTable;
                if (quiet())
                    attrib_->data.clear();
                control.requestRead(*attrib_);
            } else if (attribStep_ && argument == CmdReadAttribTable) {
                if (attrib_->data.empty())
                    control.finish(JobEnd::Failed, "the attribute table arrived empty");
                else
                    control.finish(JobEnd::Done);
            }
            return;
        case ReadTimeout: {
            // The link repeats the warning until the read ends: only the running read is
            // replaced or given up. Other stalls end with the link's silence limit.
            const uint8_t running = attribStep_ ? uint8_t{CmdReadAttribTable} : params_->code;
            if (argument != running)
                return;
            // The fallback happens only when abandonReadIf returns true; otherwise the job keeps
            // waiting for the running read.
            if (running == CmdReadParamsExt && plan_.fallBack &&
                link.abandonReadIf(CmdReadParamsExt)) {
                fellBack_ = true;
                readParams(control, CmdReadParams);
            } else if (plan_.endStalled && link.abandonReadIf(running)) {
                control.finish(JobEnd::Stalled,
                               std::string("the ESC did not answer the read of the ") +
                                   (attribStep_ ? "attribute table" : "parameter block"));
            }
            return;
        }
        case ReadFailed: {
            const uint8_t running = attribStep_ ? uint8_t{CmdReadAttribTable} : params_->code;
            if (argument != running)
                return;
            if (readStillRunning(link, running)) {
                // The ESC refused the request: an extended read gives way now; any other read
                // ends now, or by the silence limit.
                if (running == CmdReadParamsExt && plan_.fallBack &&
                    link.abandonReadIf(CmdReadParamsExt)) {
                    fellBack_ = true;
                    readParams(control, CmdReadParams);
                } else if (plan_.endRefused && link.abandonReadIf(running)) {
                    control.finish(JobEnd::Failed,
                                   std::string("the ESC refused the read of the ") +
                                       (attribStep_ ? "attribute table" : "parameter block"));
                }
                return;
            }
            // The transfer no longer runs, so its answer came but failed its check; the failure is
            // reported only after the events already queued, and not at all if the job ended in
            // the meantime.
            control.afterPosted(
                [&control, what = attribStep_ ? "attribute table" : "parameter block"] {
                    control.finish(JobEnd::Failed, std::string("the ") + what +
                                                       " arrived damaged (check word mismatch)");
                });
            return;
        }
        default:
            return;
    }
}

// ---- WriteSettingsJob ----------------------------------------------------------------------

WriteSettingsJob::WriteSettingsJob(std::vector<uint8_t> block, uint8_t writeCode)
    : block_(std::move(block)), code_(writeCode) {}

void WriteSettingsJob::start(JobControl& control) {
    DataBlock& params = control.link().paramBlock;
    // The bytes are copied into the link's shared paramBlock, so this write replaces what the
    // pages' block held.
    params.data = block_;
    params.length = static_cast<uint16_t>(block_.size());
    params.count = 1;
    params.code = code_;
    // A link that stays busy reports WriteFailed; a block without bytes is refused silently.
    if (!control.requestWrite(params))
        control.finish(JobEnd::Failed, "there is no parameter block to write");
}

void WriteSettingsJob::onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) {
    // Events for other codes are ignored; a WriteFailed while the transfer still runs is left to
    // the link's silence limit.
    if (argument != code_)
        return;
    if (code == WriteDone) {
        control.finish(JobEnd::Done);
    } else if (code == WriteFailed && !readStillRunning(control.link(), code_)) {
        control.afterPosted([&control] {
            control.finish(JobEnd::Failed, "the ESC did not take the parameter block");
        });
    }
}

// ---- BlackBoxJob ---------------------------------------------------------------------------

std::unique_ptr<BlackBoxJob> BlackBoxJob::adopt(uint32_t code, intptr_t argument) {
    // Only a head read that finished or stalled, or a reset that stalled, is adopted; any other
    // event gives null.
    const bool read = (code == ReadDone && argument == CmdReadBlackBoxHead) ||
                      (code == ReadTimeout && argument == CmdReadBlackBoxHead);
    const bool reset = code == ReadTimeout && argument == CmdResetBlackBox;
    if (!read && !reset)
        return nullptr;
    auto job = std::make_unique<BlackBoxJob>(reset ? Mode::Reset : Mode::Read);
    // An adopted job requests nothing in start(), since the link already runs the transfer.
    job->adopted_ = true;
    return job;
}

void BlackBoxJob::start(JobControl& control) {
    if (adopted_)
        return;
    TorvikLinkCore& link = control.link();
    control.requestRead(
        link.blackBoxBlock(mode_ == Mode::Reset ? CmdResetBlackBox : CmdReadBlackBoxHead));
}

void BlackBoxJob::onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) {
    TorvikLinkCore& link = control.link();
    switch (code) {
        case ReadDone:
            if (argument == CmdReadBlackBoxHead)
                control.requestRead(link.blackBoxBlock(CmdReadBlackBoxData));  // after the head
            else if (argument == CmdReadBlackBoxData || argument == CmdResetBlackBox)
                control.finish(JobEnd::Done);
            return;
        case ReadTimeout:
            // A stall warning for a read that abandonReadIf does not confirm does nothing.
            if (argument == CmdReadBlackBoxHead && link.abandonReadIf(CmdReadBlackBoxHead)) {
                control.finish(JobEnd::Stalled, "the ESC did not answer the BlackBox read");
            } else if (argument == CmdResetBlackBox && link.abandonReadIf(CmdResetBlackBox)) {
                // An ESC erasing its log does not answer: its data is read instead.
                control.requestRead(link.blackBoxBlock(CmdReadBlackBoxData));
            }
            return;
        case ReadFailed:
            // Damage is reported only once the transfer no longer runs; while it still runs, the
            // link's silence limit ends it.
            if ((argument == CmdReadBlackBoxHead || argument == CmdReadBlackBoxData ||
                 argument == CmdResetBlackBox) &&
                !readStillRunning(link, static_cast<uint8_t>(argument))) {
                control.afterPosted(
                    [&control] { control.finish(JobEnd::Failed, "the BlackBox arrived damaged"); });
            }
            return;
        default:
            return;
    }
}

// ---- HoldLinkJob ---------------------------------------------------------------------------

HoldLinkJob::~HoldLinkJob() {
    // Releases the worker if the job is destroyed before its timer fires, as when endAll() drops
    // it; the timer clears held_ so the worker is not released twice.
    if (held_)
        held_->releaseWorker();
}

void HoldLinkJob::start(JobControl& control) {
    held_ = &control.link();
    held_->holdWorker();
    // The timer captures this; the queue's serial check keeps it from running after the job has
    // ended.
    control.after(ms_, [this, &control] {
        held_->releaseWorker();
        held_ = nullptr;
        control.finish(JobEnd::Done);
    });
}

// ---- FlashJob ------------------------------------------------------------------------------

std::optional<SettingsBackup> saveSettingsBackup(const std::filesystem::path& folder,
                                                 const DeviceIdentity& device,
                                                 const std::string& modelName,
                                                 const SettingsBlocks& read, std::string& why) {
    settings::SettingsFile file =
        settings::makeSettingsFile(device, modelName, read.readCode, read.params, read.attribTable,
                                   settings::utcTimestampNow());
    settings::BackupStore store(folder);
    const auto path = store.save(file, why);
    if (!path)
        return std::nullopt;
    // The saved file is parsed back and its block compared with the one just built; a file that
    // parses but differs also fails, and the parse error is added only when nothing parsed.
    const settings::ParseResult check = settings::loadSettingsFile(path->string());
    if (!check.file || check.file->block != file.block) {
        why = "the backup " + path->string() + " does not read back" +
              (check.file ? std::string() : ": " + check.error);
        return std::nullopt;
    }
    return SettingsBackup{*path, std::move(file)};
}

// Runs the backup's read inside the flash job: its end comes back to the flash job.
class FlashJob::ReadControl final : public JobControl {
  public:
    ReadControl(FlashJob& job, JobControl& outer) : job_(job), outer_(outer) {}
    TorvikLinkCore& link() override { return outer_.link(); }
    // The nested read's end does not end the flash job: it goes to backupRead() with the outer
    // control, which decides between writing and stopping.
    void finish(JobEnd end, std::string reason) override { job_.backupRead(outer_, end, reason); }
    void afterPosted(std::function<void()> then) override { outer_.afterPosted(std::move(then)); }
    void after(uint32_t ms, std::function<void()> then) override {
        outer_.after(ms, std::move(then));
    }
    [[nodiscard]] unsigned connection() const override { return outer_.connection(); }

  private:
    FlashJob& job_;
    JobControl& outer_;
};

FlashJob::FlashJob(FlashPlan plan) : plan_(std::move(plan)) {}

FlashJob::~FlashJob() = default;

void FlashJob::start(JobControl& control) {
    // Without a backup the write starts at once, and phase_ goes straight from BackingUp to
    // Writing.
    if (!plan_.backUp) {
        write(control);
        return;
    }
    // A missing folder takes the same path as a failed backup, with phase_ set to Deciding so that
    // proceed() is accepted.
    if (!plan_.backupFolder) {
        phase_ = Phase::Deciding;
        backupError_ = "no folder for backups is known (neither XDG_DATA_HOME nor HOME is set)";
        if (onBackupFailed)
            onBackupFailed(*this, backupError_);
        else
            control.finish(JobEnd::Cancelled, "no backup was taken: " + backupError_);
        return;
    }
    // The plan-only constructor gives the read blocks of its own, so the pages' blocks stay
    // untouched; its control is a member, so it lives as long as the read.
    read_ = std::make_unique<ReadSettingsJob>(plan_.backupRead);
    readControl_ = std::make_unique<ReadControl>(*this, control);
    read_->start(*readControl_);
}

void FlashJob::onLinkEvent(JobControl& control, uint32_t code, intptr_t argument) {
    // While backing up, every event goes to the nested read; read_ is kept after the read ends so
    // its blocks stay available, but the phase change stops the forwarding.
    if (phase_ == Phase::BackingUp && read_) {
        read_->onLinkEvent(*readControl_, code, argument);
        return;
    }
    // WriteDone and WriteFailed count only in the Writing phase and only for the image's code.
    if (phase_ != Phase::Writing || !plan_.image)
        return;
    const uint8_t written = plan_.image->code;
    if (argument != written)
        return;
    if (code == WriteDone) {
        control.finish(JobEnd::Done);
    } else if (code == WriteFailed) {
        // A rejected header leaves the link writing until its silence limit.
        if (!readStillRunning(control.link(), written))
            control.afterPosted([&control] {
                control.finish(JobEnd::Failed, "the ESC did not take the firmware");
            });
    }
}

void FlashJob::backupRead(JobControl& control, JobEnd end, const std::string& reason) {
    // The read's blocks stay with the job until it ends.
    phase_ = Phase::Deciding;
    // A lost link ends the flash job as LinkLost without asking the owner whether to write without
    // a backup.
    if (end == JobEnd::LinkLost) {
        control.finish(JobEnd::LinkLost, reason);
        return;
    }
    if (end != JobEnd::Done) {
        backupError_ = "the ESC's settings could not be read";
    } else if ((backup_ = saveSettingsBackup(*plan_.backupFolder, plan_.device, plan_.modelName,
                                             read_->blocks(), backupError_))) {
        if (onBackedUp)
            onBackedUp(*this);
        write(control);
        return;
    }
    if (onBackupFailed)
        onBackupFailed(*this, backupError_);
    else
        control.finish(JobEnd::Cancelled, "no backup was taken: " + backupError_);
}

void FlashJob::proceed(JobControl& control, bool write) {
    // Only an answer given in the Deciding phase counts, so a repeated or late proceed() does
    // nothing.
    if (phase_ != Phase::Deciding)
        return;
    if (write)
        this->write(control);
    else
        control.finish(JobEnd::Cancelled, "no backup was taken: " + backupError_);
}

void FlashJob::write(JobControl& control) {
    phase_ = Phase::Writing;
    TorvikLinkCore& link = control.link();
    // prepare runs before the refusal check, so an image it loads is the one checked; rule.written
    // points into plan_, which lives as long as the job.
    if (plan_.prepare)
        plan_.prepare(link, plan_.rule);
    if (plan_.written)
        plan_.rule.written = &*plan_.written;
    if (!plan_.image) {
        control.finish(JobEnd::Cancelled, "no image is loaded");
        return;
    }
    // An empty string means the check found no reason to refuse.
    const std::string why = firmwareWriteRefusal(
        *plan_.image, plan_.rule, {plan_.device, plan_.adapter, control.connection()},
        plan_.consent ? &*plan_.consent : nullptr);
    if (!why.empty()) {
        control.finish(JobEnd::Cancelled, why);
        return;
    }
    if (beforeWrite) {
        if (std::string refused = beforeWrite(*this); !refused.empty()) {
            control.finish(JobEnd::Cancelled, std::move(refused));
            return;
        }
    }
    writeStarted_ = true;
    // A link that stays busy for 500 ms reports WriteFailed; the owner hears of the write once
    // it went out or was given up.
    const auto started = [this] {
        if (onWriteStarted)
            onWriteStarted(*this);
    };
    // A block without data posts nothing, yet started still runs here, so the owner hears of the
    // request either way.
    if (!control.requestWrite(*plan_.image, started))
        started();
}

}  // namespace torvik
