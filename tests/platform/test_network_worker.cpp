// The network worker against the loopback HTTPS server: requests complete through their
// callbacks on the worker's thread, downloads report progress, and a cancel ends any wait, a
// server that never answers included.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "../support/https_test_server.h"
#include "platform/http/network_worker.h"

namespace torvik {
namespace {

using testing::HttpsTestServer;
using testing::SilentListener;
using testing::TempDir;
using Id = NetworkWorker::RequestId;

constexpr size_t kDownloadBytes = 100'000;
// Only a guard against a test that would hang: every wait here ends far sooner when the worker
// does what it should.
constexpr std::chrono::seconds kGuard{20};

HttpDeadline in(std::chrono::seconds s) {
    return HttpClock::now() + s;
}

// What the worker's callbacks deliver, handed over to the test's thread.
class Inbox {
  public:
    NetworkWorker::Done done() {
        return [this](Id id, std::vector<HttpResponse> responses) {
            const std::lock_guard lock(mutex_);
            ++calls_[id];
            answers_[id] = std::move(responses);
            threads_[id] = std::this_thread::get_id();
            arrived_.notify_all();
        };
    }
    NetworkWorker::Progress progress() {
        return [this](Id, size_t received, size_t expected) {
            const std::lock_guard lock(mutex_);
            progress_.emplace_back(received, expected);
        };
    }
    // The responses of `id` once its callback has run; none when the guard ran out first.
    std::optional<std::vector<HttpResponse>> wait(Id id) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, kGuard, [&] { return answers_.count(id) != 0; }))
            return std::nullopt;
        return answers_[id];
    }
    [[nodiscard]] bool arrived(Id id) {
        const std::lock_guard lock(mutex_);
        return answers_.count(id) != 0;
    }
    [[nodiscard]] int calls(Id id) {
        const std::lock_guard lock(mutex_);
        return calls_[id];
    }
    [[nodiscard]] std::thread::id thread(Id id) {
        const std::lock_guard lock(mutex_);
        return threads_[id];
    }
    [[nodiscard]] std::vector<std::pair<size_t, size_t>> progressSeen() {
        const std::lock_guard lock(mutex_);
        return progress_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<Id, std::vector<HttpResponse>> answers_;
    std::map<Id, int> calls_;
    std::map<Id, std::thread::id> threads_;
    std::vector<std::pair<size_t, size_t>> progress_;
};

class NetworkWorkerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        servers = new testing::HttpsServerPair([](const TempDir& folder) {
            folder.write("www/image.bin", "0123456789abcdefghij");
            std::string big(kDownloadBytes, '\0');
            for (size_t i = 0; i < big.size(); ++i)
                big[i] = static_cast<char>(i * 7);
            folder.write("www/big.bin", big);
        });
        server = servers->server.get();
    }
    static void TearDownTestSuite() { delete servers; }
    void SetUp() override { ASSERT_EQ(servers->problem(), ""); }
    static HttpOptions trusting() {
        HttpOptions o;
        o.extraCaFiles = {servers->trusted.pem};
        return o;
    }

    static testing::HttpsServerPair* servers;
    static HttpsTestServer* server;
    Inbox inbox;
};
testing::HttpsServerPair* NetworkWorkerTest::servers = nullptr;
HttpsTestServer* NetworkWorkerTest::server = nullptr;

TEST_F(NetworkWorkerTest, RequestsCompleteOnTheWorkersThreadOverKeptConnections) {
    NetworkWorker worker(trusting());
    CurlHttpClient statsClient(trusting());
    const HttpsTestServer::Stats before = server->stats(statsClient);

    const Id first = worker.get(server->url("image.bin"), 100, in(kGuard), inbox.done());
    const auto one = inbox.wait(first);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].status, 200);
    EXPECT_EQ((*one)[0].body, "0123456789abcdefghij");
    EXPECT_FALSE((*one)[0].cancelled);
    EXPECT_NE(inbox.thread(first), std::this_thread::get_id());

    // The connection stays open for the next request.
    const Id second = worker.get(server->url("image.bin"), 100, in(kGuard), inbox.done());
    const auto two = inbox.wait(second);
    ASSERT_TRUE(two);
    EXPECT_TRUE((*two)[0].reachable());
    const HttpsTestServer::Stats kept = server->stats(statsClient);
    EXPECT_EQ(kept.requests - before.requests, 2);
    EXPECT_EQ(kept.connections - before.connections, 1);

    const std::vector<std::string> urls = {
        server->url("image.bin"), server->url("missing.bin"),
        "http://127.0.0.1:" + std::to_string(server->port()) + "/image.bin",
        server->url("norange/image.bin")};
    const Id probes = worker.getPrefixAll(urls, 9, in(kGuard), inbox.done());
    const auto answers = inbox.wait(probes);
    ASSERT_TRUE(answers);
    ASSERT_EQ(answers->size(), urls.size());
    EXPECT_EQ((*answers)[0].status, 206);
    EXPECT_EQ((*answers)[0].body, "012345678");
    EXPECT_EQ((*answers)[1].status, 404);
    EXPECT_NE((*answers)[2].error.find("refused"), std::string::npos);
    EXPECT_TRUE((*answers)[3].reachable());
    EXPECT_EQ((*answers)[3].body, "012345678");
    EXPECT_NE(first, probes);

    // Three probes in flight at the same time: the kept connection and at most two more.
    const HttpsTestServer::Stats after = server->stats(statsClient);
    EXPECT_EQ(after.requests - kept.requests, 3);
    EXPECT_LE(after.connections - kept.connections, 2);
    EXPECT_EQ(inbox.calls(first), 1);
    EXPECT_EQ(inbox.calls(probes), 1);

    const Id none = worker.getPrefixAll({}, 9, in(kGuard), inbox.done());
    const auto empty = inbox.wait(none);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST_F(NetworkWorkerTest, ADownloadReportsItsProgress) {
    NetworkWorker worker(trusting());
    const Id id =
        worker.get(server->url("big.bin"), 262'144, in(kGuard), inbox.done(), inbox.progress());
    const auto answer = inbox.wait(id);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)[0].body.size(), kDownloadBytes);
    const auto seen = inbox.progressSeen();
    ASSERT_FALSE(seen.empty());
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].first, seen[i - 1].first);
    EXPECT_EQ(seen.back(), std::make_pair(kDownloadBytes, kDownloadBytes));
}

// A server that accepts and never answers holds neither the other requests nor a cancel.
TEST_F(NetworkWorkerTest, CancelEndsAWaitOnASilentServerAtOnce) {
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    const std::string quiet = "https://127.0.0.1:" + std::to_string(silent.port()) + "/x.bin";
    NetworkWorker worker(trusting());
    // Far past the guard: only the cancel can end these in time.
    const auto never = in(std::chrono::seconds(600));
    const Id stalled = worker.get(quiet, 262'144, never, inbox.done(), inbox.progress());
    const Id probes = worker.getPrefixAll({quiet, quiet}, 9, never, inbox.done());
    const Id fine = worker.get(server->url("image.bin"), 100, in(kGuard), inbox.done());
    const auto answer = inbox.wait(fine);
    ASSERT_TRUE(answer);
    EXPECT_TRUE((*answer)[0].reachable());
    EXPECT_FALSE(inbox.arrived(stalled));

    worker.cancel(stalled);
    worker.cancel(probes);
    const auto cancelled = inbox.wait(stalled);
    ASSERT_TRUE(cancelled) << "the cancel did not end the wait";
    ASSERT_EQ(cancelled->size(), 1u);
    EXPECT_TRUE((*cancelled)[0].cancelled);
    EXPECT_FALSE((*cancelled)[0].reachable());
    const auto cancelledProbes = inbox.wait(probes);
    ASSERT_TRUE(cancelledProbes);
    ASSERT_EQ(cancelledProbes->size(), 2u);
    for (const HttpResponse& r : *cancelledProbes)
        EXPECT_TRUE(r.cancelled);

    // Cancelling a request that has ended changes nothing; every callback ran once.
    worker.cancel(fine);
    worker.cancel(stalled);
    const Id after = worker.get(server->url("image.bin"), 100, in(kGuard), inbox.done());
    ASSERT_TRUE(inbox.wait(after));
    for (const Id id : {stalled, probes, fine, after})
        EXPECT_EQ(inbox.calls(id), 1) << id;
}

TEST_F(NetworkWorkerTest, EndingTheWorkerCancelsWhatRuns) {
    SilentListener silent;
    const std::string quiet = "https://127.0.0.1:" + std::to_string(silent.port()) + "/x.bin";
    Id stalled = 0;
    Id queued = 0;
    {
        NetworkWorker worker(trusting());
        stalled = worker.get(quiet, 100, in(std::chrono::seconds(600)), inbox.done());
        queued = worker.get(server->url("image.bin"), 100, in(kGuard), inbox.done());
    }
    // The destructor returned (a server that never answers did not hold it) after every
    // callback ran.
    ASSERT_TRUE(inbox.arrived(stalled));
    ASSERT_TRUE(inbox.arrived(queued));
    EXPECT_TRUE((*inbox.wait(stalled))[0].cancelled);
    EXPECT_EQ(inbox.calls(stalled), 1);
    EXPECT_EQ(inbox.calls(queued), 1);
}

// A CA file that cannot be used refuses every request with why, through the callback.
TEST_F(NetworkWorkerTest, SetupErrorsArriveAsAnswers) {
    NetworkWorker worker(HttpOptions{.extraCaFiles = {"/dev/zero"}});
    const Id id = worker.get(server->url("image.bin"), 100, in(kGuard), inbox.done());
    const auto answer = inbox.wait(id);
    ASSERT_TRUE(answer);
    EXPECT_NE((*answer)[0].error.find("not a regular file"), std::string::npos);
    EXPECT_FALSE((*answer)[0].cancelled);
}

}  // namespace
}  // namespace torvik
