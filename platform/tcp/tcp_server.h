#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace torvik {

// A TCP server for one client at a time: what a link adapter looks like on the network. Runs on
// the thread that calls run(); a second client while one is connected is accepted and closed at
// once. stop() may be called from any thread and from a signal handler.
class TcpServer {
  public:
    class Handler {
      public:
        virtual ~Handler() = default;
        // A client connected; the returned bytes are sent to it.
        virtual std::vector<uint8_t> onConnect(const std::string& peer) = 0;
        // Bytes from the client; the returned bytes are sent back.
        virtual std::vector<uint8_t> onReceive(const uint8_t* data, size_t size) = 0;
        // While a client is connected: called every tickMs() of silence (never when negative);
        // the returned bytes are sent to the client.
        [[nodiscard]] virtual int tickMs() const { return -1; }
        virtual std::vector<uint8_t> onTick() { return {}; }
        virtual void onDisconnect() {}
        virtual void onRejected(const std::string& /*peer*/) {}
    };

    TcpServer();
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Binds and listens on an IPv4 address; port 0 picks a free one (see port()).
    [[nodiscard]] bool listen(const std::string& address, uint16_t port);
    [[nodiscard]] uint16_t port() const { return port_; }
    // Serves clients until stop(); false when the server could not run (see error()).
    bool run(Handler& handler);
    void stop();
    [[nodiscard]] const std::string& error() const { return error_; }

  private:
    bool sendAll(const std::vector<uint8_t>& bytes);
    void dropClient(Handler& handler);

    int listenFd_ = -1;
    int clientFd_ = -1;
    int stopFd_ = -1;
    uint16_t port_ = 0;
    std::string error_;
};

}  // namespace torvik
