// torvik-cli's firmware write through the session: the backup before it, the upload with its
// progress, and the wait for the ESC to come back.
#include "firmware/model/embedded_catalogue.h"
#include "session/restart_wait.h"
#include "settings/model/backup_store.h"
#include "tools/cli_device_session.h"
#include "tools/cli_settings.h"

namespace torvik::cli {

namespace {

// How long a failed write is watched for the loss that follows a restart of the device.
constexpr int kRestartProbeMs = 50;

}  // namespace

void CliSession::progress(int done, int total) {
    if (env_.terminal)
        env_.out << "\rflashing: " << done << " of " << total << " blocks" << std::flush;
    else
        env_.out << "flashing: " << done << " of " << total << " blocks\n";
}

const DataBlock* CliSession::loadImage(const std::vector<uint8_t>& container) {
    return link_.loadImage(container, image_) == 0 ? nullptr : &image_;
}

// Stand-in embedded images go only to the simulator, which the tool reaches over TCP.
const DataBlock* CliSession::loadResumed(FlashRecord& record, const FlashEntry& entry,
                                         std::string& why) {
    const bool embeddedUsable = !embeddedFirmwareIsStandIn() || overTcp();
    return record.resumeImage(entry, embeddedUsable, link_, image_, why) ? &image_ : nullptr;
}

// The flash job: the backup (with steps.backUp), the check by `rule`, the journal's record
// (steps.beforeWrite), then the upload with 0x81.
WriteEnd CliSession::writeImage(const FirmwareRule& rule, const FirmwareConsent& consent,
                                const WriteSteps& steps) {
    FlashPlan plan;
    plan.image = &image_;
    plan.rule = rule;
    plan.consent = consent;
    plan.device = identity_;
    plan.adapter = link_.adapterName();
    plan.modelName = settings::defaultModelName(identity_.modelCode);
    plan.backUp = steps.backUp;
    plan.backupFolder = settings::BackupStore::defaultFolder();
    plan.backupRead.endStalled = true;
    plan.prepare = [this](TorvikLinkCore& link, FirmwareRule&) {
        image_.code = CmdWriteFirmware;
        link.setBlocksTotal(image_.count);
    };
    auto job = std::make_unique<FlashJob>(std::move(plan));
    job->onBackedUp = [this](FlashJob& flash) {
        env_.out << "backup of the ESC's settings: " << flash.backup()->path.string() << "\n";
    };
    job->beforeWrite = [&steps](FlashJob& flash) -> std::string {
        if (!steps.beforeWrite)
            return {};
        return steps.beforeWrite(flash.backup() ? flash.backup()->path.string() : std::string());
    };
    std::string backupError;
    bool started = false;
    job->onEnd = [&](LinkJob& ended, JobEnd, const std::string&) {
        const auto& flash = static_cast<const FlashJob&>(ended);
        backupError = flash.backupError();
        started = flash.writeStarted();
    };
    const int total = image_.count;
    WriteEnd end;
    bool rejected = false;
    const Outcome outcome = runJob(std::move(job), [&](const PostedEvent& e) {
        if (e.wParam == WriteFailed && e.lParam == CmdWriteFirmware)
            rejected = true;
        if (e.wParam != WriteProgress || total == 0)
            return;
        end.blocksDone = static_cast<unsigned>(total - static_cast<int>(e.lParam));
        progress(static_cast<int>(end.blocksDone), total);
        if (steps.accepted)
            steps.accepted(end.blocksDone);
    });
    if (outcome.end == JobEnd::Done) {
        end.blocksDone = static_cast<unsigned>(total);
        progress(total, total);
    }
    if (total > 0 && env_.terminal)
        env_.out << "\n";  // ends the progress line redrawn in place
    if (outcome.end == JobEnd::Done) {
        env_.out << "firmware upload: done\n";
        return end;
    }
    if (outcome.guardExpired) {
        end.why = "no outcome for the firmware upload";
        end.status = Timeout;
        return end;
    }
    if (!started) {
        // Nothing went out: the backup, the check or the journal stopped it, or the ESC or its
        // adapter went during the backup.
        end.nothingWritten = true;
        end.backupFailed = !backupError.empty();
        const std::string loss = adapterLoss();
        end.why = end.backupFailed ? backupError
                  : !loss.empty()  ? loss + " during the backup"
                                   : outcome.reason;
        end.status = Failure;
        return end;
    }
    // A device that restarted fails the write and is lost at once.
    const bool lost = outcome.end == JobEnd::LinkLost || nextEvent(LinkLost, kRestartProbeMs);
    if (const std::string loss = adapterLoss(); !loss.empty()) {
        end.why = loss + " during the firmware upload";
        end.status = Failure;
    } else if (rejected) {
        end.why = std::string("the device ") + (lost ? "restarted during" : "rejected") +
                  " the firmware upload";
        end.status = Failure;
    } else {
        end.why = "the device stopped answering during the firmware upload";
        end.status = lost ? Timeout : Failure;
    }
    return end;
}

// The ESC restarts into its new firmware and announces itself; what answers before that is the
// old firmware, which the restart wait does not take for the ESC back.
std::optional<DeviceIdentity> CliSession::waitForEsc() {
    Clock& clock = link_.clock();
    RestartWait wait;
    wait.writeCompleted(true, clock.now(), static_cast<uint32_t>(command_.timeoutSeconds) * 1000);
    link_.setReportIdentity(true);
    while (wait.elapse(clock.now()) != RestartWait::Verdict::TimedOut) {
        if (const std::optional<PostedEvent> e = events_.next(static_cast<int>(kReopenIntervalMs));
            e && e->message == kLinkEventMessage) {
            if (e->wParam == DeviceAnnounced) {
                wait.announced();
            } else if (e->wParam == LinkLost) {
                wait.announced();
                link_.announceNextIdentity();
            } else if (e->wParam == IdentityReceived &&
                       wait.identified() == RestartWait::Verdict::Back) {
                ++connection_;
                return link_.identity();
            }
        }
        if (!link_.activePort()->hasHandle()) {
            link_.activePort()->markClosed();
            (void)link_.openPort();
        }
    }
    return std::nullopt;
}

int CliSession::flash() {
    FlashOptions flash;
    flash.file = command_.file;
    flash.container = std::move(container_);
    flash.resume = command_.resume;
    flash.force = command_.force;
    flash.noBackup = command_.noBackup;
    flash.timeoutSeconds = command_.timeoutSeconds;
    return flashCommand(*this, flash, env_.out, env_.err);
}

}  // namespace torvik::cli
