#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/event_sink.h"

namespace torvik {

// Keeps every posted message; tests read them back or wait for one.
class RecordingSink final : public EventSink {
  public:
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    [[nodiscard]] std::vector<PostedEvent> events() const;
    // Event codes (wParam) of the link events only, in posting order.
    [[nodiscard]] std::vector<uint32_t> linkCodes() const;
    void clear();
    // Waits (real time, as a guard against hangs, not to let time pass) until a link event with
    // this code and, when given, this lParam has been posted at least `occurrences` times.
    bool waitFor(uint32_t code, int occurrences = 1, int guardMs = 10000) const;
    bool waitFor(uint32_t code, intptr_t lParam, int occurrences, int guardMs) const;
    [[nodiscard]] int count(uint32_t code) const;
    // Waits until `done` holds for the events posted so far.
    bool waitUntil(const std::function<bool(const std::vector<PostedEvent>&)>& done,
                   int guardMs = 10000) const;

  private:
    [[nodiscard]] int countLocked(uint32_t code, const intptr_t* lParam) const;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<PostedEvent> events_;
};

}  // namespace torvik
