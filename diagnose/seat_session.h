#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvik {

// What systemd-logind records about a user in /run/systemd/users/<uid>.
struct LogindUser {
    std::string state;  // "active", "online", "lingering", ...
    std::vector<std::string> activeSeats;
    std::vector<std::string> onlineSeats;
};

// Parses the KEY=VALUE lines of a logind user record; unknown keys and malformed lines are
// skipped.
[[nodiscard]] LogindUser parseLogindUserRecord(std::string_view text);

// Whether the udev "uaccess" tag can give this user access: it adds the user of the active
// session at a local seat to the node's access list.
enum class SeatAccess {
    Root,          // root opens the node anyway
    ActiveSeat,    // the user's session is the active one at a seat
    InactiveSeat,  // the user has a session at a seat, but another session is in front
    NoSeat,        // no session at a seat (remote login, or none at all)
    NoLogind,      // systemd-logind is not running: nobody gets access through uaccess
};

struct SeatSession {
    SeatAccess access = SeatAccess::NoSeat;
    std::vector<std::string> seats;  // the user's active seats, else the online ones
};

// The decision on given facts: `record` is the user's logind record, nullopt when absent.
[[nodiscard]] SeatSession seatSessionFrom(uid_t uid, bool logindRunning,
                                          const std::optional<std::string>& record);

// This process's user, from /run/systemd/seats and /run/systemd/users/<uid>.
[[nodiscard]] SeatSession probeSeatSession();

}  // namespace torvik
