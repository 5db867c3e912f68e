#include "session/connection_state.h"

namespace torvik {

namespace {

using S = ConnectionState;
using R = Request;
constexpr Admission kRun{Admission::Kind::Run, {}};
constexpr Admission kWait{Admission::Kind::Wait, {}};
constexpr Admission refuse(std::u16string_view reason) {
    return {Admission::Kind::Refuse, reason};
}
constexpr std::u16string_view kNoEsc = u"No ESC is connected; nothing was sent.";
constexpr std::u16string_view kFirmwareRuns =
    u"A firmware update is running; nothing else is sent to the ESC until it ends.";
constexpr std::u16string_view kRestarting =
    u"The ESC restarts after its firmware update; nothing was sent.";
constexpr std::u16string_view kEscConnected =
    u"An ESC is connected; demo mode is for use without one.";
constexpr std::u16string_view kDemoHasNoEsc = u"Demo mode has no ESC; nothing was sent.";

// Where a connection without a device rests: owed a second stage, waiting for an ESC on the
// open port, or without an adapter.
ConnectionState withoutDevice(const StateHeld& held, bool portOpen) {
    if (held.secondStageOwed)
        return S::PendingSecondStage;
    return portOpen ? S::WaitingForEsc : S::NoAdapter;
}

}  // namespace

std::string_view stateName(ConnectionState state) {
    switch (state) {
        case S::NoAdapter:
            return "no adapter";
        case S::WaitingForEsc:
            return "waiting for the ESC";
        case S::Identified:
            return "identified";
        case S::ReadingSettings:
            return "reading settings";
        case S::WritingSettings:
            return "writing settings";
        case S::ReadingBlackBox:
            return "reading the BlackBox";
        case S::BackingUp:
            return "backing up";
        case S::WritingFirmware:
            return "writing firmware";
        case S::WaitingAfterWrite:
            return "waiting for the ESC after a write";
        case S::PendingSecondStage:
            return "pending second stage";
        case S::Demo:
            return "demo";
    }
    return "?";
}

std::string_view requestName(Request request) {
    switch (request) {
        case R::EscSetup:
            return "ESC Setup";
        case R::SaveSettings:
            return "save settings";
        case R::ReadSettings:
            return "read settings";
        case R::ReadBlackBox:
            return "read the BlackBox";
        case R::ResetBlackBox:
            return "reset the BlackBox";
        case R::WriteFirmware:
            return "write firmware";
        case R::Demo:
            return "demo";
    }
    return "?";
}

ConnectionState stateOfJob(JobKind kind) {
    switch (kind) {
        case JobKind::ReadSettings:
            return S::ReadingSettings;
        case JobKind::WriteSettings:
        case JobKind::HoldLink:
            return S::WritingSettings;
        case JobKind::ReadBlackBox:
            return S::ReadingBlackBox;
        case JobKind::BackUp:
            return S::BackingUp;
        case JobKind::WriteFirmware:
            return S::WritingFirmware;
    }
    return S::Identified;
}

ConnectionState nextState(ConnectionState resting, StateInput input, const StateHeld& held) {
    switch (input) {
        case StateInput::AdapterOpened:
            return resting == S::NoAdapter ? S::WaitingForEsc : resting;
        case StateInput::AdapterClosed:
            // The demo has no device to lose.
            return resting == S::Demo ? S::Demo : withoutDevice(held, false);
        case StateInput::LinkLost:
            // Every job ended with the link; the demo is left by the loss as by any identity.
            return withoutDevice(held, held.portOpen);
        case StateInput::DeviceAnnounced:
            // The handshake: the device identifies next.
            return resting == S::NoAdapter || resting == S::PendingSecondStage ? S::WaitingForEsc
                                                                               : resting;
        case StateInput::Identified:
            return S::Identified;
        case StateInput::Unidentified:
            // A new connection with no device shown (an unsupported ESC is reported again at
            // every poll).
            return withoutDevice(held, held.portOpen);
        case StateInput::FirmwareWritten:
            return S::WaitingAfterWrite;
        case StateInput::DemoStarted:
            return S::Demo;
    }
    return resting;
}

ConnectionState shownState(ConnectionState resting, std::optional<JobKind> job) {
    return job ? stateOfJob(*job) : resting;
}

IdentityReport classifyIdentity(ConnectionState state, const IdentitySituation& s) {
    // A device already identified and announced on this connection is not announced twice
    // (the worker may identify it again, its keep-alive poll, before the first report is
    // handled, and the report stays on).
    const bool settled = state == S::Identified || state == S::ReadingSettings ||
                         state == S::WritingSettings || state == S::ReadingBlackBox;
    if (settled && s.identifiedHere && !s.announced)
        return IdentityReport::Poll;
    // Another ESC, or one restarting into a new image, announces itself first, which ends the
    // connection. Until then an identity is the poll of the ESC already identified: it changes
    // nothing while a question about it is open or its firmware is backed up and written.
    if (s.questionOpen || state == S::BackingUp || state == S::WritingFirmware)
        return IdentityReport::Poll;
    // After a write whose level test follows, the ESC has not restarted yet.
    if (s.restartAwaited)
        return IdentityReport::OldFirmware;
    return IdentityReport::Identify;
}

Admission admit(ConnectionState state, Request request) {
    switch (state) {
        case S::NoAdapter:
        case S::WaitingForEsc:
        case S::PendingSecondStage:
            // Without a device the link reports a request as it reports a busy link: a read as
            // done with the blocks it holds, a write as failed.
            return kRun;
        case S::Identified:
            return request == R::Demo ? refuse(kEscConnected) : kRun;
        case S::ReadingSettings:
        case S::WritingSettings:
        case S::ReadingBlackBox:
            // One job at a time: the next waits for the running one to end.
            return kWait;
        case S::BackingUp:
        case S::WritingFirmware:
            return refuse(kFirmwareRuns);
        case S::WaitingAfterWrite:
            // The ESC may still answer until it restarts; another image waits for it.
            return request == R::WriteFirmware || request == R::Demo ? refuse(kRestarting) : kRun;
        case S::Demo:
            return request == R::ReadBlackBox || request == R::ResetBlackBox ||
                           request == R::WriteFirmware || request == R::ReadSettings
                       ? refuse(kDemoHasNoEsc)
                       : kRun;
    }
    return refuse(kNoEsc);
}

}  // namespace torvik
