#pragma once

#include <string>
#include <vector>

namespace torvik {

// What a bug report needs besides the version: the kind of firmware images this build carries
// and where the panel keeps its records. One "name: value" line each.
[[nodiscard]] std::vector<std::string> buildReportLines();

// The version line of `program` followed by the build report, one line each.
[[nodiscard]] std::string versionReport(const std::string& program);

}  // namespace torvik
