#include "diagnose/build_report.h"

#include "firmware/model/embedded_catalogue.h"
#include "torvik/build_config.h"

namespace torvik {

std::vector<std::string> buildReportLines() {
    return {
        embeddedFirmwareIsStandIn()
            ? "firmware images: generated stand-ins, not real firmware (built without "
              "TORVIK_FIRMWARE_DIR)"
            : "firmware images: real, embedded at build time",
        "status log: in the panel's Status Log window (Ctrl+L) and on standard error; not "
        "written to disk",
        "backups: none (this version keeps no settings backups)",
    };
}

std::string versionReport(const std::string& program) {
    std::string text = program + " " + build::kVersionText + "\n";
    for (const auto& line : buildReportLines())
        text += line + "\n";
    return text;
}

}  // namespace torvik
