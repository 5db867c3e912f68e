/*
 * Builds what the panel says when the USB adapter is present but cannot be opened: a titled
 * multi-line notice, a one-line log entry and a one-line fix, each worded after whether the udev
 * rule is missing, masked or installed. accessDeniedNotice builds its log line from
 * accessDeniedFix, so the log and the doctor's fix give the same advice. AccessNoticeGate decides
 * when the notice appears and disappears. It is fed every open result and every plug event, and it
 * allows at most one Show per plug-in.
 */
#include "diagnose/access_notice.h"

namespace torvik {

namespace {

// Comma-separated list of the folders searched; an empty list gives an empty string, which leaves
// the parentheses in the Missing text empty.
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

// Missing and Masked put their single step before the reload commands; Installed leaves the switch
// and adds the re-login advice, because the rule exists but has not taken effect for this session.
std::string accessDeniedFix(const UdevRuleStatus& rule) {
    const std::string reload =
        std::string("run '") + kReloadRulesCommand + "' and '" + kTriggerRulesCommand + "'";
    switch (rule.state) {
        case UdevRuleState::Missing:
            return std::string("install ") + kUdevRuleFileName + " into /etc/udev/rules.d, then " +
                   reload;
        case UdevRuleState::Masked:
            return "remove " + rule.path + " (it hides the rule), then " + reload;
        case UdevRuleState::Installed:
            break;
    }
    return reload +
           "; if access is still denied, log out and in again (uaccess gives access to "
           "the user of the active local session)";
}

AccessNotice accessDeniedNotice(const UdevRuleStatus& rule, const std::string& node) {
    AccessNotice notice;
    notice.title = "USB adapter not accessible";
    // With an empty node the parentheses are left out, so the sentence never shows "()".
    const std::string what =
        node.empty() ? "The USB link adapter" : "The USB link adapter (" + node + ")";
    std::string text = what + " is plugged in, but this user is not allowed to open it.\n\n";
    std::string ruleFact;
    switch (rule.state) {
        case UdevRuleState::Missing:
            ruleFact = "udev rule not installed";
            text += std::string("The udev rule ") + kUdevRuleFileName +
                    " that grants access is not installed (looked in " + joined(rule.searched) +
                    "). Copy it to /etc/udev/rules.d, then reload and re-trigger the rules:\n";
            break;
        case UdevRuleState::Masked:
            ruleFact = "udev rule masked by " + rule.path;
            text += "The udev rule that grants access is hidden by " + rule.path +
                    " (an empty file or a link to /dev/null). Remove that file, then reload "
                    "and re-trigger the rules:\n";
            break;
        case UdevRuleState::Installed:
            ruleFact = "udev rule installed at " + rule.path + " but not applied";
            text += "The udev rule is installed (" + rule.path +
                    ") but has not been applied to the adapter yet. Reload and re-trigger the "
                    "rules:\n";
            break;
    }
    text += std::string("    ") + kReloadRulesCommand + "\n    " + kTriggerRulesCommand + "\n\n";
    text +=
        "If access is still denied, log out and log in again: the rule gives access (uaccess) "
        "only to the user of the active local session.\n\n"
        "The panel keeps trying and connects as soon as access is granted.";
    notice.text = std::move(text);
    // The node is followed by its own space, so an empty node gives "USB adapter found ..." and
    // "/dev/hidraw3" gives "USB adapter /dev/hidraw3 found ...".
    notice.logLine = "USB adapter " + (node.empty() ? std::string() : node + " ") +
                     "found but access denied (" + ruleFact + "); fix: " + accessDeniedFix(rule);
    return notice;
}

// Trace: start armed, denied → Show and disarm; each retry denied → Nothing; success → Hide (if
// showing) and stay disarmed; later denials of this plug-in → Nothing until onArrival or onRemoval
// re-arms. Failures other than AccessDenied leave both flags untouched.
AccessNoticeGate::Action AccessNoticeGate::onOpenResult(HidOpenFailure failure) {
    switch (failure) {
        case HidOpenFailure::None:
            // Access works for this plug-in; a later denial is not the problem the notice
            // explains.
            armed_ = false;
            if (showing_) {
                showing_ = false;
                return Action::Hide;
            }
            return Action::Nothing;
        case HidOpenFailure::AccessDenied:
            if (!armed_)
                return Action::Nothing;
            armed_ = false;
            showing_ = true;
            return Action::Show;
        default:
            return Action::Nothing;
    }
}

void AccessNoticeGate::onArrival() {
    armed_ = true;
}

// Removal arms too, so the first denial after a re-plug is reported whether or not onArrival runs
// in between.
void AccessNoticeGate::onRemoval() {
    armed_ = true;
}

}  // namespace torvik
