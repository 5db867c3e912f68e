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

// What moves a connection on: the adapter and the link, and the start and end of jobs. User
// requests do not change the state themselves; they start jobs (see admit()).
enum class StateInput : uint8_t {
    AdapterOpened,
    AdapterClosed,
    DeviceAnnounced,
    Identified,
    LinkLost,
    JobStarted,
    JobEnded,
    DemoStarted,
};

// What the next state depends on besides the input, read after the input's effects.
struct StateFacts {
    bool portOpen = false;
    std::optional<JobKind> job;       // the job running now
    bool secondStagePending = false;  // a first stage was written; the second is owed
    bool waitingForRestart = false;   // a completed firmware write waits for the ESC's restart
    bool demo = false;
    bool deviceIdentified = false;  // an identified device is connected
};

// The transition table: the state after `input` in state `from`.
[[nodiscard]] ConnectionState nextState(ConnectionState from, StateInput input,
                                        const StateFacts& facts);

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
