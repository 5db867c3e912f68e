#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/tcp_adapter.h"
#include "sim/virtual_adapter/adapter_core.h"

namespace torvik::sim {

// When the adapter is unplugged, plugged in again and given access, in milliseconds.
struct PlugSchedule {
    std::optional<uint32_t> grantAfterMs;   // after the first refused open
    std::optional<uint32_t> unplugAfterMs;  // after the first open
    std::optional<uint32_t> replugAfterMs;  // after the unplug
};

// What the schedule does to the adapter.
class Plugging {
  public:
    virtual ~Plugging() = default;
    virtual void unplug() = 0;
    virtual void plugIn() = 0;
    virtual void grant() = 0;
};

// The adapter's serial side: carries the payload of its reports to and from an ESC reached over
// TCP, paces its frames and runs the plug schedule, on a thread of its own. Each session the
// host starts (its start report) gets a new connection, as an ESC switched on anew announces
// itself; when the ESC closes the connection (it restarted) the relay connects again.
//
// The thread lives in the host's network namespace, so the ESC stays reachable at its address
// whatever namespace the host side runs in.
class EscRelay {
  public:
    using Log = std::function<void(const std::string&)>;

    // The core must run on SteadyClock: frames start at its millisecond ticks.
    EscRelay(AdapterCore& core, TcpAdapter esc, PlugSchedule schedule, Plugging& plugging, Log log,
             bool verbose);
    ~EscRelay();
    EscRelay(const EscRelay&) = delete;
    EscRelay& operator=(const EscRelay&) = delete;

    // Starts the thread in the network namespace `hostNet` (-1: the caller's).
    [[nodiscard]] bool start(int hostNet, std::string& error);
    void stop();
    // Ends the current wait early; safe from any thread.
    void wake();

  private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    void run(int hostNet);
    void runSchedule(uint32_t now, std::optional<uint32_t>& nextMs);
    void startConnect(SteadyTime now);
    void finishConnect(SteadyTime now);
    void disconnect();
    void connectionLost(const std::string& why, SteadyTime now, std::chrono::nanoseconds retry);
    void receive(SteadyTime now);
    void sendPending(SteadyTime now);

    AdapterCore& core_;
    TcpAdapter esc_;
    PlugSchedule schedule_;
    Plugging& plugging_;
    Log log_;
    bool verbose_;

    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    // Relay thread only.
    int socket_ = -1;
    bool connecting_ = false;
    uint64_t connectedSession_ = 0;
    SteadyTime connectDeadline_{};
    std::optional<SteadyTime> retryAt_;
    std::string lastFailure_;
    std::vector<uint8_t> toEsc_;
    std::optional<uint32_t> unpluggedAt_;
    bool unplugDone_ = false;
    bool replugDone_ = false;
};

}  // namespace torvik::sim
