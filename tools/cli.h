#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid_transport.h"

namespace torvik::cli {

// Exit statuses of torvik-cli.
enum Exit {
    Ok = 0,
    Failure = 1,
    Usage = 2,
    NoDevice = 3,
    Timeout = 4,
    // load-settings --by-row: written, but rows of the file could not be carried over.
    RowsNotCarried = 3,
};

// Where the command line tool reaches the device and writes its output.
struct Environment {
    HidTransport& transport;
    Clock& clock;
    std::ostream& out;
    std::ostream& err;
    // Where a typed confirmation is read.
    std::istream& in;
    // Progress lines are redrawn in place on a terminal.
    bool terminal = false;
    // A person types at `in`: a write of settings may then be confirmed there.
    bool inputTerminal = false;
};

// Runs one command line (without the program name); returns the exit status.
int run(const std::vector<std::string>& args, const Environment& env);

}  // namespace torvik::cli
