#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/tcp_server.h"
#include "sim/esc_simulator.h"

namespace torvik::sim {

// The simulated ESC behind a Wi-Fi link adapter: a TcpServer handler that passes the stream to
// the device unchanged. The device announces itself on every new connection and repeats an
// unanswered announcement every 200 ms. With a log it reports what the host asks for.
class EscService final : public TcpServer::Handler {
  public:
    static constexpr auto kReannounce = std::chrono::milliseconds(200);
    static constexpr int kTickMs = 50;

    explicit EscService(EscSimulator& device, std::FILE* log = nullptr, bool verbose = false)
        : device_(device), log_(log), verbose_(verbose), restartsSeen_(device.restarts()) {}

    std::vector<uint8_t> onConnect(const std::string& peer) override;
    std::vector<uint8_t> onReceive(const uint8_t* data, size_t size) override;
    [[nodiscard]] int tickMs() const override { return kTickMs; }
    std::vector<uint8_t> onTick() override;
    // The device restarted (after a firmware update): the connection closes, so the host sees
    // the restart as a lost link and connects again, and the device announces itself anew.
    [[nodiscard]] bool wantsDisconnect() const override { return restarted_; }
    void onDisconnect() override;
    void onRejected(const std::string& peer) override;

    // Read after the server's thread has ended.
    [[nodiscard]] int connections() const { return connections_; }

  private:
    struct Counters {
        int identifications = 0;
        int accepted = 0;
        int rejected = 0;
        int updates = 0;
        std::vector<int> reads;
    };

    [[nodiscard]] Counters counters() const;
    void report(const Counters& before);
    std::vector<uint8_t> output();
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    EscSimulator& device_;
    std::FILE* log_;
    bool verbose_;
    bool identifyLogged_ = false;
    int restartsSeen_;
    bool restarted_ = false;
    int connections_ = 0;
    std::chrono::steady_clock::time_point lastOutput_ = std::chrono::steady_clock::now();
};

}  // namespace torvik::sim
