#pragma once

#include <string>
#include <vector>

namespace torvik {

inline constexpr const char* kUdevRuleFileName = "70-torvik-adapter.rules";
inline constexpr const char* kReloadRulesCommand = "sudo udevadm control --reload-rules";
inline constexpr const char* kTriggerRulesCommand = "sudo udevadm trigger --subsystem-match=hidraw";

// The folders udev reads rules from, highest precedence first: a file in an earlier folder
// replaces one of the same name in a later folder.
[[nodiscard]] std::vector<std::string> defaultUdevRuleFolders();

enum class UdevRuleState {
    Installed,  // udev reads it from `path`
    Masked,     // `path` (empty, or a link to /dev/null) hides any copy in a later folder
    Missing,
};

struct UdevRuleStatus {
    UdevRuleState state = UdevRuleState::Missing;
    std::string path;
    std::vector<std::string> searched;
};

// Looks for the rule file in `folders` (in precedence order) the way udev resolves it.
[[nodiscard]] UdevRuleStatus findUdevRule(const std::vector<std::string>& folders,
                                          const std::string& fileName = kUdevRuleFileName);

}  // namespace torvik
