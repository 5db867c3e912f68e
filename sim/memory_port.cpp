/*
 * Simulates a serial port whose far end is an in-memory EscSimulator. write passes bytes to the
 * device in chunks of at most writeChunk and queues the device's answer. read releases queued
 * bytes once their ready time on the Clock has passed; each byte gets readyAt = now + delayMs, so
 * delayMs models line latency. mutex_ guards the device and the queue, and read sleeps outside it.
 */
#include "sim/memory_port.h"

#include <algorithm>
#include <cstring>

namespace torvik::sim {

MemoryPort::MemoryPort(EscSimulator& device, Clock& clock, Options options)
    : device_(device), clock_(clock), options_(options) {
    keepAliveEnabled = true;
}

bool MemoryPort::open() {
    // Opening an open port succeeds without touching the device or the queue.
    if (state.load() == Open)
        return true;
    if (hasHandle())
        close();
    std::lock_guard lock(mutex_);
    if (options_.failOpen)
        return false;
    ++opens_;
    handle = 1;
    ioBufSize = static_cast<uint16_t>(std::min<size_t>(options_.writeChunk, 0xFFFF));
    state = Open;
    // Dropping queued bytes keeps output from an earlier session from being read.
    pending_.clear();
    if (options_.announceOnOpen) {
        device_.powerUp();
        collectLocked();
    }
    return true;
}

bool MemoryPort::close() {
    handle = kNoHandle;
    return true;
}

void MemoryPort::collectLocked() {
    const uint32_t now = clock_.now();
    const uint32_t readyAt = now + options_.delayMs;
    const auto out = device_.takeOutput();
    if (!out.empty())
        lastOutputAt_ = now;
    for (uint8_t b : out)
        pending_.push_back({readyAt, b});
}

int MemoryPort::write(const uint8_t* bytes, int count) {
    if (!hasHandle() || count <= 0)
        return 0;
    std::lock_guard lock(mutex_);
    // With writeChunk 16 and count 40, only 16 bytes reach the device and 16 is returned; the
    // caller must write the rest.
    const size_t n = std::min(static_cast<size_t>(count), options_.writeChunk);
    device_.receive(bytes, n);
    bytesWritten_ += static_cast<long>(n);
    collectLocked();
    return static_cast<int>(n);
}

int MemoryPort::read(uint8_t* buffer) {
    if (!hasHandle())
        return 0;
    uint32_t waitFor = 0;
    {
        std::lock_guard lock(mutex_);
        const size_t limit = std::min(options_.readChunk, static_cast<size_t>(kReadBufferSize));
        const uint32_t now = clock_.now();
        size_t n = 0;
        // A tick count that wrapped makes every pending byte ready.
        while (n < limit && !pending_.empty() &&
               (pending_.front().readyAt <= now || pending_.front().readyAt - now > 0x80000000u)) {
            buffer[n++] = pending_.front().byte;
            pending_.pop_front();
        }
        if (n > 0)
            return static_cast<int>(n);
        // Repeats an unanswered announcement only when nothing is queued and reannounceMs has
        // passed since the last output.
        if (pending_.empty() && options_.reannounceMs != 0 && device_.awaitingHandshake() &&
            now - lastOutputAt_ >= options_.reannounceMs) {
            device_.repeatAnnouncement();
            lastOutputAt_ = now;
            collectLocked();
        }
        // The wait is capped by readWaitLimit and by the time until the next queued byte becomes
        // ready.
        waitFor = std::min(options_.readWaitMs, readWaitLimit.load());
        if (!pending_.empty())
            waitFor = std::min(waitFor, pending_.front().readyAt - now);
    }
    if (waitFor > 0)
        clock_.sleep(waitFor);
    return 0;
}

void MemoryPort::withDevice(const std::function<void(EscSimulator&)>& fn) {
    std::lock_guard lock(mutex_);
    fn(device_);
    collectLocked();
}

void MemoryPort::injectFromDevice(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    const uint32_t readyAt = clock_.now() + options_.delayMs;
    for (uint8_t b : bytes)
        pending_.push_back({readyAt, b});
}

void MemoryPort::powerUpDevice() {
    withDevice([](EscSimulator& d) { d.powerUp(); });
}

void MemoryPort::setOptions(const Options& options) {
    std::lock_guard lock(mutex_);
    options_ = options;
}

MemoryPort::Options MemoryPort::options() const {
    std::lock_guard lock(mutex_);
    return options_;
}

int MemoryPort::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

long MemoryPort::bytesWritten() const {
    std::lock_guard lock(mutex_);
    return bytesWritten_;
}

}  // namespace torvik::sim
