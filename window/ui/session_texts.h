#pragma once

#include <QString>

#include <string_view>

namespace torvik {

// The session's texts (status line, status log lines) in the panel's language. The session
// speaks English, which standard error and saved logs keep; a text it composes is matched by its
// fixed start and end, and what it put between them (a name, a version, a path) stays as it is.
// A text the table does not know is shown as it is.
[[nodiscard]] QString sessionText(std::u16string_view english);

}  // namespace torvik
