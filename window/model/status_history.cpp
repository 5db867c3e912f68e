/*
 * Keeps the latest status lines with their times and renders them as local-time stamped text.
 * append drops the oldest entry once kMaxLines is reached, while appended_ counts every append
 * ever made.
 */
#include "window/model/status_history.h"

#include <cstdio>
#include <ctime>

namespace torvik {

void StatusHistory::append(Time time, std::u16string_view text) {
    if (entries_.size() == kMaxLines)
        entries_.pop_front();
    entries_.push_back({time, std::u16string(text)});
    ++appended_;
}

std::u16string StatusHistory::format(const Entry& entry) {
    using namespace std::chrono;
    const auto sinceEpoch = entry.time.time_since_epoch();
    // Whole seconds rounded down, so times before 1970 keep a millisecond part of 0 to 999.
    const auto secs = floor<seconds>(sinceEpoch);
    // Example: 1.25 s before 1970 floors to −2 s, which leaves 750 ms.
    const auto millis = duration_cast<milliseconds>(sinceEpoch - secs).count();
    const std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm local{};
    // The placeholder stays when localtime_r fails, so each line still gets a stamp.
    char stamp[32] = "??:??:??.???";
    if (localtime_r(&t, &local))
        std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int>(millis));
    std::u16string line(stamp, stamp + std::char_traits<char>::length(stamp));
    line += u"  ";
    line += entry.text;
    return line;
}

std::u16string StatusHistory::text() const {
    std::u16string all;
    for (const Entry& entry : entries_) {
        all += format(entry);
        all += u'\n';
    }
    return all;
}

}  // namespace torvik
