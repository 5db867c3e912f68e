#pragma once

#include <string>

#include "diagnose/udev_rule.h"
#include "platform/hid_transport.h"

namespace torvik {

// What the panel tells the user when the USB adapter is present but may not be opened.
struct AccessNotice {
    std::string title;
    std::string text;     // several lines, for a non-modal notice
    std::string logLine;  // one line, for the status log
};

// `node` is the adapter's /dev node when known (may be empty).
[[nodiscard]] AccessNotice accessDeniedNotice(const UdevRuleStatus& rule,
                                              const std::string& node = {});

// What to do about denied access, as one line (the doctor's fix).
[[nodiscard]] std::string accessDeniedFix(const UdevRuleStatus& rule);

// Decides when the denied-access notice appears: once per plug-in, not on every retry. Starts
// armed, as the adapter may already be plugged in when the panel starts.
class AccessNoticeGate {
  public:
    enum class Action { Nothing, Show, Hide };

    // The result of an attempt to open the adapter. Show: the first denial of this plug-in
    // (append the log line and show the notice). Hide: an open succeeded while the notice is up.
    // After a success, denials of the same plug-in stay silent.
    [[nodiscard]] Action onOpenResult(HidOpenFailure failure);
    // The adapter was plugged in (again): the next denial is reported anew.
    void onArrival();
    void onRemoval();

    [[nodiscard]] bool showing() const { return showing_; }

  private:
    bool armed_ = true;
    bool showing_ = false;
};

}  // namespace torvik
