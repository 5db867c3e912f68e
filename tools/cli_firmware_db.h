#pragma once

#include <iosfwd>
#include <string>

namespace torvik::cli {

// torvik-cli firmware-db [--db URL]: fetches the firmware database at `url` the way the panel
// does and prints one tab-separated line per row from row 1 on: index, probed model code, name,
// version, URL, and why a row could not be probed. Returns the exit status: 1 when the database
// was not reached (its certificate did not verify included).
int firmwareDbCommand(const std::string& url, std::ostream& out, std::ostream& err);

}  // namespace torvik::cli
