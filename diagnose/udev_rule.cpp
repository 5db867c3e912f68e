#include "diagnose/udev_rule.h"

#include <filesystem>
#include <system_error>

namespace torvik {

namespace fs = std::filesystem;

std::vector<std::string> defaultUdevRuleFolders() {
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
            "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

UdevRuleStatus findUdevRule(const std::vector<std::string>& folders, const std::string& fileName) {
    UdevRuleStatus status;
    for (const auto& folder : folders) {
        status.searched.push_back(folder);
        const fs::path file = fs::path(folder) / fileName;
        std::error_code ec;
        const auto linkStatus = fs::symlink_status(file, ec);
        if (ec || !fs::exists(linkStatus))
            continue;
        // udev takes the first file of that name and ignores the rest, even when the first one
        // masks the rule rather than providing it.
        status.path = file.string();
        if (fs::is_symlink(linkStatus) && fs::read_symlink(file, ec) == "/dev/null") {
            status.state = UdevRuleState::Masked;
            return status;
        }
        const auto target = fs::status(file, ec);
        if (ec || !fs::is_regular_file(target) || fs::file_size(file, ec) == 0 || ec) {
            status.state = UdevRuleState::Masked;
            return status;
        }
        status.state = UdevRuleState::Installed;
        return status;
    }
    return status;
}

}  // namespace torvik
