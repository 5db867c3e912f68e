/*
 * Decides whether the udev uaccess tag can give this process's user access to a device node, from
 * three facts: the user id, whether logind's seats folder exists, and the user's logind record.
 * probeSeatSession gathers those facts from the running system and passes them to seatSessionFrom,
 * which makes the decision on its own so tests can feed it chosen facts. seatSessionFrom reads the
 * record through parseLogindUserRecord.
 */
#include "diagnose/seat_session.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace torvik {

namespace {

constexpr const char* kLogindSeats = "/run/systemd/seats";
constexpr const char* kLogindUsers = "/run/systemd/users/";
// A user record is a few hundred bytes; anything far larger is not one.
constexpr std::streamsize kMaxRecordSize = 64 * 1024;

// Strips spaces, tabs and carriage returns from both ends, so a record with CR LF line endings or
// spaces around '=' still yields bare keys and values.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Splits on single spaces and drops empty pieces, so "seat0  seat1 " gives {"seat0", "seat1"};
// tabs do not separate words.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos)
            out.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

}  // namespace

LogindUser parseLogindUserRecord(std::string_view text) {
    LogindUser user;
    size_t pos = 0;
    while (pos < text.size()) {
        // When there is no final newline, end becomes the text size, so the last line is still
        // read and pos then passes the end.
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        const size_t eq = line.find('=');
        // Blank lines, '#' lines and lines without '=' are skipped.
        if (line.empty() || line.front() == '#' || eq == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        // A value loses its quotes only when it is quoted at both ends; a lone quote stays.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A key that appears twice keeps its last value.
        if (key == "STATE")
            user.state = std::string(value);
        else if (key == "ACTIVE_SEATS")
            user.activeSeats = words(value);
        else if (key == "ONLINE_SEATS")
            user.onlineSeats = words(value);
    }
    return user;
}

SeatSession seatSessionFrom(uid_t uid, bool logindRunning,
                            const std::optional<std::string>& record) {
    SeatSession session;
    if (uid == 0) {
        session.access = SeatAccess::Root;
        return session;
    }
    if (!logindRunning) {
        session.access = SeatAccess::NoLogind;
        return session;
    }
    // If logind is running but there is no record, the default NoSeat with no seats stands.
    if (!record)
        return session;
    const LogindUser user = parseLogindUserRecord(*record);
    // Active seats win: a user who is active at seat0 and online at seat1 gets ActiveSeat with
    // {seat0}.
    if (!user.activeSeats.empty()) {
        session.access = SeatAccess::ActiveSeat;
        session.seats = user.activeSeats;
    } else if (!user.onlineSeats.empty()) {
        session.access = SeatAccess::InactiveSeat;
        session.seats = user.onlineSeats;
    }
    return session;
}

SeatSession probeSeatSession() {
    const uid_t uid = getuid();
    std::error_code ec;
    // The error_code overload does not throw; a missing or unreadable folder reads as logind not
    // running.
    const bool logindRunning = std::filesystem::is_directory(kLogindSeats, ec);
    std::optional<std::string> record;
    std::ifstream in(kLogindUsers + std::to_string(uid));
    if (in) {
        // At most kMaxRecordSize bytes are read, and the string is cut to gcount, so a larger file
        // is truncated.
        std::string text(static_cast<size_t>(kMaxRecordSize), '\0');
        in.read(text.data(), kMaxRecordSize);
        text.resize(static_cast<size_t>(in.gcount()));
        record = std::move(text);
    }
    return seatSessionFrom(uid, logindRunning, record);
}

}  // namespace torvik
