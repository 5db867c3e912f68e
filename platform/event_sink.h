#pragma once

#include <cstdint>

namespace torvik {

// Window messages of the program's two channels.
inline constexpr uint32_t kWmUser = 0x0400;
inline constexpr uint32_t kLinkEventMessage = kWmUser + 1;  // link events, from the worker
inline constexpr uint32_t kUiCommandMessage = kWmUser + 2;  // UI commands, the window to itself

// Receiver of posted messages. post() is thread-safe, never blocks on the receiver and keeps order.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

struct PostedEvent {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    bool operator==(const PostedEvent&) const = default;
};

}  // namespace torvik
