#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace torvik {

// The states a connection goes through, from no adapter to a running job.
enum class ConnectionState : uint8_t {
    NoAdapter,           // the adapter's port is closed
    WaitingForEsc,       // the port is open; no device identified
    Identified,          // a device is identified and the link is free
    ReadingSettings,     // parameter block and attribute table
    WritingSettings,     // the parameter block
    ReadingBlackBox,     // head and data, or the reset
    BackingUp,           // the settings are read and saved before a firmware write
    WritingFirmware,     // an image is written (0x81 or 0x88)
    WaitingAfterWrite,   // an image was written; the ESC restarts into it
    PendingSecondStage,  // offline, the ESC that took a first stage is owed its second
    Demo,                // the demo tables, without a device
};

inline constexpr std::array kConnectionStates = {
    ConnectionState::NoAdapter,
    ConnectionState::WaitingForEsc,
    ConnectionState::Identified,
    ConnectionState::ReadingSettings,
    ConnectionState::WritingSettings,
    ConnectionState::ReadingBlackBox,
    ConnectionState::BackingUp,
    ConnectionState::WritingFirmware,
    ConnectionState::WaitingAfterWrite,
    ConnectionState::PendingSecondStage,
    ConnectionState::Demo,
};

[[nodiscard]] std::string_view stateName(ConnectionState state);

// What a running job does on the link; each shows as one state.
enum class JobKind : uint8_t {
    ReadSettings,
    WriteSettings,
    ReadBlackBox,
    BackUp,
    WriteFirmware,
    HoldLink,  // the worker is held after a profile reset; counts as the settings write
};

[[nodiscard]] ConnectionState stateOfJob(JobKind kind);

// What moves a connection between the states it rests in: the adapter and the link. User
// requests do not change them; they start jobs (see admit()), and a running job shows as its own
// state until it ends (shownState()).
enum class StateInput : uint8_t {
    AdapterOpened,
    AdapterClosed,
    DeviceAnnounced,
    Identified,       // a device that is shown (an unsupported one is not)
    Unidentified,     // an identity that names no device the panel shows
    FirmwareWritten,  // a firmware write completed: the ESC restarts into it
    LinkLost,
    DemoStarted,
};

// What a transition consults besides the input: values the session holds.
struct StateHeld {
    bool portOpen = false;
    bool secondStageOwed = false;  // the ESC that took a first stage is owed its second
};

// The transition table of the states a connection rests in (no job runs): NoAdapter,
// WaitingForEsc, Identified, WaitingAfterWrite, PendingSecondStage, Demo.
[[nodiscard]] ConnectionState nextState(ConnectionState resting, StateInput input,
                                        const StateHeld& held);
// The state shown: the running job's, else the one the connection rests in.
[[nodiscard]] ConnectionState shownState(ConnectionState resting, std::optional<JobKind> job);

// What an identity the link reports is, by the state and what the connection waits for.
enum class IdentityReport : uint8_t {
    Identify,  // a device to identify: a new connection
    Poll,      // the ESC already identified, polled again: nothing changes
    // The ESC that took a firmware write and restarts into it with its polls off, polled once
    // more on its old firmware: nothing changes, and the polls stay off.
    OldFirmware,
};

struct IdentitySituation {
    // The device was identified on this connection and is not announced again.
    bool identifiedHere = false;
    bool announced = false;  // the link reports the identification (an announcement preceded it)
    // The update notice or the offer to finish a cut-off write waits for an answer.
    bool questionOpen = false;
    // A write went through and its level test stopped the polls; the ESC has not announced
    // itself since.
    bool restartAwaited = false;
};

[[nodiscard]] IdentityReport classifyIdentity(ConnectionState state, const IdentitySituation& s);

// The link operations a user (or the window) asks for.
enum class Request : uint8_t {
    EscSetup,       // read the settings for the pages
    SaveSettings,   // Save, Reset Profile, a settings file or backup written
    ReadSettings,   // the settings for a file, a comparison or the restore offer
    ReadBlackBox,   // DataLog
    ResetBlackBox,  // Reset Data
    WriteFirmware,  // Firmware Update (a file or a download), the automatic update
    Demo,           // a demo model
};

inline constexpr std::array kRequests = {
    Request::EscSetup,      Request::SaveSettings,  Request::ReadSettings, Request::ReadBlackBox,
    Request::ResetBlackBox, Request::WriteFirmware, Request::Demo,
};

[[nodiscard]] std::string_view requestName(Request request);

// What becomes of a request: it runs now, waits for the running job, or is refused with a
// reason for the status log.
struct Admission {
    enum class Kind : uint8_t { Run, Wait, Refuse };
    Kind kind = Kind::Refuse;
    std::u16string_view reason;  // Refuse only

    bool operator==(const Admission&) const = default;
};

[[nodiscard]] Admission admit(ConnectionState state, Request request);

}  // namespace torvik
