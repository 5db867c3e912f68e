/*
 * Runs the worker thread and its pause gate. hold(), release() and passGate() meet on gateMutex_
 * and gateChanged_. parked_ tells a waiting holder that the worker stands at the gate, and exited_
 * tells it that the body has returned.
 */
#include "platform/worker_thread.h"

namespace torvik {

bool WorkerThread::start(std::function<void()> body) {
    if (thread_.joinable())
        return false;
    exited_.store(false);
    thread_ = std::thread([this, body = std::move(body)] {
        body();
        {
            std::lock_guard lock(gateMutex_);
            // Set under the mutex, so a hold() that is testing its predicate cannot miss the
            // wake-up.
            exited_.store(true);
        }
        gateChanged_.notify_all();
    });
    return true;
}

void WorkerThread::stop() {
    running_.store(false);
    release();
    if (thread_.joinable())
        thread_.join();
}

void WorkerThread::hold() {
    std::unique_lock lock(gateMutex_);
    held_.store(true);
    // On the worker's own thread, hold() only raises the flag, since waiting for itself to park
    // would never end.
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    gateChanged_.wait(lock, [this] { return parked_ || exited_.load() || !running_.load(); });
}

void WorkerThread::release() {
    {
        std::lock_guard lock(gateMutex_);
        held_.store(false);
    }
    gateChanged_.notify_all();
}

void WorkerThread::passGate() {
    if (!held_.load())
        return;
    std::unique_lock lock(gateMutex_);
    parked_ = true;
    gateChanged_.notify_all();
    // The worker also leaves the gate when running_ is cleared, so a parked worker reaches the end
    // of its body.
    gateChanged_.wait(lock, [this] { return !held_.load() || !running_.load(); });
    parked_ = false;
}

}  // namespace torvik
