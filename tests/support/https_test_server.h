#pragma once

// A real HTTPS server on 127.0.0.1 for tests (tests/support/https_server.py), with certificates
// made for the test run, and a listener that accepts connections and never answers.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/http_client.h"

extern char** environ;

namespace torvik::testing {

// Runs a program (no shell) with its output discarded; true when it exits with 0.
inline bool runQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A folder removed with everything in it at the end of its scope.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "torvik-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = file(name);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

  private:
    std::string path_;
};

struct Certificate {
    std::string pem;
    std::string key;
};

// A self-signed certificate for localhost and 127.0.0.1, made in `dir`.
inline Certificate makeCertificate(const TempDir& dir, const std::string& name) {
    Certificate c{dir.file(name + ".pem"), dir.file(name + ".key")};
    const bool made = runQuietly(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "2", "-subj", "/CN=localhost", "-addext",
         "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", c.key, "-out", c.pem});
    if (!made)
        c = {};
    return c;
}

// https_server.py serving `root`; port() is 0 when it did not start. With `delayMs` every
// answer but the statistics waits that long, like a server far away.
class HttpsTestServer {
  public:
    HttpsTestServer(const std::string& root, const Certificate& cert, int delayMs = 0) {
        int out[2];
        if (pipe(out) != 0)
            return;
        const std::string script = std::string(TORVIK_TEST_SUPPORT_DIR) + "/https_server.py";
        std::vector<std::string> args = {
            "python3", script,  "--root", root,         "--cert",
            cert.pem,  "--key", cert.key, "--delay-ms", std::to_string(delayMs)};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            pid_ = 0;
            close(out[0]);
            return;
        }
        // The first line is the port; end of file means the server could not start.
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        port_ = static_cast<uint16_t>(std::atoi(line.c_str()));
    }
    ~HttpsTestServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

    struct Stats {
        long requests = -1;
        long connections = -1;
        long bodyBytes = -1;
    };
    // What the server served so far (the query itself not counted), asked over a client of its
    // own.
    [[nodiscard]] Stats stats(HttpClient& client) const {
        Stats s;
        const HttpResponse r = client.get(url("__stats"), 200, HttpClock::now() + kStatsLimit);
        std::sscanf(r.body.c_str(), "requests=%ld connections=%ld body_bytes=%ld", &s.requests,
                    &s.connections, &s.bodyBytes);
        return s;
    }

  private:
    static constexpr std::chrono::seconds kStatsLimit{10};
    pid_t pid_ = 0;
    uint16_t port_ = 0;
};

// Two servers of one folder (`www` in a temporary folder): `server` with a certificate the
// clients are told to trust, `stranger` with one they are not.
class HttpsServerPair {
  public:
    // `fill` writes the files served, below "www/".
    template <typename Fill>
    explicit HttpsServerPair(Fill fill)
        : trusted(makeCertificate(dir, "trusted")), untrusted_(makeCertificate(dir, "untrusted")) {
        fill(dir);
        server = std::make_unique<HttpsTestServer>(dir.file("www"), trusted);
        stranger = std::make_unique<HttpsTestServer>(dir.file("www"), untrusted_);
    }

    // Empty when both certificates were made and both servers run, else what went wrong.
    [[nodiscard]] std::string problem() const {
        if (trusted.pem.empty() || untrusted_.pem.empty())
            return "openssl could not make a certificate";
        if (server->port() == 0 || stranger->port() == 0)
            return "the test server did not start";
        return {};
    }

    TempDir dir;
    Certificate trusted;

  private:
    Certificate untrusted_;

  public:
    std::unique_ptr<HttpsTestServer> server;
    std::unique_ptr<HttpsTestServer> stranger;
};

// Listens on 127.0.0.1 and never accepts: the kernel completes the TCP handshake, then nothing
// answers. With `dropConnects` the accept queue is filled first, so the kernel drops further
// connection requests like a host that does not answer at all.
class SilentListener {
  public:
    explicit SilentListener(bool dropConnects = false) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(fd_, dropConnects ? 0 : 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        for (int i = 0; dropConnects && i < kQueueFillers; ++i) {
            const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (c < 0)
                continue;
            fillers_.push_back(c);
            (void)connect(c, reinterpret_cast<sockaddr*>(&addr), len);
        }
    }
    ~SilentListener() {
        for (int c : fillers_)
            close(c);
        if (fd_ >= 0)
            close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    [[nodiscard]] uint16_t port() const { return port_; }

  private:
    // A backlog of 0 queues one connection; the others wait for a place that never comes.
    static constexpr int kQueueFillers = 3;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace torvik::testing
