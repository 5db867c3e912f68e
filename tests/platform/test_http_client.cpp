#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "../support/https_test_server.h"
#include "platform/http/http_client.h"

namespace torvik {
namespace {

using testing::Certificate;
using testing::HttpsTestServer;
using testing::SilentListener;
using testing::TempDir;

constexpr std::chrono::seconds kLimit{20};

HttpDeadline later() {
    return HttpClock::now() + kLimit;
}

// One server with a certificate the clients trust, one with a certificate they do not.
class HttpClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        servers = new testing::HttpsServerPair(
            [](const TempDir& folder) { folder.write("www/image.bin", "0123456789abcdefghij"); });
        dir = &servers->dir;
        trusted = servers->trusted;
        server = servers->server.get();
        stranger = servers->stranger.get();
    }
    static void TearDownTestSuite() { delete servers; }
    void SetUp() override { ASSERT_EQ(servers->problem(), ""); }
    static HttpOptions trusting() {
        HttpOptions o;
        o.extraCaFiles = {trusted.pem};
        return o;
    }

    static testing::HttpsServerPair* servers;
    static TempDir* dir;
    static Certificate trusted;
    static HttpsTestServer* server;
    static HttpsTestServer* stranger;
};
testing::HttpsServerPair* HttpClientTest::servers = nullptr;
TempDir* HttpClientTest::dir = nullptr;
Certificate HttpClientTest::trusted;
HttpsTestServer* HttpClientTest::server = nullptr;
HttpsTestServer* HttpClientTest::stranger = nullptr;

TEST_F(HttpClientTest, TrustsTheCaFilesItIsGiven) {
    {
        CurlHttpClient plain(HttpOptions{});
        const HttpResponse r = plain.get(server->url("image.bin"), 100, later());
        EXPECT_FALSE(r.error.empty());
        EXPECT_FALSE(r.reachable());
    }
    ASSERT_EQ(setenv("TORVIK_CA_FILE", trusted.pem.c_str(), 1), 0);
    CurlHttpClient client;
    unsetenv("TORVIK_CA_FILE");
    const HttpResponse r = client.get(server->url("image.bin"), 100, later());
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "0123456789abcdefghij");
    EXPECT_FALSE(r.truncated);

    // Files add up: a second one does not replace the first.
    CurlHttpClient both(HttpOptions{.extraCaFiles = {dir->file("untrusted.pem"), trusted.pem}});
    EXPECT_TRUE(both.get(server->url("image.bin"), 100, later()).reachable());
    EXPECT_TRUE(both.get(stranger->url("image.bin"), 100, later()).reachable());

    CurlHttpClient missingCa(HttpOptions{.extraCaFiles = {dir->file("none.pem")}});
    EXPECT_NE(missingCa.get(server->url("image.bin"), 100, later()).error.find("none.pem"),
              std::string::npos);
}

// A CA file is read only when it is a regular file of reasonable size, and said when in use.
TEST_F(HttpClientTest, ExtraCaFileIsBoundedAndNamed) {
    const std::string fifo = dir->file("ca.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    dir->write("huge.pem", std::string(kMaxCaFileBytes + 1, '-'));
    const std::pair<std::string, const char*> refused[] = {
        {"/dev/zero", "not a regular file"},
        {fifo, "not a regular file"},
        {dir->file("huge.pem"), "too large"},
    };
    for (const auto& [path, says] : refused) {
        CurlHttpClient client(HttpOptions{.extraCaFiles = {path}});
        const HttpResponse r = client.get(server->url("image.bin"), 100, later());
        EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(says), std::string::npos) << r.error;
    }

    const auto fromEnvironment = [] {
        for (const std::string& line : extraCaNotices())
            if (line.find("environment variable TORVIK_CA_FILE") != std::string::npos)
                return line;
        return std::string();
    };
    ::unsetenv("TORVIK_CA_FILE");
    EXPECT_EQ(fromEnvironment(), "");
    ASSERT_EQ(::setenv("TORVIK_CA_FILE", trusted.pem.c_str(), 1), 0);
    EXPECT_EQ(fromEnvironment(), "extra trusted certificate: " + trusted.pem +
                                     " (environment variable TORVIK_CA_FILE)");
    ::unsetenv("TORVIK_CA_FILE");
}

TEST(Urls, UserInfoIsNeverShown) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://user:secret@db.example/esc/firmware.csv", "https://db.example/esc/firmware.csv"},
        {"https://user@db.example:8443/x?a=b@c", "https://db.example:8443/x?a=b@c"},
        {"HTTP://u:p@host", "HTTP://host"},
        {"https://a@b:c@host/", "https://host/"},
        {"https://host/path@not-user-info", "https://host/path@not-user-info"},
        {"https://host?q=@x", "https://host?q=@x"},
        {"no scheme user:pw@host", "no scheme user:pw@host"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(urlWithoutUserInfo(in), out) << in;

    CurlHttpClient client(HttpOptions{});
    const HttpResponse r = client.get("http://racer:hunter2@127.0.0.1/x", 10, later());
    EXPECT_EQ(r.error.find("hunter2"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("http://127.0.0.1/x"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, UntrustedCertificateAndPlainHttpAreRefused) {
    CurlHttpClient client(trusting());
    const HttpResponse untrusted = client.get(stranger->url("image.bin"), 100, later());
    EXPECT_FALSE(untrusted.error.empty());
    EXPECT_FALSE(untrusted.reachable());
    EXPECT_TRUE(untrusted.body.empty());

    // The name must match too: the certificate is for 127.0.0.1 and localhost only.
    const std::string otherName =
        "https://127.0.0.2:" + std::to_string(server->port()) + "/image.bin";
    EXPECT_FALSE(client.get(otherName, 100, later()).error.empty());

    const HttpsTestServer::Stats before = server->stats(client);
    for (const std::string& url : std::vector<std::string>{
             "http://127.0.0.1:" + std::to_string(server->port()) + "/image.bin",
             "HTTP://127.0.0.1/x", "ftp://127.0.0.1/x", "https://", "127.0.0.1/image.bin"}) {
        SCOPED_TRACE(url);
        const HttpResponse r = client.get(url, 100, later());
        EXPECT_NE(r.error.find("https"), std::string::npos);
        EXPECT_EQ(r.status, 0);
    }
    EXPECT_EQ(server->stats(client).requests, before.requests);
}

TEST_F(HttpClientTest, OneConnectionServesEveryRequest) {
    CurlHttpClient client(trusting());
    const HttpsTestServer::Stats before = server->stats(client);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(client.get(server->url("image.bin"), 100, later()).reachable());
        const HttpResponse missing = client.get(server->url("missing.bin"), 100, later());
        EXPECT_EQ(missing.status, 404);
        EXPECT_EQ(missing.error, "");
        EXPECT_TRUE(missing.body.empty());
        EXPECT_TRUE(client.getPrefix(server->url("image.bin"), 9, later()).reachable());
    }
    const HttpsTestServer::Stats after = server->stats(client);
    EXPECT_EQ(after.requests - before.requests, 15);
    EXPECT_EQ(after.connections, before.connections);
}

TEST_F(HttpClientTest, PrefixReadsOnlyTheBytesAskedFor) {
    CurlHttpClient client(trusting());
    const HttpsTestServer::Stats before = server->stats(client);
    const HttpResponse ranged = client.getPrefix(server->url("image.bin"), 9, later());
    EXPECT_EQ(ranged.status, 206);
    EXPECT_EQ(ranged.body, "012345678");
    EXPECT_EQ(server->stats(client).bodyBytes - before.bodyBytes, 9);

    // A server that ignores the range is cut off after the bytes asked for.
    const HttpResponse whole = client.getPrefix(server->url("norange/image.bin"), 9, later());
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.error, "");
    EXPECT_EQ(whole.body, "012345678");
    EXPECT_TRUE(whole.truncated);
    EXPECT_TRUE(whole.reachable());

    const HttpResponse cut = client.get(server->url("image.bin"), 4, later());
    EXPECT_EQ(cut.body, "0123");
    EXPECT_TRUE(cut.truncated);
}

TEST_F(HttpClientTest, PrefixesOfManyAddressesAreAskedTogether) {
    CurlHttpClient client(trusting());
    const HttpsTestServer::Stats before = server->stats(client);
    const std::vector<std::string> urls = {server->url("image.bin"), server->url("missing.bin"),
                                           "http://127.0.0.1:1/image.bin",
                                           server->url("norange/image.bin")};
    const std::vector<HttpResponse> answers = client.getPrefixAll(urls, 9, later());
    ASSERT_EQ(answers.size(), urls.size());
    EXPECT_EQ(answers[0].status, 206);
    EXPECT_EQ(answers[0].body, "012345678");
    EXPECT_EQ(answers[1].status, 404);
    EXPECT_FALSE(answers[1].reachable());
    EXPECT_NE(answers[2].error.find("refused"), std::string::npos);  // plain http
    EXPECT_TRUE(answers[3].reachable());
    EXPECT_EQ(answers[3].body, "012345678");
    // Three requests in flight at once need three connections; one after another would have
    // shared the kept one.
    const HttpsTestServer::Stats after = server->stats(client);
    EXPECT_EQ(after.requests - before.requests, 3);
    EXPECT_EQ(after.connections - before.connections, 3);

    // Silent servers: every request ends at the one deadline.
    SilentListener silent;
    const std::string quiet = "https://127.0.0.1:" + std::to_string(silent.port()) + "/x";
    const std::vector<HttpResponse> late =
        client.getPrefixAll({quiet, quiet, server->url("image.bin")}, 9,
                            HttpClock::now() + std::chrono::milliseconds(300));
    ASSERT_EQ(late.size(), 3u);
    EXPECT_TRUE(late[0].timedOut);
    EXPECT_TRUE(late[1].timedOut);
    EXPECT_TRUE(late[2].reachable());
    EXPECT_TRUE(client.getPrefixAll({}, 9, later()).empty());
}

TEST_F(HttpClientTest, BoundedWhenNothingAnswers) {
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    CurlHttpClient client(trusting());
    const std::string url = "https://127.0.0.1:" + std::to_string(silent.port()) + "/db.csv";
    const HttpResponse r = client.get(url, 100, HttpClock::now() + std::chrono::milliseconds(300));
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.error.empty());

    const HttpResponse late = client.get(server->url("image.bin"), 100, HttpClock::now());
    EXPECT_TRUE(late.timedOut);

    // A host that drops the connection request: the connect time-out ends it long before the
    // deadline.
    SilentListener dropping(true);
    HttpOptions shortConnect = trusting();
    shortConnect.connectTimeout = std::chrono::milliseconds(200);
    CurlHttpClient impatient(shortConnect);
    const auto start = HttpClock::now();
    const HttpResponse dropped =
        impatient.get("https://127.0.0.1:" + std::to_string(dropping.port()) + "/db.csv", 100,
                      start + std::chrono::seconds(60));
    EXPECT_TRUE(dropped.timedOut);
    EXPECT_LT(HttpClock::now() - start, std::chrono::seconds(30));

    // A closed port fails at once rather than waiting.
    const HttpResponse refused = client.get("https://127.0.0.1:1/db.csv", 100,
                                            HttpClock::now() + std::chrono::milliseconds(300));
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(refused.timedOut);
}

}  // namespace
}  // namespace torvik
