#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace torvik {

// A wake-up for a thread that waits with nothing to do: notify() ends the current or the next
// wait early.
class WakeSignal {
  public:
    void notify() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        changed_.notify_all();
    }
    // Waits up to `ms` real milliseconds or until notified; takes the notification.
    void waitFor(uint32_t ms) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return pending_; });
        pending_ = false;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pending_ = false;
};

}  // namespace torvik
