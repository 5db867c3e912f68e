// Fetch of a 50-row firmware database from a local HTTPS server: the panel's and torvik-cli's way
// (one client, kept connections, every row's probe at the same time) next to a new connection and
// handshake per request; then the same against a server that answers each request after 100 ms,
// like one far away, the probes together and one after another. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "firmware/model/firmware_db.h"
#include "platform/http/http_client.h"
#include "tests/support/https_test_server.h"

using namespace torvik;

namespace {

constexpr int kRows = 50;
constexpr int kRounds = 7;
constexpr int kFarAwayMs = 100;
constexpr int kFarAwayRounds = 3;

// The client's requests, but its probes one after another (HttpClient's own getPrefixAll).
class OneAfterAnother final : public HttpClient {
  public:
    explicit OneAfterAnother(const HttpOptions& options) : client_(options) {}
    HttpResponse get(const std::string& url, size_t maxBytes, HttpDeadline deadline) override {
        return client_.get(url, maxBytes, deadline);
    }
    HttpResponse getPrefix(const std::string& url, size_t nBytes, HttpDeadline deadline) override {
        return client_.getPrefix(url, nBytes, deadline);
    }

  private:
    CurlHttpClient client_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds per fetch (median of `rounds`), each fetch with a new client of these options; rows
// probed in the last one.
template <typename Client = CurlHttpClient>
double timeFetch(const HttpOptions& options, const std::string& url, int& rows,
                 int rounds = kRounds) {
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        Client http(options);
        FirmwareDb db;
        const auto start = std::chrono::steady_clock::now();
        const FirmwareDbFetchResult result = FetchFirmwareDatabase(db, http, url);
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rows = 0;
        for (size_t r = 1; r < db.rows.size(); ++r)
            rows += db.rows[r].modelCode != 0;
        if (!result.ok())
            std::fprintf(stderr, "fetch failed: %s\n", result.error.c_str());
    }
    return median(seconds);
}

}  // namespace

int main() {
    testing::TempDir dir;
    const testing::Certificate cert = testing::makeCertificate(dir, "bench");
    std::string image(9 + 96 * 1028, '\x5A');
    image.replace(0, 9, std::string("\x04\x04\x09\x00Z\xA8P\x0B\x60", 9));
    dir.write("www/image.fwu", image);
    testing::HttpsTestServer server(dir.file("www"), cert);
    if (cert.pem.empty() || server.port() == 0) {
        std::fprintf(stderr, "the local HTTPS server did not start\n");
        return 1;
    }
    std::string text = "Model,Version,Detail:,Notes:,URL\r\n";
    for (int i = 1; i <= kRows; ++i)
        text += "Model " + std::to_string(i) + ",P1." + std::to_string(i % 10) +
                ",Detail,Line one\\n line two," + server.url("image.fwu") + "\r\n";
    dir.write("www/db.csv", text);

    HttpOptions reused;
    reused.extraCaFiles = {cert.pem};
    HttpOptions fresh = reused;
    fresh.reuseConnections = false;

    int rowsReused = 0, rowsFresh = 0;
    const double panel = timeFetch(reused, server.url("db.csv"), rowsReused);
    const double perRequest = timeFetch(fresh, server.url("db.csv"), rowsFresh);
    std::printf("firmware database, %d rows, %d probes, median of %d fetches\n", kRows, kRows,
                kRounds);
    std::printf("  kept connections:         %7.1f ms (%d rows probed)\n", panel * 1e3, rowsReused);
    std::printf("  new connection each time: %7.1f ms (%d rows probed)\n", perRequest * 1e3,
                rowsFresh);
    std::printf("  ratio new/kept:           %7.1f\n", perRequest / panel);

    // A server far away: every answer 100 ms late.
    testing::HttpsTestServer far(dir.file("www"), cert, kFarAwayMs);
    if (far.port() == 0) {
        std::fprintf(stderr, "the delayed HTTPS server did not start\n");
        return 1;
    }
    std::string farText = "Model,Version,Detail:,Notes:,URL\r\n";
    for (int i = 1; i <= kRows; ++i)
        farText +=
            "Model " + std::to_string(i) + ",P1.0,Detail,Notes," + far.url("image.fwu") + "\r\n";
    dir.write("www/far.csv", farText);
    int rowsTogether = 0, rowsInTurn = 0;
    const double together = timeFetch(reused, far.url("far.csv"), rowsTogether, kFarAwayRounds);
    const double inTurn =
        timeFetch<OneAfterAnother>(reused, far.url("far.csv"), rowsInTurn, kFarAwayRounds);
    std::printf(
        "firmware database, %d rows, every answer %d ms late, bound %lld ms, median of %d\n", kRows,
        kFarAwayMs, static_cast<long long>(kFirmwareDbFetchLimit.count()), kFarAwayRounds);
    std::printf("  probes together (at most %ld connections): %7.1f ms (%d of %d rows probed)\n",
                CurlHttpClient::kMaxParallelConnections, together * 1e3, rowsTogether, kRows);
    std::printf("  probes one after another:               %7.1f ms (%d of %d rows probed)\n",
                inTurn * 1e3, rowsInTurn, kRows);
    return 0;
}
