// The session's set-up, its requests and its state; the link events and the identification live
// in session_events.cpp and session_identify.cpp, the firmware writes in FirmwareWrites.
#include "session/esc_session.h"

namespace torvik {

EscSession::EscSession(HidTransport& transport, Clock& clock, EventSink& events, SessionView& view)
    : clock_(clock),
      events_(events),
      view_(view),
      link_(std::make_unique<TorvikLinkCore>(transport, clock)),
      firmware_(*this, *link_),
      jobs_(*link_, *this),
      boxes_(view) {
    link_->setOwnerWindow(&events_);
}

EscSession::~EscSession() {
    // The worker stops before the jobs go (the queue drops them without their follow-ups).
    link_->runWorker(false);
}

bool EscSession::useTcpAdapter(const TcpAdapter& adapter) {
    if (!link_->useWifiPort(adapter.host, adapter.port))
        return false;
    // The worker connects, and keeps trying until the adapter answers; it polls as over USB,
    // so a silent adapter is noticed.
    link_->wifiPort.openByWorker();
    return true;
}

void EscSession::start() {
    link_->resetLink();
    if (!link_->workerRunning())
        link_->runWorker(true);
    link_->setReportIdentity(true);
    move(StateInput::AdapterOpened);
}

bool EscSession::adapterArrived(const std::string& path) {
    USBDevice& usb = link_->usbPort;
    if (link_->activePort() != &usb || !usb.closed())
        return false;
    // The worker reads the path when it retries an open.
    link_->setDevicePath(path);
    if (link_->openPort() && usb.isOpen()) {
        view_.appendStatusLog(u"USB Interface detected.");
        view_.appendStatusLog(u"Waiting ESC...");
        move(StateInput::AdapterOpened);
    } else {
        // The worker retries the open.
        link_->reconnect();
    }
    return true;
}

void EscSession::adapterRemoved(const std::string& path) {
    // The worker sees the closed port, resets the link and reports the loss.
    if (link_->isUsbAdapterPath(path)) {
        link_->usbPort.markClosed();
        link_->wakeWorker();
        move(StateInput::AdapterClosed);
    }
    view_.clearStatusLog();
    view_.appendStatusLog(u"USB Interface removed.");
}

// ---- requests ------------------------------------------------------------------------------

bool EscSession::admitted(Request request, std::u16string* refusal) {
    const Admission admission = admit(state(), request);
    if (admission.kind == Admission::Kind::Refuse) {
        view_.appendStatusLog(admission.reason);
        if (refusal)
            *refusal = admission.reason;
        return false;
    }
    return true;
}

void EscSession::submit(std::unique_ptr<LinkJob> job, bool first) {
    jobs_.submit(std::move(job), first);
}

void EscSession::escSetup() {
    if (!admitted(Request::EscSetup))
        return;
    submit(std::make_unique<ReadSettingsJob>(*link_, ReadSettingsPlan{}));
    connection_.setupActive = true;
    view_.postUiCommand(UiCommand::RefreshPages);
}

bool EscSession::writeSettings(std::vector<uint8_t> block, uint8_t writeCode,
                               SettingsWriteOptions options, std::u16string* refusal) {
    if (!admitted(Request::SaveSettings, refusal))
        return false;
    // A block from elsewhere (a settings file) is shown on the pages, read back the way it is
    // written.
    if (options.showPages) {
        connection_.extendedParams = writeCode == CmdWriteParamsExt;
        connection_.setupActive = true;
    }
    auto job = std::make_unique<WriteSettingsJob>(std::move(block), writeCode);
    job->onEnd = [this, hold = options.holdLinkAfter](LinkJob&, JobEnd end, const std::string&) {
        settingsWritten(end, hold);
    };
    submit(std::move(job));
    return true;
}

void EscSession::settingsWritten(JobEnd end, bool holdLinkAfter) {
    if (end != JobEnd::Done)
        return;
    if (holdLinkAfter) {
        // The ESC restarts after a profile reset; the worker neither sends nor receives.
        submit(std::make_unique<HoldLinkJob>(kResetHoldMs), true);
        return;
    }
    // The pages show what the ESC now holds.
    submit(std::make_unique<ReadSettingsJob>(
               *link_, ReadSettingsPlan{connection_.extendedParams ? uint8_t{CmdReadParamsExt}
                                                                   : uint8_t{CmdReadParams}}),
           true);
    view_.postUiCommand(UiCommand::EnableResetProfile);
}

bool EscSession::readSettings(SettingsRead then) {
    if (!admitted(Request::ReadSettings))
        return false;
    auto job = std::make_unique<ReadSettingsJob>();
    const unsigned connection = serial_;
    job->onEnd = [this, connection, then = std::move(then)](LinkJob& ended, JobEnd end,
                                                            const std::string&) {
        if (end == JobEnd::LinkLost || connection != serial_)
            return;
        // The owner gets the blocks after the event in progress: it may open a dialog.
        view_.runLater(0, [this, connection, blocks = static_cast<ReadSettingsJob&>(ended).blocks(),
                           then, end] {
            if (connection == serial_)
                then(blocks, end);
        });
    };
    submit(std::move(job));
    return true;
}

void EscSession::readBlackBox() {
    if (admitted(Request::ReadBlackBox))
        submit(std::make_unique<BlackBoxJob>(BlackBoxJob::Mode::Read));
}

void EscSession::resetBlackBox() {
    if (admitted(Request::ResetBlackBox))
        submit(std::make_unique<BlackBoxJob>(BlackBoxJob::Mode::Reset));
}

void EscSession::startDemo(std::u16string_view name, std::vector<uint8_t> paramBlock,
                           std::vector<uint8_t> attribTable) {
    if (!admitted(Request::Demo))
        return;
    // The link holds them as a read would leave them: the demo's read, which no device answers,
    // ends with them.
    const auto hold = [](DataBlock& block, const std::vector<uint8_t>& bytes) {
        block.length = static_cast<uint16_t>(bytes.size());
        block.data = bytes;
    };
    hold(link_->attribTableBlock, attribTable);
    hold(link_->paramBlock, paramBlock);
    connection_.pages =
        SettingsBlocks{std::move(paramBlock), CmdReadParams, std::move(attribTable)};
    view_.postUiCommand(UiCommand::ParamBlockArrived);
    view_.postUiCommand(UiCommand::AttribTableArrived);
    demo_ = true;
    move(StateInput::DemoStarted);
    // No device answers: the read gives up after 500 ms and reports ReadDone, and the pages are
    // built again from the blocks already held, as after a real read.
    submit(std::make_unique<ReadSettingsJob>(*link_, ReadSettingsPlan{}));
    connection_.setupActive = true;
    view_.postUiCommand(UiCommand::RefreshPages);
    view_.setStatusLine(u"Demo Mode - " + std::u16string(name));
}

// ---- state ---------------------------------------------------------------------------------

bool EscSession::linkHeld() const {
    const LinkJob* job = jobs_.running();
    return job && job->kind() == JobKind::HoldLink;
}

void EscSession::enableSetup(bool enabled) {
    connection_.setupEnabled = enabled;
    view_.postUiCommand(enabled ? UiCommand::EnableSetupButton : UiCommand::DisableSetupButton);
}

bool EscSession::settingsFilesUsable() const {
    const ConnectionState now = state();
    const bool firmware = now == ConnectionState::BackingUp ||
                          now == ConnectionState::WritingFirmware ||
                          now == ConnectionState::WaitingAfterWrite || firmwareJobQueued();
    return connection_.setupEnabled && connection_.deviceReady && !demo_ &&
           !connection_.settingsBlocked && !firmware;
}

std::optional<SettingsBlocks> EscSession::settledSettings() const {
    const LinkJob* running = jobs_.running();
    if (!jobs_.waiting().empty() || (running && running->kind() != JobKind::ReadBlackBox))
        return std::nullopt;
    const SettingsBlocks& pages = connection_.pages;
    if (pages.params.empty() || pages.attribTable.empty())
        return std::nullopt;
    return SettingsBlocks{
        pages.params,
        connection_.extendedParams ? uint8_t{CmdReadParamsExt} : uint8_t{CmdReadParams},
        pages.attribTable};
}

bool EscSession::updateAccepted() const {
    return connection_.update.updateAccepted || firmware_.acceptedUpdateWritten();
}

bool EscSession::secondStage() const {
    return connection_.update.secondStage || firmware_.secondStageOwed();
}

bool EscSession::upgradeInProgress() const {
    return firmware_.upgradeInProgress();
}

bool EscSession::firmwareBeingWritten() const {
    const auto* job = dynamic_cast<const FlashJob*>(jobs_.running());
    return job && job->phase() == FlashJob::Phase::Writing;
}

bool EscSession::firmwareJobQueued() const {
    const auto isFlash = [](const LinkJob* job) {
        return job && dynamic_cast<const FlashJob*>(job) != nullptr;
    };
    if (isFlash(jobs_.running()))
        return true;
    for (const auto& job : jobs_.waiting()) {
        if (isFlash(job.get()))
            return true;
    }
    return false;
}

bool EscSession::settingsReadable() const {
    return connection_.deviceReady && !connection_.settingsBlocked && !demo_;
}

void EscSession::firmwareWriteStarted(const FlashJob& job, bool automatic) {
    using C = UiCommand;
    if (job.plan().rule.kind == FirmwareRule::Kind::Rewrite) {
        view_.postUiCommand(C::DisableFirmwareButton);
        return;
    }
    view_.postUiCommand(C::StartProgress, intptr_t{job.plan().image->count} - 1);
    view_.postUiCommand(C::DisableFirmwareButton);
    if (automatic)
        return;
    enableSetup(false);
    view_.postUiCommand(C::DisableSave);
    view_.setDataLogMenuEnabled(false);
}

void EscSession::move(StateInput input) {
    const ConnectionState before = state();
    StateHeld held;
    const PortBase* port = link_->activePort();
    held.portOpen = port && !port->closed();
    held.secondStageOwed = firmware_.secondStageOwed();
    resting_ = nextState(resting_, input, held);
    if (state() != before)
        view_.stateChanged(state());
}

ConnectionState EscSession::state() const {
    const LinkJob* job = jobs_.running();
    return shownState(resting_, job ? std::optional<JobKind>(job->kind()) : std::nullopt);
}

// ---- JobQueue::Host ------------------------------------------------------------------------

void EscSession::postSettle(intptr_t token) {
    events_.post(kLinkEventMessage, kJobSettleEvent, token);
}

void EscSession::runAfter(uint32_t ms, std::function<void()> then) {
    view_.runLater(ms, std::move(then));
}

void EscSession::jobsChanged() {
    // A job started or ended, or what may run has changed (a job was queued).
    view_.stateChanged(state());
}

}  // namespace torvik
