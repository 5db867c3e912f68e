#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvik {

// The status line and the status log. Texts go through a 128-character buffer (terminator
// included): a longer text is cut to its first 127 characters.
class StatusOutputs {
  public:
    static constexpr size_t kBufferSize = 128;

    // The text as the buffer holds it; a surrogate pair is never split.
    [[nodiscard]] static std::u16string Fit(std::u16string_view text);

    void setStatusLine(std::u16string_view text) { statusLine_ = Fit(text); }
    void appendLog(std::u16string_view text) { log_.push_back(Fit(text)); }
    void clearLog() { log_.clear(); }

    [[nodiscard]] const std::u16string& statusLine() const { return statusLine_; }
    [[nodiscard]] const std::vector<std::u16string>& log() const { return log_; }

  private:
    std::u16string statusLine_;
    std::vector<std::u16string> log_;
};

}  // namespace torvik
