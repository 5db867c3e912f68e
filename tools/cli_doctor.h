#pragma once

#include <iosfwd>

#include "diagnose/doctor.h"

namespace torvik::cli {

// torvik-cli [--adapter usb|tcp:HOST[:PORT]] [--timeout SECONDS] doctor: checks why the adapter
// may not connect and prints one line per check, OK or PROBLEM with its fix. `env` supplies what
// the checks look at, with the Wi-Fi adapter and the time-out the command line chose. Returns 0
// when a device can be reached, 1 when not.
int doctorCommand(DoctorEnv env, std::ostream& out);

}  // namespace torvik::cli
