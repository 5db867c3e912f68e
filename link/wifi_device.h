#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "link/port_base.h"

namespace torvik {

// The port to the Wi-Fi link adapter: a TCP client that carries the link's bytes unframed.
// open() connects without blocking and waits at most 1 s; a connection counts only when the
// socket reports no error (a refused connection is ready too). A failed send or receive, or the
// adapter closing the connection, marks the port Closed.
//
// read() waits for data at most readWaitLimit (which the link engine sets from its next timer),
// so an idle link sleeps in poll() instead of spinning.
class WiFiDevice final : public PortBase {
  public:
    static constexpr uint16_t kSendBufferSize = 1280;
    static constexpr uint32_t kConnectWaitMs = 1000;

    // The adapter's address and port are the build settings.
    WiFiDevice();
    ~WiFiDevice() override;

    [[nodiscard]] bool open() override;
    bool close() override;
    [[nodiscard]] int write(const uint8_t* bytes, int count) override;
    [[nodiscard]] int read(uint8_t* buffer) override;

    // Another adapter address (IPv4 text) and port, for tools and tests; false when the address
    // is not IPv4. Takes effect on the next open().
    [[nodiscard]] bool setPeer(const std::string& address, uint16_t port);
    [[nodiscard]] std::string peerText() const;
    // The last failure, with the system call's name and errno text.
    [[nodiscard]] const std::string& lastError() const { return lastError_; }

    int socket = -1;
    sockaddr_in peer{};
    // Wait of the last readiness check, in milliseconds; result of that check (-1 initially).
    uint32_t timeout = 0;
    int lastSelect = -1;

  private:
    void fail(const std::string& call);
    void closeSocket();

    std::string lastError_;
};

}  // namespace torvik
