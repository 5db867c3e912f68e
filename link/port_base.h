#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace torvik {

enum PortState : uint32_t {
    Closed = 0,
    OpenPending = 1,
    Open = 2,
    Identified = 4,
};

// Moves raw bytes between the link engine and a link adapter.
//
// Contract: open() on an Open port returns true without reconnecting, and closes a port that still
// has a handle before reconnecting; a successful open() sets state to Open. close() releases the
// connection and never changes state (its owner decides). read() and write() return 0 at once
// without a handle and never wait longer than the port's own short time (at most 150 ms).
class PortBase {
  public:
    // Largest number of bytes read() may place in its buffer (the engine's receive buffer).
    static constexpr int kReadBufferSize = 2048;
    static constexpr int kNoHandle = -1;

    PortBase() = default;
    PortBase(const PortBase&) = delete;
    PortBase& operator=(const PortBase&) = delete;
    virtual ~PortBase() = default;

    [[nodiscard]] virtual bool open() = 0;
    virtual bool close() = 0;
    // Sends up to `count` bytes; returns how many were taken, 0 on failure or time-out.
    [[nodiscard]] virtual int write(const uint8_t* bytes, int count) = 0;
    // Places whatever arrived at the start of `buffer` (kReadBufferSize bytes); 0 when nothing.
    [[nodiscard]] virtual int read(uint8_t* buffer) = 0;

    // How long the next read() may wait for data when nothing arrives, in milliseconds. The engine
    // lowers it when a timer of its own falls due sooner; ports that wait less may ignore it.
    void setReadWaitLimit(uint32_t ms) { readWaitLimit.store(ms); }

    [[nodiscard]] bool hasHandle() const { return handle.load() != kNoHandle; }

    // The worker polls the device on this port while it is idle.
    void setPolling(bool on) { keepAliveEnabled.store(on); }
    [[nodiscard]] bool polling() const { return keepAliveEnabled.load(); }
    // The device went: the worker sees the port closed, resets the link and reports the loss.
    void markClosed() { state.store(Closed); }
    [[nodiscard]] bool closed() const { return state.load() == Closed; }
    [[nodiscard]] bool isOpen() const { return state.load() == Open; }
    // The worker opens the port itself, and keeps trying until it opens, polling once it does.
    void openByWorker() {
        keepAliveEnabled.store(true);
        manualOpen = false;
        state.store(OpenPending);
    }

    std::atomic<bool> keepAliveEnabled{false};
    // The worker does not call open() on this port while it is OpenPending.
    bool manualOpen = false;
    std::atomic<uint32_t> state{Closed};
    // The open descriptor; kNoHandle when closed.
    std::atomic<int> handle{kNoHandle};
    // Device interface path; empty when none.
    std::string devicePath;
    std::vector<uint8_t> ioBuf;
    uint16_t ioBufSize = 0;
    std::atomic<uint32_t> readWaitLimit{50};
};

}  // namespace torvik
