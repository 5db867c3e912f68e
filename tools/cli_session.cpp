// The commands of torvik-cli that talk to the ESC: the link, the identity, and the session's
// jobs (reading and writing settings, the BlackBox), each run to its end with the link's events.
#include <cstdio>

#include "pages/model/param_block.h"
#include "platform/file_io.h"
#include "platform/utf8_text.h"
#include "runs/model/run_library.h"
#include "tools/cli_device_session.h"
#include "tools/cli_runs.h"

namespace torvik::cli {

namespace {

// Longest wait for the next event of a job (the link's own limits end every transfer sooner;
// this only guards against a link that posts nothing).
constexpr int kEventGuardMs = 60000;
// How often a job's wait looks for the adapter's removal.
constexpr int kWatchIntervalMs = 50;

}  // namespace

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
    ++connection_;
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
    // Without notifications a removal is noticed by the link's silence limits alone.
    if (!command_.tcp)
        (void)link_.usbPort.registerNotifications();
    link_.runWorker(true);
    link_.setReportIdentity(true);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(command_.timeoutSeconds);
    bool everOpen = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (events_.skipTo(IdentityReceived, static_cast<int>(kReopenIntervalMs))) {
            // The jobs follow one another directly; idle polls would only compete.
            link_.activePort()->setPolling(false);
            events_.clear();
            return Ok;
        }
        everOpen = everOpen || link_.activePort()->hasHandle();
        if (!link_.activePort()->hasHandle()) {
            link_.activePort()->markClosed();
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
    auto guardEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventGuardMs);
    while (!outcome) {
        watchAdapter();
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
        const auto e = events_.next(timers_.empty() ? kWatchIntervalMs : 1);
        if (!e) {
            if (!timers_.empty() || std::chrono::steady_clock::now() < guardEnd)
                continue;
            jobs_.endAll(JobEnd::Cancelled, "no outcome");
            return Outcome{JobEnd::Cancelled, "no outcome", true};
        }
        guardEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventGuardMs);
        if (e->message != kLinkEventMessage)
            continue;
        if (onEvent)
            onEvent(*e);
        if (e->wParam == LinkLost)
            jobs_.endAll(JobEnd::LinkLost, "the device was lost");
        else
            (void)jobs_.onLinkEvent(static_cast<uint32_t>(e->wParam), e->lParam);
    }
    // A removal noticed only now still says why the job failed.
    if (outcome->end != JobEnd::Done)
        watchAdapter();
    return *outcome;
}

void CliSession::watchAdapter() {
    HidMonitor* monitor = link_.usbPort.notifyHandle.get();
    if (monitor == nullptr)
        return;
    while (const auto change = monitor->receive()) {
        if (change->change != HidChange::Removed || !link_.isUsbAdapterPath(change->path))
            continue;
        // The worker sees the closed port, resets the link and reports the loss.
        adapterRemoved_ = true;
        link_.usbPort.markClosed();
        link_.wakeWorker();
    }
}

std::string CliSession::adapterLoss() const {
    if (adapterRemoved_)
        return "the USB adapter was removed";
    // A closed connection closes the port; a silent ESC leaves it open.
    if (link_.usesWifiPort() && !link_.wifiPort.hasHandle())
        return "the connection to the adapter at " + link_.wifiPort.peerText() + " was closed";
    return {};
}

int CliSession::readFailed(const Outcome& outcome, const char* what) {
    if (outcome.guardExpired) {
        env_.err << "torvik-cli: no outcome for the " << what << "\n";
        return Timeout;
    }
    if (const std::string loss = adapterLoss(); !loss.empty()) {
        env_.err << "torvik-cli: " << loss << "; " << what << " not read\n";
        return Failure;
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
int CliSession::readSettings(SettingsBlocks& blocks, const char* what, ReadSettingsPlan plan,
                             JobEnd* end) {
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
    if (end)
        *end = outcome.end;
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
    env_.out << "version=" << oneLineText(id.shortVersion()) << "\n";
    if (id.hasSubVersion())
        env_.out << "longVersion=" << oneLineText(id.longVersion()) << "\n";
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
            env_.err << "torvik-cli: " << oneLineText(parsed.error)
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
    env_.err << "torvik-cli: " << oneLineText(error) << "; nothing written\n";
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
        env_.err << "torvik-cli: cannot write " << oneLineText(error) << "\n";
        return Failure;
    }
    env_.out << what << ": " << data.size() << " bytes (code " << hexByte(code) << ") written to "
             << command_.file << "\n";
    return Ok;
}

// Writes `bytes` as the parameter block with `code` (0xA1 or 0xA2).
int CliSession::writeParamBlock(const std::vector<uint8_t>& bytes, uint8_t code, const char* what,
                                JobEnd* end) {
    const Outcome outcome = runJob(std::make_unique<WriteSettingsJob>(bytes, code));
    if (end)
        *end = outcome.end;
    if (outcome.end == JobEnd::Done) {
        env_.out << what << ": done\n";
        return Ok;
    }
    if (outcome.guardExpired) {
        env_.err << "torvik-cli: no outcome for the " << what << "\n";
        return Timeout;
    }
    if (const std::string loss = adapterLoss(); !loss.empty()) {
        env_.err << "torvik-cli: " << loss << " during the " << what
                 << "; read the settings back to see what the ESC holds\n";
        return Failure;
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
        const std::string loss = adapterLoss();
        const std::string& why = loss.empty() ? outcome.reason : loss;
        env_.err << "torvik-cli: the BlackBox was not read"
                 << (why.empty() ? std::string() : ": " + why) << "\n";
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

// Skips link events up to the next one of `code`, waiting up to `guardMs`.
bool CliSession::nextEvent(uint32_t code, int guardMs) {
    return events_.skipTo(code, guardMs).has_value();
}

int runDeviceCommand(const DeviceCommand& command, const Environment& env) {
    CliSession session(env, command);
    return session.run();
}

}  // namespace torvik::cli
