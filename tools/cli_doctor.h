#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "diagnose/doctor.h"

namespace torvik::cli {

// Whether the command word of `args` (the first word that is not an option or its value) is
// "doctor".
[[nodiscard]] bool isDoctorCommand(const std::vector<std::string>& args);

// torvik-cli [--adapter usb|tcp:HOST[:PORT]] [--timeout SECONDS] doctor: checks why the adapter
// may not connect and prints one line per check, OK or PROBLEM with its fix. `env` supplies what
// the checks look at; the arguments choose the Wi-Fi adapter and the time-out. Returns 0 when a
// device can be reached, 1 when not, 2 on a usage error.
int doctorCommand(const std::vector<std::string>& args, DoctorEnv env, std::ostream& out,
                  std::ostream& err);

}  // namespace torvik::cli
