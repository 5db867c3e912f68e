#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/event_sink.h"

namespace torvik::cli {

// The messages the link and the session's jobs post to torvik-cli, taken in posting order by the
// one thread that runs the command.
class EventQueue final : public EventSink {
  public:
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The next message, waiting up to `guardMs` for one; nullopt when none came.
    [[nodiscard]] std::optional<PostedEvent> next(int guardMs);
    // Takes messages up to and including the next link event of `code` (or `other`), waiting up
    // to `guardMs` in all; its code, or nullopt with everything posted meanwhile taken.
    [[nodiscard]] std::optional<uint32_t> skipTo(uint32_t code, int guardMs,
                                                 std::optional<uint32_t> other = {});
    // Drops every message posted so far.
    void clear();

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<PostedEvent> events_;
};

}  // namespace torvik::cli
