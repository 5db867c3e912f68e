#include "platform/http/network_worker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/http/curl_common.h"

namespace torvik {

namespace {

// The longest the loop sleeps without news; a new request, a cancel or a transfer's own timer
// wakes it sooner.
constexpr int kPollMs = 1000;
constexpr const char* kCancelled = "cancelled";

struct Job;

struct Transfer {
    Job* job = nullptr;
    size_t index = 0;
    CURL* easy = nullptr;
    curl::Sink sink;
    char errorText[CURL_ERROR_SIZE] = {};
    size_t reported = 0;  // body bytes last reported as progress
};

struct Job {
    NetworkWorker::RequestId id = 0;
    std::vector<HttpRequest> requests;
    HttpDeadline deadline;
    NetworkWorker::Done done;
    NetworkWorker::Progress progress;
    std::vector<HttpResponse> responses;
    // Stable addresses: libcurl holds pointers to the sinks and error buffers.
    std::vector<std::unique_ptr<Transfer>> transfers;
    size_t running = 0;
};

int reportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    const auto received = static_cast<size_t>(std::max<curl_off_t>(now, 0));
    if (received != t->reported && t->job->progress) {
        t->reported = received;
        t->job->progress(t->job->id, received, static_cast<size_t>(std::max<curl_off_t>(total, 0)));
    }
    return 0;
}

}  // namespace

struct NetworkWorker::Impl {
    explicit Impl(HttpOptions options) : setup(std::move(options)) {
        multi = curl_multi_init();
        if (multi != nullptr)
            curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS,
                              CurlHttpClient::kMaxParallelConnections);
    }
    ~Impl() {
        if (multi != nullptr)
            curl_multi_cleanup(multi);
    }

    // Wakes the loop from any thread.
    void wake() {
        if (multi != nullptr)
            (void)curl_multi_wakeup(multi);
        news.notify_one();
    }
    // Sleeps until there is news or, with transfers running, until one of them needs the loop.
    void waitForNews() {
        if (multi != nullptr) {
            (void)curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
            return;
        }
        std::unique_lock lock(mutex);
        news.wait(lock, [this] { return stopping || !incoming.empty() || !cancels.empty(); });
    }

    void run();
    void begin(std::unique_ptr<Job> job);
    // Removes the job's transfers, marks what has not arrived as cancelled and completes it.
    void abort(Job& job);
    void finishTransfer(Transfer& t, CURLcode result);
    void complete(Job& job);

    const curl::Setup setup;
    CURLM* multi = nullptr;

    std::mutex mutex;
    // Without a multi handle (it could not be made) the loop waits on this instead.
    std::condition_variable news;
    // Guarded by the mutex: what the callers hand to the loop.
    std::deque<std::unique_ptr<Job>> incoming;
    std::vector<RequestId> cancels;
    bool stopping = false;
    RequestId nextId = 1;

    // The loop's own.
    std::vector<std::unique_ptr<Job>> active;
    std::thread thread;
};

void NetworkWorker::Impl::complete(Job& job) {
    if (job.done)
        job.done(job.id, std::move(job.responses));
}

void NetworkWorker::Impl::begin(std::unique_ptr<Job> job) {
    job->responses.resize(job->requests.size());
    for (size_t i = 0; i < job->requests.size(); ++i) {
        const HttpRequest& request = job->requests[i];
        HttpResponse& response = job->responses[i];
        if (multi == nullptr) {
            response.error = "curl_multi_init failed";
            continue;
        }
        const long left = setup.millisecondsLeft(request.url, job->deadline, response);
        if (left <= 0)
            continue;
        auto t = std::make_unique<Transfer>();
        t->job = job.get();
        t->index = i;
        t->sink.body = &response.body;
        t->sink.truncated = &response.truncated;
        std::string error;
        t->easy = setup.newTransfer(request.url, request.maxBytes, request.prefix, left, t->sink,
                                    t->errorText, error);
        if (t->easy == nullptr) {
            response.error = error;
            continue;
        }
        curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
        if (i == 0 && job->progress) {
            curl_easy_setopt(t->easy, CURLOPT_XFERINFOFUNCTION, &reportProgress);
            curl_easy_setopt(t->easy, CURLOPT_XFERINFODATA, t.get());
            curl_easy_setopt(t->easy, CURLOPT_NOPROGRESS, 0L);
        }
        if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            curl_easy_cleanup(t->easy);
            response.error = "curl_multi_add_handle failed";
            continue;
        }
        ++job->running;
        job->transfers.push_back(std::move(t));
    }
    if (job->running == 0)
        complete(*job);
    else
        active.push_back(std::move(job));
}

void NetworkWorker::Impl::abort(Job& job) {
    for (const auto& t : job.transfers) {
        if (t->easy == nullptr)
            continue;
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    job.running = 0;
    job.responses.resize(job.requests.size());
    for (HttpResponse& response : job.responses) {
        response.cancelled = true;
        response.error = kCancelled;
    }
    complete(job);
}

void NetworkWorker::Impl::finishTransfer(Transfer& t, CURLcode result) {
    curl::finishResponse(t.job->responses[t.index], t.easy, result, t.errorText);
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    --t.job->running;
}

void NetworkWorker::Impl::run() {
    for (;;) {
        std::deque<std::unique_ptr<Job>> started;
        std::vector<RequestId> cancelled;
        bool stop = false;
        {
            const std::lock_guard lock(mutex);
            started.swap(incoming);
            cancelled.swap(cancels);
            stop = stopping;
        }
        const auto isCancelled = [&](RequestId id) {
            return stop || std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end();
        };
        for (auto& job : started) {
            if (isCancelled(job->id))
                abort(*job);
            else
                begin(std::move(job));
        }
        for (auto it = active.begin(); it != active.end();) {
            if (isCancelled((*it)->id)) {
                abort(**it);
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        if (stop)
            return;
        if (active.empty()) {
            waitForNews();
            continue;
        }

        int running = 0;
        if (const CURLMcode mc = curl_multi_perform(multi, &running); mc != CURLM_OK) {
            // The multi handle cannot go on: every transfer ends with its error.
            for (auto& job : active) {
                for (const auto& t : job->transfers) {
                    if (t->easy == nullptr)
                        continue;
                    job->responses[t->index].error = curl_multi_strerror(mc);
                    curl_multi_remove_handle(multi, t->easy);
                    curl_easy_cleanup(t->easy);
                    t->easy = nullptr;
                }
                complete(*job);
            }
            active.clear();
            continue;
        }
        for (int queued = 0; CURLMsg* msg = curl_multi_info_read(multi, &queued);) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            finishTransfer(*t, msg->data.result);
        }
        for (auto it = active.begin(); it != active.end();) {
            if ((*it)->running == 0) {
                complete(**it);
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        if (!active.empty())
            waitForNews();
    }
}

NetworkWorker::NetworkWorker(HttpOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

NetworkWorker::~NetworkWorker() {
    {
        const std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake();
    impl_->thread.join();
}

NetworkWorker::RequestId NetworkWorker::start(std::vector<HttpRequest> requests,
                                              HttpDeadline deadline, Done done, Progress progress) {
    auto job = std::make_unique<Job>();
    job->requests = std::move(requests);
    job->deadline = deadline;
    job->done = std::move(done);
    job->progress = std::move(progress);
    RequestId id = 0;
    {
        const std::lock_guard lock(impl_->mutex);
        id = impl_->nextId++;
        job->id = id;
        impl_->incoming.push_back(std::move(job));
    }
    impl_->wake();
    return id;
}

NetworkWorker::RequestId NetworkWorker::getPrefixAll(const std::vector<std::string>& urls,
                                                     size_t nBytes, HttpDeadline deadline,
                                                     Done done) {
    std::vector<HttpRequest> requests;
    requests.reserve(urls.size());
    for (const std::string& url : urls)
        requests.push_back({url, nBytes, true});
    return start(std::move(requests), deadline, std::move(done));
}

NetworkWorker::RequestId NetworkWorker::get(const std::string& url, size_t maxBytes,
                                            HttpDeadline deadline, Done done, Progress progress) {
    return start({{url, maxBytes, false}}, deadline, std::move(done), std::move(progress));
}

void NetworkWorker::cancel(RequestId id) {
    {
        const std::lock_guard lock(impl_->mutex);
        impl_->cancels.push_back(id);
    }
    impl_->wake();
}

}  // namespace torvik
