#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/tcp/tcp_server.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

// The simulated ESC behind a Wi-Fi link adapter: a TcpServer handler that passes the stream to
// the device unchanged. The device announces itself on every new connection and repeats an
// unanswered announcement (every 200 ms unless set otherwise). It may restart once at a set time
// after the connection, keeping the connection open. With a log it reports what the host asks
// for.
class EscService final : public TcpServer::Handler {
  public:
    static constexpr auto kReannounce = std::chrono::milliseconds(200);
    static constexpr int kTickMs = 50;

    explicit EscService(EscSimulator& device, std::FILE* log = nullptr, bool verbose = false)
        : device_(device), log_(log), verbose_(verbose) {}

    std::vector<uint8_t> onConnect(const std::string& peer) override;
    std::vector<uint8_t> onReceive(const uint8_t* data, size_t size) override;
    // While paced output waits, every millisecond.
    [[nodiscard]] int tickMs() const override { return backlog_.empty() ? kTickMs : 1; }
    std::vector<uint8_t> onTick() override;
    void onDisconnect() override;
    void onRejected(const std::string& peer) override;

    // Set before the server runs.
    void setAnnounceInterval(std::chrono::milliseconds interval) { announceInterval_ = interval; }
    void setRestartAfter(std::chrono::milliseconds delay) { restartAfter_ = delay; }
    // A slow adapter: at most `bytes` bytes towards the panel in any one millisecond (0: no
    // limit); the rest waits its turn.
    void setMaxBytesPerMs(size_t bytes) { maxBytesPerMs_ = bytes; }

    // Read after the server's thread has ended.
    [[nodiscard]] int connections() const { return connections_; }

  private:
    struct Counters {
        int identifications = 0;
        int accepted = 0;
        int rejected = 0;
        int updates = 0;
        int notTaken = 0;
        std::vector<int> reads;
    };

    [[nodiscard]] Counters counters() const;
    void report(const Counters& before);
    void printRestart();
    std::vector<uint8_t> output();
    // The paced share of the waiting output for this millisecond.
    std::vector<uint8_t> release();
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    EscSimulator& device_;
    std::FILE* log_;
    bool verbose_;
    bool identifyLogged_ = false;
    int connections_ = 0;
    std::chrono::steady_clock::time_point lastOutput_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds announceInterval_ = kReannounce;
    std::optional<std::chrono::milliseconds> restartAfter_;
    std::chrono::steady_clock::time_point restartAt_{};
    bool restartPending_ = false;
    size_t maxBytesPerMs_ = 0;
    std::vector<uint8_t> backlog_;
    std::chrono::steady_clock::time_point sliceStart_{};
    size_t sliceBytes_ = 0;  // released in the millisecond that began at sliceStart_
};

}  // namespace torvik::sim
