#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace torvik {

// Every status log line with the time it was appended, kept when the status log itself is
// cleared, for the Status Log window. The oldest lines go once there are kMaxLines.
class StatusHistory {
  public:
    static constexpr size_t kMaxLines = 10000;
    using Time = std::chrono::system_clock::time_point;

    struct Entry {
        Time time;
        std::u16string text;
    };

    void append(Time time, std::u16string_view text);

    [[nodiscard]] const std::deque<Entry>& entries() const { return entries_; }
    // How many lines were ever appended (dropped ones included).
    [[nodiscard]] uint64_t appended() const { return appended_; }

    // "hh:mm:ss.mmm  text", the time in the local time zone.
    [[nodiscard]] static std::u16string format(const Entry& entry);
    // Every line formatted, each ended by a line feed.
    [[nodiscard]] std::u16string text() const;

  private:
    std::deque<Entry> entries_;
    uint64_t appended_ = 0;
};

}  // namespace torvik
