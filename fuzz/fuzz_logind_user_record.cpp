// Arbitrary logind user records through the parser and the seat decision.
#include <cstddef>
#include <cstdint>
#include <string>

#include "diagnose/seat_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const torvik::LogindUser user = torvik::parseLogindUserRecord(text);
    for (const auto& seat : user.activeSeats) {
        // Seats are whole words of the input.
        if (seat.empty() || seat.find(' ') != std::string::npos)
            __builtin_trap();
    }
    const auto session = torvik::seatSessionFrom(1000, true, text);
    if (session.access == torvik::SeatAccess::ActiveSeat && session.seats != user.activeSeats)
        __builtin_trap();
    return 0;
}
