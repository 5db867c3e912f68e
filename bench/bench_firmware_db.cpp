// Fetch of a 50-row firmware database from a local HTTPS server: the panel's way (one client,
// one kept connection for the text and every probe) next to a new connection and handshake per
// request. Prints figures; asserts nothing.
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds per fetch (median of kRounds), each fetch with a new client of these options.
double timeFetch(const HttpOptions& options, const std::string& url, int& rows) {
    std::vector<double> seconds;
    for (int i = 0; i < kRounds; ++i) {
        CurlHttpClient http(options);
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
    std::printf("  one kept connection:      %7.1f ms (%d rows probed)\n", panel * 1e3, rowsReused);
    std::printf("  new connection each time: %7.1f ms (%d rows probed)\n", perRequest * 1e3,
                rowsFresh);
    std::printf("  ratio new/kept:           %7.1f\n", perRequest / panel);
    return 0;
}
