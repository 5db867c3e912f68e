#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace torvik {

// A std::thread with a cooperative stop and a pause gate. The body runs passes while running()
// and calls passGate() between them; hold() parks the worker at the gate (it returns once the
// worker is parked or has ended), release() lets it go on. No thread is ever killed: every pass is
// bounded, so stop() always joins.
class WorkerThread {
  public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { stop(); }

    // False when a thread already exists.
    bool start(std::function<void()> body);
    [[nodiscard]] bool started() const { return thread_.joinable(); }
    // The stop signal the body reads at the end of every pass.
    [[nodiscard]] bool running() const { return running_.load(); }
    void setRunning(bool on) { running_.store(on); }
    // Clears the running flag, opens the gate and joins.
    void stop();

    void hold();
    void release();
    [[nodiscard]] bool held() const { return held_.load(); }
    // Called by the worker between passes.
    void passGate();

  private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> exited_{false};
    std::mutex gateMutex_;
    std::condition_variable gateChanged_;
    bool parked_ = false;
};

}  // namespace torvik
