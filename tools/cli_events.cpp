/*
 * A mutex-guarded deque with a condition variable: post appends and wakes one waiter, next takes
 * the oldest event within a time limit, skipTo drops events until a wanted link code, and clear
 * empties it.
 */
#include "tools/cli_events.h"

#include <chrono>

namespace torvik::cli {

void EventQueue::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back({message, wParam, lParam});
    }
    // The notification comes after the lock is released, so the woken thread need not block again
    // on the mutex.
    posted_.notify_one();
}

std::optional<PostedEvent> EventQueue::next(int guardMs) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, std::chrono::milliseconds(guardMs),
                          [this] { return !events_.empty(); }))
        return std::nullopt;
    const PostedEvent event = events_.front();
    events_.pop_front();
    return event;
}

std::optional<uint32_t> EventQueue::skipTo(uint32_t code, int guardMs,
                                           std::optional<uint32_t> other) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    std::unique_lock lock(mutex_);
    while (true) {
        while (!events_.empty()) {
            const PostedEvent event = events_.front();
            events_.pop_front();
            if (event.message == kLinkEventMessage &&
                (event.wParam == code || (other && event.wParam == *other)))
                return static_cast<uint32_t>(event.wParam);
        }
        // The deadline is fixed once, so wake-ups for unrelated events do not lengthen the total
        // wait, and events posted just as the wait times out are still drained before nullopt is
        // returned.
        if (posted_.wait_until(lock, deadline) == std::cv_status::timeout && events_.empty())
            return std::nullopt;
    }
}

void EventQueue::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace torvik::cli
