#pragma once

// Web requests on a thread of their own, so that no caller waits on the network: a request
// starts at once and completes through its callback, which runs on the worker's thread (a window
// posts what it gets to its own thread). A request can be cancelled at any moment, a running one
// included, and a download reports its progress.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/http_client.h"

namespace torvik {

// One GET of a request.
struct HttpRequest {
    std::string url;
    // At most this many bytes of the body are kept (HttpResponse::truncated beyond).
    size_t maxBytes = 0;
    // Only the first maxBytes are asked for: a range request, and a server that ignores ranges
    // is cut off after them.
    bool prefix = false;
};

class NetworkWorker {
  public:
    // Identifies a started request; never 0.
    using RequestId = uint64_t;
    // The responses in the order of the request's URLs.
    using Done = std::function<void(RequestId, std::vector<HttpResponse>)>;
    // Bytes of the body received so far, and the whole length when the server said it (else 0).
    using Progress = std::function<void(RequestId, size_t received, size_t expected)>;

    // The transfers use these options (and keep their connections open for later requests, at
    // most CurlHttpClient::kMaxParallelConnections at a time); the thread starts at once.
    explicit NetworkWorker(HttpOptions options = defaultHttpOptions());
    // Cancels every request (their callbacks run, as cancelled) and ends the thread.
    ~NetworkWorker();
    NetworkWorker(const NetworkWorker&) = delete;
    NetworkWorker& operator=(const NetworkWorker&) = delete;

    // Starts the GETs of a request, all at the same time, each ending by `deadline` at the
    // latest. `done` is called exactly once on the worker's thread: with every response when the
    // last one has arrived, or with responses marked cancelled. `progress` (may be empty) is
    // called on the worker's thread as body bytes arrive, with those of the first URL.
    RequestId start(std::vector<HttpRequest> requests, HttpDeadline deadline, Done done,
                    Progress progress = {});

    // The update dialog's three kinds of request.
    // The first nBytes of every url at the same time (the dialog's probes of its rows).
    RequestId getPrefixAll(const std::vector<std::string>& urls, size_t nBytes,
                           HttpDeadline deadline, Done done);
    // One GET keeping at most maxBytes (a download), with its progress.
    RequestId get(const std::string& url, size_t maxBytes, HttpDeadline deadline, Done done,
                  Progress progress = {});

    // Ends a request at once: one not started never starts, a running one is stopped and its
    // connections are dropped; its callback follows soon after on the worker's thread, with every
    // response cancelled. Nothing happens for a request that has completed. Never waits for the
    // network.
    void cancel(RequestId id);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torvik
