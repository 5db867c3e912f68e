#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "link/port_base.h"
#include "platform/clock.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

// A port that joins the link engine to an EscSimulator in memory. The device's answers become
// readable `delayMs` after the host's bytes that caused them; reads and writes move at most
// `readChunk` and `writeChunk` bytes; an empty read waits on the clock for at most `readWaitMs`.
class MemoryPort final : public PortBase {
  public:
    struct Options {
        size_t readChunk = kReadBufferSize;
        size_t writeChunk = kReadBufferSize;
        uint32_t delayMs = 0;
        uint32_t readWaitMs = 1;
        bool announceOnOpen = true;  // the device powers up when the port opens
        bool failOpen = false;
        // An unanswered announcement is repeated after this long (0: never).
        uint32_t reannounceMs = 200;
    };

    MemoryPort(EscSimulator& device, Clock& clock) : MemoryPort(device, clock, Options{}) {}
    MemoryPort(EscSimulator& device, Clock& clock, Options options);

    [[nodiscard]] bool open() override;
    bool close() override;
    [[nodiscard]] int write(const uint8_t* bytes, int count) override;
    [[nodiscard]] int read(uint8_t* buffer) override;

    // Runs `fn` on the device under the port's lock (the worker may be using it).
    void withDevice(const std::function<void(EscSimulator&)>& fn);
    // Bytes that appear on the line as if the device had sent them.
    void injectFromDevice(const std::vector<uint8_t>& bytes);
    // Power-cycles the device: it announces itself again.
    void powerUpDevice();
    void setOptions(const Options& options);
    [[nodiscard]] Options options() const;
    [[nodiscard]] int opens() const;
    [[nodiscard]] long bytesWritten() const;

  private:
    void collectLocked();

    EscSimulator& device_;
    Clock& clock_;
    mutable std::mutex mutex_;
    Options options_;
    struct Pending {
        uint32_t readyAt;
        uint8_t byte;
    };
    std::deque<Pending> pending_;
    uint32_t lastOutputAt_ = 0;
    int opens_ = 0;
    long bytesWritten_ = 0;
};

}  // namespace torvik::sim
