/*
 * Runs every doctor check, prints each line's formatted text through oneLineText, and takes the
 * exit status from those same lines.
 */
#include "tools/cli_doctor.h"

#include <ostream>
#include <vector>

#include "platform/utf8_text.h"

namespace torvik::cli {

int doctorCommand(DoctorEnv env, std::ostream& out) {
    const std::vector<DoctorLine> lines = runDoctor(env);
    for (const DoctorLine& line : lines)
        out << oneLineText(line.format()) << "\n";
    return doctorExitStatus(lines);
}

}  // namespace torvik::cli
