#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvik {

using HttpClock = std::chrono::steady_clock;
using HttpDeadline = HttpClock::time_point;

// The outcome of one GET.
struct HttpResponse {
    // HTTP status of the last response; 0 when none arrived.
    long status = 0;
    // At most the bytes asked for.
    std::string body;
    // The body was longer than asked for; the rest was not read.
    bool truncated = false;
    // The request hit its time-out or the deadline.
    bool timedOut = false;
    // The request was cancelled before it ended (NetworkWorker).
    bool cancelled = false;
    // Empty when the transfer worked (whatever the status).
    std::string error;

    // A reachable resource: no transfer error and status 200 (206 for a range).
    [[nodiscard]] bool reachable() const {
        return error.empty() && (status == 200 || status == 206);
    }
};

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{3000};
    // Certificates (PEM) trusted in addition to the system's CA store.
    std::vector<std::string> extraCaFiles;
    // Off only to measure the cost of a new connection and handshake per request.
    bool reuseConnections = true;
};

// Plain GETs of full https:// URLs. The seam between the firmware database (and the update
// dialog) and the network.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // GET of url keeping at most maxBytes of the body; gives up at the deadline.
    [[nodiscard]] virtual HttpResponse get(const std::string& url, size_t maxBytes,
                                           HttpDeadline deadline) = 0;
    // The first nBytes of url only: a range request, and a server that ignores ranges is cut
    // off after nBytes.
    [[nodiscard]] virtual HttpResponse getPrefix(const std::string& url, size_t nBytes,
                                                 HttpDeadline deadline) = 0;
    // getPrefix of every url, one answer per url in the same order. The base class asks one
    // after another; a client that can runs them at the same time, so the wait is that of the
    // slowest, never the sum.
    [[nodiscard]] virtual std::vector<HttpResponse> getPrefixAll(
        const std::vector<std::string>& urls, size_t nBytes, HttpDeadline deadline);
    // The options a NetworkWorker takes to make the requests this client makes.
    [[nodiscard]] virtual HttpOptions options() const;
};

// The default options: the build setting TORVIK_CA_FILE and the environment variable of the same
// name each add a trusted certificate file.
[[nodiscard]] HttpOptions defaultHttpOptions();

// A certificate file (PEM) trusted in addition to the system's store is read up to this size.
inline constexpr size_t kMaxCaFileBytes = 1024 * 1024;

// One "name: value" line per certificate file defaultHttpOptions trusts beyond the system's CA
// store, saying where it was set; none in the usual case. For the status log and --version.
[[nodiscard]] std::vector<std::string> extraCaNotices();

// True for an address the client accepts: https:// (any case) followed by a host.
[[nodiscard]] bool isHttpsUrl(const std::string& url);

// `url` without the user name and password in its authority ("https://host/x" for
// "https://user:secret@host/x"): the form in which an address is shown or logged.
[[nodiscard]] std::string urlWithoutUserInfo(std::string_view url);

// libcurl client: one handle, so a connection the server keeps open serves every later request
// without a new handshake. https only (redirects too), certificate and host name always checked,
// the proxy from the usual environment variables, user agent "Torvik Panel". Not thread-safe.
class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(HttpOptions options = defaultHttpOptions());
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    [[nodiscard]] HttpResponse get(const std::string& url, size_t maxBytes,
                                   HttpDeadline deadline) override;
    [[nodiscard]] HttpResponse getPrefix(const std::string& url, size_t nBytes,
                                         HttpDeadline deadline) override;
    // Runs the requests together, each on a connection of its own (at most
    // kMaxParallelConnections at a time); connections stay open for the next call.
    [[nodiscard]] std::vector<HttpResponse> getPrefixAll(const std::vector<std::string>& urls,
                                                         size_t nBytes,
                                                         HttpDeadline deadline) override;
    [[nodiscard]] HttpOptions options() const override;

    static constexpr long kMaxParallelConnections = 8;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torvik
