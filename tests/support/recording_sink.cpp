/*
 * Keeps every posted message in one list under a mutex and wakes the waiters through a condition
 * variable each time one arrives. Readers get copies or counts taken under the lock. The wait
 * methods re-check their predicate on each wake-up until it holds or the real-time guard runs out,
 * and return false in that case. Counting looks only at link events (kLinkEventMessage), matched
 * on the code in wParam and, when given, on lParam.
 */
#include "tests/support/recording_sink.h"

#include <chrono>

namespace torvik {

void RecordingSink::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back({message, wParam, lParam});
    }
    // The lock is released before notifying, so a woken waiter can take the mutex at once; all
    // waiters are woken because each checks its own predicate.
    changed_.notify_all();
}

std::vector<PostedEvent> RecordingSink::events() const {
    std::lock_guard lock(mutex_);
    // A copy, so the caller reads it without holding the lock while the worker keeps posting.
    return events_;
}

std::vector<uint32_t> RecordingSink::linkCodes() const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> codes;
    for (const auto& e : events_) {
        if (e.message == kLinkEventMessage)
            codes.push_back(static_cast<uint32_t>(e.wParam));
    }
    return codes;
}

void RecordingSink::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

// The caller must hold mutex_. A null lParam matches any lParam. count and both waitFor overloads
// call it under their own lock.
int RecordingSink::countLocked(uint32_t code, const intptr_t* lParam) const {
    int n = 0;
    for (const auto& e : events_) {
        if (e.message == kLinkEventMessage && e.wParam == code && (!lParam || e.lParam == *lParam))
            ++n;
    }
    return n;
}

int RecordingSink::count(uint32_t code) const {
    std::lock_guard lock(mutex_);
    return countLocked(code, nullptr);
}

bool RecordingSink::waitFor(uint32_t code, int occurrences, int guardMs) const {
    std::unique_lock lock(mutex_);
    // wait_for with a predicate checks it before sleeping, so events posted before the call count
    // too. It returns false only when the guard elapses with the count still short.
    return changed_.wait_for(lock, std::chrono::milliseconds(guardMs),
                             [&] { return countLocked(code, nullptr) >= occurrences; });
}

bool RecordingSink::waitFor(uint32_t code, intptr_t lParam, int occurrences, int guardMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(guardMs),
                             [&] { return countLocked(code, &lParam) >= occurrences; });
}

}  // namespace torvik

namespace torvik {

// `done` runs with the mutex held. Calling the sink's locking methods from it would deadlock,
// because std::mutex is not recursive.
bool RecordingSink::waitUntil(const std::function<bool(const std::vector<PostedEvent>&)>& done,
                              int guardMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(guardMs),
                             [&] { return done(events_); });
}

}  // namespace torvik
