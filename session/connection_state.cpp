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

// The state when nothing runs: the device, or what the connection waits for.
ConnectionState restingState(const StateFacts& f) {
    if (f.demo)
        return S::Demo;
    if (f.waitingForRestart)
        return S::WaitingAfterWrite;
    if (f.deviceIdentified)
        return S::Identified;
    if (f.secondStagePending)
        return S::PendingSecondStage;
    return f.portOpen ? S::WaitingForEsc : S::NoAdapter;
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

ConnectionState nextState(ConnectionState from, StateInput input, const StateFacts& f) {
    switch (input) {
        case StateInput::AdapterOpened:
            return from == S::NoAdapter ? S::WaitingForEsc : from;
        case StateInput::AdapterClosed:
        case StateInput::LinkLost:
            // Every job ended with the link; the demo is left by the loss as by any identity.
            {
                StateFacts after;
                after.portOpen = f.portOpen && input == StateInput::LinkLost;
                after.secondStagePending = f.secondStagePending;
                after.demo = f.demo && input == StateInput::AdapterClosed;
                return restingState(after);
            }
        case StateInput::DeviceAnnounced:
            // The handshake: the device identifies next. A job in progress keeps its state.
            return from == S::NoAdapter || from == S::PendingSecondStage ? S::WaitingForEsc : from;
        case StateInput::Identified:
        case StateInput::JobStarted:
        case StateInput::JobEnded:
            return f.job ? stateOfJob(*f.job) : restingState(f);
        case StateInput::DemoStarted:
            return f.job ? stateOfJob(*f.job) : S::Demo;
    }
    return from;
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
