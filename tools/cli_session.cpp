// The commands of torvik-cli that talk to the ESC: the link, the identity, and the session's
// jobs (reading and writing settings, the BlackBox, the backup and the firmware write), each run
// to its end with the link's events.
#include "tools/cli_session.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>

#include "link/device_identity.h"
#include "link/torvik_link_core.h"
#include "pages/model/param_block.h"
#include "platform/file_io.h"
#include "platform/utf8_text.h"
#include "runs/model/run_library.h"
#include "session/job_queue.h"
#include "session/link_jobs.h"
#include "settings/model/backup_store.h"
#include "settings/model/settings_file.h"
#include "tools/cli_events.h"
#include "tools/cli_flash.h"
#include "tools/cli_runs.h"
#include "tools/cli_settings.h"

namespace torvik::cli {

namespace {

constexpr uint32_t kReopenIntervalMs = 250;
// Longest wait for the next event of a job (the link's own limits end every transfer sooner;
// this only guards against a link that posts nothing).
constexpr int kEventGuardMs = 60000;
// How long a failed write is watched for the loss that follows a restart of the device.
constexpr int kRestartProbeMs = 50;
// The word a person types to confirm a write of settings.
constexpr std::string_view kConfirmWord = "yes";

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

uint8_t writeCodeFor(uint8_t readCode) {
    return readCode == CmdReadParams ? CmdWriteParams : CmdWriteParamsExt;
}

uint8_t readCodeFor(uint8_t writeCode) {
    return writeCode == CmdWriteParams ? CmdReadParams : CmdReadParamsExt;
}

// How a job ended, with the reason it gave.
struct Outcome {
    JobEnd end = JobEnd::Cancelled;
    std::string reason;
    bool guardExpired = false;
};

class CliSession final : private JobQueue::Host, public FlashConnection {
  public:
    CliSession(const Environment& env, const DeviceCommand& command)
        : env_(env), command_(command), link_(env.transport, env.clock), jobs_(link_, *this) {}
    ~CliSession() override { link_.runWorker(false); }

    int run();

  private:
    // JobQueue::Host
    void postSettle(intptr_t token) override {
        events_.post(kLinkEventMessage, kJobSettleEvent, token);
    }
    void runAfter(uint32_t ms, std::function<void()> then) override {
        timers_.emplace_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                             std::move(then));
    }
    void jobsChanged() override {}

    int connect();
    // Runs `job` to its end, handing it the link's events; `onEvent` sees every link event.
    Outcome runJob(std::unique_ptr<LinkJob> job,
                   const std::function<void(const PostedEvent&)>& onEvent = {});
    int readSettings(SettingsBlocks& blocks, const char* what, ReadSettingsPlan plan = {});
    int readFailed(const Outcome& outcome, const char* what);
    int writeParamBlock(const std::vector<uint8_t>& bytes, uint8_t code, const char* what);
    int loadInput();
    int identify();
    int readParams(bool attribTable);
    int writeParams();
    int blackBox();
    int saveSettings();
    int readAndCheck(SettingsBlocks& current);
    bool confirmed();
    int loadSettings();
    int verify(const std::vector<uint8_t>& written, uint8_t readCode);
    int diffWithDevice();
    int flash();
    // FlashConnection
    [[nodiscard]] DeviceIdentity identity() const override { return identity_; }
    [[nodiscard]] std::string adapterName() const override { return link_.adapterName(); }
    [[nodiscard]] bool overTcp() const override { return link_.usesWifiPort(); }
    std::optional<std::string> backUp(std::string& why) override;
    const DataBlock* loadImage(const std::vector<uint8_t>& container) override;
    WriteEnd writeImage(const FirmwareRule& rule,
                        const std::function<void(unsigned)>& accepted) override;
    std::optional<DeviceIdentity> waitForEsc() override;
    bool nextEvent(uint32_t code, int guardMs, std::optional<uint32_t> other = {});
    void progress(int done, int total);
    [[nodiscard]] settings::SettingsFile settingsFile(const SettingsBlocks& blocks) const;

    const Environment& env_;
    const DeviceCommand& command_;
    EventQueue events_;
    TorvikLinkCore link_;
    JobQueue jobs_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> timers_;
    DeviceIdentity identity_;
    std::optional<settings::SettingsFile> file_;
    std::vector<uint8_t> params_;                    // write-params: the block to write
    std::optional<std::vector<uint8_t>> container_;  // flash: the container file's bytes
    // The code of the event nextEvent() found.
    uint32_t lastEvent_ = 0;
};

int CliSession::run() {
    const std::string& command = command_.command;
    // A file that does not load is refused before the device is looked for.
    if (const int status = loadInput(); status != Ok)
        return status;
    if (command_.tcp && !link_.useWifiPort(command_.tcp->host, command_.tcp->port)) {
        env_.err << "torvik-cli: " << command_.tcp->host << " is not an IPv4 address\n";
        return Usage;
    }
    if (const int status = connect(); status != Ok)
        return status;
    identity_ = link_.identity();
    if (command == "identify")
        return identify();
    if (command == "read-params" || command == "read-attrib")
        return readParams(command == "read-attrib");
    if (command == "write-params")
        return writeParams();
    if (command == "blackbox")
        return blackBox();
    if (command == "save-settings")
        return saveSettings();
    if (command == "load-settings")
        return loadSettings();
    if (command == "diff-settings")
        return diffWithDevice();
    return flash();
}

// Waits for the device's identity; the port is opened again while it is not connected.
int CliSession::connect() {
    link_.setOwnerWindow(&events_);
    link_.resetLink();
    link_.runWorker(true);
    link_.setReportIdentity(true);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(command_.timeoutSeconds);
    bool everOpen = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (events_.skipTo(IdentityReceived, static_cast<int>(kReopenIntervalMs))) {
            // The jobs follow one another directly; idle polls would only compete.
            link_.activePort()->keepAliveEnabled = false;
            events_.clear();
            return Ok;
        }
        everOpen = everOpen || link_.activePort()->hasHandle();
        if (!link_.activePort()->hasHandle()) {
            link_.activePort()->state = Closed;
            (void)link_.openPort();
        }
    }
    if (!everOpen && !link_.activePort()->hasHandle()) {
        env_.err << "torvik-cli: no adapter found "
                 << (command_.tcp ? "at " + link_.wifiPort.peerText() : std::string("on USB"))
                 << "\n";
        return NoDevice;
    }
    env_.err << "torvik-cli: the adapter is there, but no device answered within "
             << command_.timeoutSeconds << " s\n";
    return Timeout;
}

Outcome CliSession::runJob(std::unique_ptr<LinkJob> job,
                           const std::function<void(const PostedEvent&)>& onEvent) {
    std::optional<Outcome> outcome;
    job->onEnd = [&outcome, owner = std::move(job->onEnd)](LinkJob& ended, JobEnd end,
                                                           const std::string& reason) {
        if (owner)
            owner(ended, end, reason);
        outcome = Outcome{end, reason};
    };
    jobs_.submit(std::move(job));
    while (!outcome) {
        // A timer due now, else the next event.
        const auto now = std::chrono::steady_clock::now();
        bool ran = false;
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->first <= now) {
                const std::function<void()> then = std::move(it->second);
                timers_.erase(it);
                then();
                ran = true;
                break;
            }
        }
        if (ran)
            continue;
        const auto e = events_.next(timers_.empty() ? kEventGuardMs : 1);
        if (!e) {
            if (!timers_.empty())
                continue;
            jobs_.endAll(JobEnd::Cancelled, "no outcome");
            return Outcome{JobEnd::Cancelled, "no outcome", true};
        }
        if (e->message != kLinkEventMessage)
            continue;
        if (onEvent)
            onEvent(*e);
        if (e->wParam == LinkLost)
            jobs_.endAll(JobEnd::LinkLost, "the device was lost");
        else
            (void)jobs_.onLinkEvent(static_cast<uint32_t>(e->wParam), e->lParam);
    }
    return *outcome;
}

int CliSession::readFailed(const Outcome& outcome, const char* what) {
    if (outcome.guardExpired) {
        env_.err << "torvik-cli: no outcome for the " << what << "\n";
        return Timeout;
    }
    if (outcome.end == JobEnd::LinkLost) {
        env_.err << "torvik-cli: the device was lost; " << what << " not read\n";
        return Timeout;
    }
    if (outcome.end == JobEnd::Stalled) {
        env_.err << "torvik-cli: the device stopped answering; " << what << " not read\n";
        return Timeout;
    }
    env_.err << "torvik-cli: " << what << " not read: " << outcome.reason << "\n";
    return Failure;
}

// The parameter block with 0x83, or 0x82 when the extended read goes unanswered, then the
// attribute table: the read the panel's ESC Setup makes.
int CliSession::readSettings(SettingsBlocks& blocks, const char* what, ReadSettingsPlan plan) {
    plan.endStalled = true;
    auto job = std::make_unique<ReadSettingsJob>(plan);
    bool fellBack = false;
    job->onEnd = [&](LinkJob& ended, JobEnd, const std::string&) {
        const auto& read = static_cast<const ReadSettingsJob&>(ended);
        blocks = read.blocks();
        fellBack = read.fellBack();
    };
    const Outcome outcome = runJob(std::move(job));
    if (fellBack)
        env_.err << "torvik-cli: no answer to the extended read; reading the basic form\n";
    return outcome.end == JobEnd::Done ? Ok : readFailed(outcome, what);
}

int CliSession::identify() {
    const DeviceIdentity id = identity_;
    auto field = [&](const char* name, uint8_t value, bool printable) {
        env_.out << name << "=";
        if (printable && value >= 0x20 && value < 0x7F)
            env_.out << static_cast<char>(value);
        else if (printable)
            env_.out << hexByte(value);
        else
            env_.out << static_cast<unsigned>(value);
        env_.out << "\n";
    };
    env_.out << "modelCode=" << hexByte(id.modelCode) << "\n";
    env_.out << "identityMarker=" << hexByte(id.identityMarker) << "\n";
    field("versionLetter", id.versionLetter, true);
    field("versionNumber", id.versionNumber, false);
    field("featureLevel", id.featureLevel, false);
    field("subVersionLetter", id.subVersionLetter, true);
    field("subVersionNumber", id.subVersionNumber, false);
    env_.out << "version=" << terminalText(id.shortVersion()) << "\n";
    if (id.hasSubVersion())
        env_.out << "longVersion=" << terminalText(id.longVersion()) << "\n";
    if (id.identityMarker != DeviceIdentity::kValidMarker)
        env_.err << "torvik-cli: warning: identity marker is not 0xA8\n";
    return Ok;
}

// The command's input file, read whole (a regular file within its size cap) before the link is
// opened, so that nothing can hold the link while a file is read.
int CliSession::loadInput() {
    const std::string& command = command_.command;
    std::string error;
    if (command == "load-settings" || command == "diff-settings") {
        settings::ParseResult parsed = settings::loadSettingsFile(command_.file);
        if (!parsed.file) {
            // The model's message names the file.
            env_.err << "torvik-cli: " << terminalText(parsed.error)
                     << (command == "load-settings" ? "; nothing written\n" : "\n");
            return Failure;
        }
        file_ = std::move(parsed.file);
    } else if (command == "write-params") {
        std::string bytes;
        error = readRegularFile(command_.file, kLinkBufferSize - 2, bytes);
        if (error.empty() && bytes.empty())
            error = command_.file + ": empty; a parameter block has 1 to " +
                    std::to_string(kLinkBufferSize - 2) + " bytes";
        params_.assign(bytes.begin(), bytes.end());
    } else if (command == "flash" && !command_.resume) {
        std::string bytes;
        error = readRegularFile(command_.file, FirmwareContainer::kMaxBytes, bytes);
        container_.emplace(bytes.begin(), bytes.end());
    }
    if (error.empty())
        return Ok;
    env_.err << "torvik-cli: " << terminalText(error) << "; nothing written\n";
    return Failure;
}

int CliSession::readParams(bool attribTable) {
    const char* what = attribTable ? "attribute table" : "parameter block";
    SettingsBlocks blocks;
    if (const int status = readSettings(blocks, what); status != Ok)
        return status;
    const std::vector<uint8_t>& data = attribTable ? blocks.attribTable : blocks.params;
    const uint8_t code = attribTable ? uint8_t{CmdReadAttribTable} : blocks.readCode;
    const std::string error = writeFileAtomically(
        command_.file, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!error.empty()) {
        env_.err << "torvik-cli: cannot write " << terminalText(error) << "\n";
        return Failure;
    }
    env_.out << what << ": " << data.size() << " bytes (code " << hexByte(code) << ") written to "
             << command_.file << "\n";
    return Ok;
}

// Writes `bytes` as the parameter block with `code` (0xA1 or 0xA2).
int CliSession::writeParamBlock(const std::vector<uint8_t>& bytes, uint8_t code, const char* what) {
    const Outcome outcome = runJob(std::make_unique<WriteSettingsJob>(bytes, code));
    if (outcome.end == JobEnd::Done) {
        env_.out << what << ": done\n";
        return Ok;
    }
    if (outcome.guardExpired) {
        env_.err << "torvik-cli: no outcome for the " << what << "\n";
        return Timeout;
    }
    if (outcome.end == JobEnd::LinkLost) {
        env_.err << "torvik-cli: the device stopped answering during the " << what << "\n";
        return Timeout;
    }
    env_.err << "torvik-cli: the device rejected the " << what << "\n";
    return Failure;
}

int CliSession::writeParams() {
    return writeParamBlock(params_, command_.basic ? CmdWriteParams : CmdWriteParamsExt,
                           "parameter write");
}

// Head (0x91), then data (0x95); a read that fails in any way exits with 1.
int CliSession::blackBox() {
    const Outcome outcome = runJob(std::make_unique<BlackBoxJob>(BlackBoxJob::Mode::Read));
    if (outcome.end != JobEnd::Done) {
        env_.err << "torvik-cli: the BlackBox was not read"
                 << (outcome.reason.empty() ? std::string() : ": " + outcome.reason) << "\n";
        return Failure;
    }
    const int status = writeBlackBox(link_.blackBoxHead, link_.blackBoxData, command_.blackBox,
                                     env_.out, env_.err);
    if (command_.blackBox.noStore)
        return status;
    // The settings the runs were made with, read alongside; the runs are kept without them when
    // they cannot be read.
    SettingsBlocks settings;
    std::optional<runs::RunSettings> ran;
    if (readSettings(settings, "settings") == Ok)
        ran = runs::RunSettings{settings.readCode, settings.params, settings.attribTable};
    const int stored = storeBlackBoxRuns(runs::RunLibrary::defaultFolder(), identity_,
                                         link_.blackBoxHead, link_.blackBoxData, ran, env_.err);
    return status != Ok ? status : stored;
}

settings::SettingsFile CliSession::settingsFile(const SettingsBlocks& blocks) const {
    return settings::makeSettingsFile(identity_, settings::defaultModelName(identity_.modelCode),
                                      blocks.readCode, blocks.params, blocks.attribTable,
                                      settings::utcTimestampNow());
}

int CliSession::saveSettings() {
    SettingsBlocks current;
    if (const int status = readSettings(current, "settings"); status != Ok)
        return status;
    const settings::SettingsFile file = settingsFile(current);
    if (const std::string error = settings::saveSettingsFile(file, command_.file); !error.empty()) {
        env_.err << "torvik-cli: " << terminalText(error) << "\n";
        return Failure;
    }
    env_.out << "settings of " << describeSource(file.source) << ": " << file.block.size()
             << " bytes (code " << hexByte(file.source.readCode) << "), " << file.profiles.size()
             << " profiles, saved to " << command_.file << "\n";
    return Ok;
}

// Reads the ESC's settings and checks that the loaded file fits them.
int CliSession::readAndCheck(SettingsBlocks& current) {
    if (const int status = readSettings(current, "settings"); status != Ok)
        return status;
    if (const std::string why =
            settings::checkAgainstDevice(*file_, identity_, current.params, current.attribTable);
        !why.empty()) {
        env_.err << "torvik-cli: " << command_.file
                 << " does not fit the connected ESC: " << terminalText(why) << "\n";
        return Failure;
    }
    return Ok;
}

// --yes, or "yes" typed at a terminal; idle polls keep the link while the person reads.
bool CliSession::confirmed() {
    if (command_.yes)
        return true;
    if (!env_.terminal || !env_.inputTerminal) {
        env_.err << "torvik-cli: not written (use --yes)\n";
        return false;
    }
    env_.out << "Write these settings to the ESC? Type " << kConfirmWord
             << " to confirm: " << std::flush;
    link_.activePort()->keepAliveEnabled = true;
    std::string answer;
    std::getline(env_.in, answer);
    link_.activePort()->keepAliveEnabled = false;
    // The polls' events are not a job's.
    events_.clear();
    if (answer != kConfirmWord) {
        env_.err << "torvik-cli: not written\n";
        return false;
    }
    return true;
}

int CliSession::loadSettings() {
    const settings::SettingsFile& file = *file_;
    SettingsBlocks current;
    if (const int status = readAndCheck(current); status != Ok)
        return status;
    std::vector<uint8_t> wanted = file.block;
    uint8_t code = file.writeCode();
    if (command_.profile) {
        const auto copied = settings::copyProfile(current.params, file.block,
                                                  command_.profile->from, command_.profile->to);
        if (!copied) {
            env_.err << "torvik-cli: --profile " << command_.profile->from + 1 << ":"
                     << command_.profile->to + 1 << ": the file has "
                     << ParamBlock(file.block).profileCount() << " profiles, the ESC "
                     << ParamBlock(current.params).profileCount() << "; nothing written\n";
            return Failure;
        }
        wanted = std::move(*copied);
        // The ESC's own block with one profile replaced goes back the way it was read.
        code = writeCodeFor(current.readCode);
    }
    const settings::Comparison comparison =
        settings::compareBlocks(current.params, wanted, current.attribTable);
    env_.out << terminalText(settings::formatComparison(comparison));
    if (comparison.empty()) {
        env_.out << "The ESC already has these settings; nothing written.\n";
        return Ok;
    }
    if (!confirmed())
        return Failure;
    if (const int status = writeParamBlock(wanted, code, "settings write"); status != Ok)
        return status;
    return verify(wanted, readCodeFor(code));
}

// Reads the block back the way it was written and compares it with what was sent.
int CliSession::verify(const std::vector<uint8_t>& written, uint8_t readCode) {
    SettingsBlocks readBack;
    if (const int status =
            readSettings(readBack, "parameter block",
                         {.firstCode = readCode, .fallBack = false, .attribTable = false});
        status != Ok) {
        env_.err << "torvik-cli: the write could not be checked\n";
        return status;
    }
    if (readBack.params != written) {
        env_.err << "torvik-cli: the ESC's block read back differs from the one written\n";
        return Failure;
    }
    env_.out << "read back: the ESC holds the written settings\n";
    return Ok;
}

int CliSession::diffWithDevice() {
    SettingsBlocks current;
    if (const int status = readAndCheck(current); status != Ok)
        return status;
    env_.out << "--- the connected ESC (" << settings::defaultModelName(identity_.modelCode) << " "
             << hexByte(identity_.modelCode) << ")\n"
             << "+++ " << command_.file << " (" << describeSource(file_->source) << ", saved "
             << file_->savedAt << ")\n"
             << terminalText(settings::formatComparison(
                    settings::compareBlocks(current.params, file_->block, current.attribTable)));
    return Ok;
}

void CliSession::progress(int done, int total) {
    if (env_.terminal)
        env_.out << "\rflashing: " << done << " of " << total << " blocks" << std::flush;
    else
        env_.out << "flashing: " << done << " of " << total << " blocks\n";
}

// Reads and saves the ESC's settings before a firmware write resets them.
std::optional<std::string> CliSession::backUp(std::string& why) {
    const auto folder = settings::BackupStore::defaultFolder();
    if (!folder) {
        why = "no data folder (XDG_DATA_HOME and HOME are unset or not absolute)";
        return std::nullopt;
    }
    SettingsBlocks current;
    if (readSettings(current, "settings") != Ok) {
        why = "the ESC's settings could not be read";
        return std::nullopt;
    }
    const auto backup = saveSettingsBackup(
        *folder, identity_, settings::defaultModelName(identity_.modelCode), current, why);
    if (!backup)
        return std::nullopt;
    env_.out << "backup of the ESC's settings: " << backup->path.string() << "\n";
    return backup->path.string();
}

const DataBlock* CliSession::loadImage(const std::vector<uint8_t>& container) {
    return link_.loadImage(container, link_.fileImage) == 0 ? nullptr : &link_.fileImage;
}

// The flash job without its backup (taken and recorded before): the check by `rule`, then the
// upload with 0x81.
WriteEnd CliSession::writeImage(const FirmwareRule& rule,
                                const std::function<void(unsigned)>& accepted) {
    DataBlock& image = link_.fileImage;
    FlashPlan plan;
    plan.image = &image;
    plan.rule = rule;
    plan.device = identity_;
    plan.adapter = link_.adapterName();
    plan.prepare = [](TorvikLinkCore& link, FirmwareRule&) {
        link.fileImage.code = CmdWriteFirmware;
        link.setBlocksTotal(link.fileImage.count);
    };
    const int total = image.count;
    WriteEnd end;
    bool rejected = false;
    const Outcome outcome =
        runJob(std::make_unique<FlashJob>(std::move(plan)), [&](const PostedEvent& e) {
            if (e.wParam == WriteFailed && e.lParam == CmdWriteFirmware)
                rejected = true;
            if (e.wParam != WriteProgress || total == 0)
                return;
            end.blocksDone = static_cast<unsigned>(total - static_cast<int>(e.lParam));
            progress(static_cast<int>(end.blocksDone), total);
            if (accepted)
                accepted(end.blocksDone);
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
        env_.err << "torvik-cli: no outcome for the firmware upload\n";
        end.status = Timeout;
        return end;
    }
    if (outcome.end == JobEnd::Cancelled) {
        env_.err << "torvik-cli: nothing flashed: " << outcome.reason << "\n";
        end.status = Failure;
        return end;
    }
    // A device that restarted fails the write and is lost at once.
    const bool lost = outcome.end == JobEnd::LinkLost || nextEvent(LinkLost, kRestartProbeMs);
    if (rejected) {
        env_.err << "torvik-cli: the device " << (lost ? "restarted during" : "rejected")
                 << " the firmware upload\n";
        end.status = Failure;
    } else {
        env_.err << "torvik-cli: the device stopped answering during the firmware upload\n";
        end.status = lost ? Timeout : Failure;
    }
    return end;
}

// The ESC restarts into its new firmware and announces itself; it is not polled meanwhile, so
// an ESC still busy with the image is not taken for one running the old firmware.
std::optional<DeviceIdentity> CliSession::waitForEsc() {
    Clock& clock = link_.clock();
    const uint32_t limit = static_cast<uint32_t>(command_.timeoutSeconds) * 1000;
    uint32_t start = clock.now();
    uint32_t waited = 0;
    link_.setReportIdentity(true);
    while (waited < limit) {
        if (nextEvent(IdentityReceived, static_cast<int>(kReopenIntervalMs), LinkLost)) {
            if (lastEvent_ == IdentityReceived)
                return link_.identity();
            link_.announceNextIdentity();
        }
        if (!link_.activePort()->hasHandle()) {
            link_.activePort()->state = Closed;
            (void)link_.openPort();
        }
        const uint32_t now = clock.now();
        if (const auto since = ticksSince(start, now))
            waited += *since;
        start = now;
    }
    return std::nullopt;
}

// Skips link events up to the next one of `code` (or `other`), waiting up to `guardMs`;
// lastEvent_ names it.
bool CliSession::nextEvent(uint32_t code, int guardMs, std::optional<uint32_t> other) {
    const auto found = events_.skipTo(code, guardMs, other);
    if (found)
        lastEvent_ = *found;
    return found.has_value();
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

}  // namespace

int runDeviceCommand(const DeviceCommand& command, const Environment& env) {
    CliSession session(env, command);
    return session.run();
}

}  // namespace torvik::cli
