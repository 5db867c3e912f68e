/*
 * Collects the facts a bug report needs beyond the version: whether the embedded firmware images
 * are real, where the status log goes, where backups are kept, and one line per notice from
 * extraCaNotices. versionReport puts the program name and version first and then appends these
 * lines.
 */
#include "diagnose/build_report.h"

#include "firmware/model/embedded_catalogue.h"
#include "platform/http/http_client.h"
#include "settings/model/backup_store.h"
#include "torvik/build_config.h"

namespace torvik {

std::vector<std::string> buildReportLines() {
    std::vector<std::string> lines = {
        embeddedFirmwareIsStandIn()
            ? "firmware images: generated stand-ins, not real firmware (built without "
              "TORVIK_FIRMWARE_DIR)"
            : "firmware images: real, embedded at build time",
        "status log: in the panel's Status Log window (Ctrl+L) and on standard error; not "
        "written to disk",
        "backups: " + settings::BackupStore::defaultFolderText() +
            " (settings saved before every firmware write, the newest 10 per model)",
    };
    // A certificate trusted beyond the system's store is worth seeing in any bug report.
    for (std::string& line : extraCaNotices())
        lines.push_back(std::move(line));
    return lines;
}

// Every line, the last included, ends with a newline.
std::string versionReport(const std::string& program) {
    std::string text = program + " " + build::kVersionText + "\n";
    for (const auto& line : buildReportLines())
        text += line + "\n";
    return text;
}

}  // namespace torvik
