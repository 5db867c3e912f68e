/*
 * Tests the firmware database. splitFirmwareDbText breaks text into lines of at least five
 * non-empty comma fields, restoreLineBreaks turns "\n" marks back into CR LF, and
 * makeFirmwareDbEntry decodes Windows-1252 into UTF-16. FetchFirmwareDatabase downloads the text
 * and probes each row's image URL, except row 0's, to learn its model code. FakeHttp answers from
 * a map, while the FirmwareDbServer suite uses one pair of HTTPS test servers, started once for
 * all its tests: one has a certificate the client trusts, the other does not.
 */
#include <gtest/gtest.h>

#include <map>

#include "../support/https_test_server.h"
#include "firmware/model/firmware_db.h"
#include "platform/http/http_client.h"

namespace torvik {
namespace {

using testing::Certificate;
using testing::HttpsTestServer;
using testing::SilentListener;
using testing::TempDir;

// Collects the first field of each line, which is enough to tell which lines were kept.
std::vector<std::string> names(const std::vector<FirmwareDbLine>& lines) {
    std::vector<std::string> out;
    for (const FirmwareDbLine& l : lines)
        out.emplace_back(l.fields[0]);
    return out;
}

TEST(FirmwareDbText, LinesAndFields) {
    struct Case {
        const char* what;
        std::string text;
        bool cut;
        std::vector<std::string> names;
    };
    // Builds 301 lines, the header plus r0 to r299. Only the first 255 are kept: the header and r0
    // to r253.
    std::string many = "H,v,d,n,u\r\n";
    for (int i = 0; i < 300; ++i)
        many += "r" + std::to_string(i) + ",v,d,n,u\r\n";
    std::vector<std::string> first255 = {"H"};
    for (int i = 0; i < 254; ++i)
        first255.push_back("r" + std::to_string(i));

    // A line with fewer than five fields, or with an empty one among them, is dropped. A header
    // that does not fit leaves nothing at all. A lone CR or LF ends a line too, and blank lines
    // are skipped. With cut set, a last line without a line end is dropped, and a zero byte ends
    // the text.
    const Case cases[] = {
        {"CR LF lines", "H,v,d,n,u\r\nA,v,d,n,u\r\nB,v,d,n,u\r\n", false, {"H", "A", "B"}},
        {"header only", "H,v,d,n,u\r\n", false, {"H"}},
        {"no final line end", "H,v,d,n,u\r\nA,v,d,n,u", false, {"H", "A"}},
        {"lone LF, blank lines",
         "\r\nH,v,d,n,u\nA,v,d,n,u\n\n\r\n\rB,v,d,n,u\r\r\n",
         false,
         {"H", "A", "B"}},
        {"four fields", "H,v,d,n,u\r\nA,v,d,n\r\nB,v,d,n,u\r\n", false, {"H", "B"}},
        {"empty field", "H,v,d,n,u\r\nA,,d,n,u\r\nB,v,d,n,\r\nC,v,d,n,u\r\n", false, {"H", "C"}},
        {"header that does not fit", "H,v,d,n\r\nA,v,d,n,u\r\n", false, {}},
        {"cut text drops its last line",
         "H,v,d,n,u\r\nA,v,d,n,u\r\nB,v,d,n,https://ex",
         true,
         {"H", "A"}},
        {"cut text without a line end", "H,v,d,n,https://ex", true, {}},
        {"text ends at a zero byte",
         std::string("H,v,d,n,u\r\nA,v,d,n,u\r\n\0B,v,d,n,u\r\n", 33),
         false,
         {"H", "A"}},
        {"255 lines at most", many, false, first255},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(names(splitFirmwareDbText(c.text, c.cut)), c.names);
    }

    // Fields beyond five stay in line but not in fields, and the "\n" mark stays literal until
    // restoreLineBreaks.
    const auto lines =
        splitFirmwareDbText("H,v,d,n,u\r\nZentra,V2.1,Fix,a\\nb,https://x/y.fwu,x,y", false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].line, "Zentra,V2.1,Fix,a\\nb,https://x/y.fwu,x,y");
    const std::array<std::string_view, 5> fields = {"Zentra", "V2.1", "Fix", "a\\nb",
                                                    "https://x/y.fwu"};
    EXPECT_EQ(lines[1].fields, fields);
}

TEST(FirmwareDbText, NotesGetTheirLineBreaksBack) {
    // Each "\n" mark becomes CR LF, and the spaces after it are dropped. A backslash not followed
    // by n stays as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"a\\n b", "a\r\nb"},
        {"a\\n\\n   b\\nc", "a\r\n\r\nb\r\nc"},
        {"ends in a mark\\n  ", "ends in a mark\r\n"},
        {"\\n", "\r\n"},
        {"no mark, a \\ and an n", "no mark, a \\ and an n"},
        {"trailing \\", "trailing \\"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(restoreLineBreaks(in), out) << in;
}

TEST(FirmwareDbText, EntriesAreDecodedFromWindows1252) {
    const auto lines =
        splitFirmwareDbText("H,v,d,n,u\r\nZentra \x80,V\xB2,50\xB0,caf\xE9\\n x,u", false);
    ASSERT_EQ(lines.size(), 2u);
    const FirmwareDbEntry e = makeFirmwareDbEntry(lines[1]);
    // The model code stays 0 because making an entry probes nothing.
    EXPECT_EQ(e.modelCode, 0);
    EXPECT_EQ(e.name, u"Zentra \u20AC");
    EXPECT_EQ(e.version, u"V\u00B2");
    EXPECT_EQ(e.detail, u"50\u00B0");
    EXPECT_EQ(e.notes, u"caf\u00E9\r\nx");
    EXPECT_EQ(e.imageUrl, u"u");
}

// Answers from a table; records what was asked.
class FakeHttp final : public HttpClient {
  public:
    std::map<std::string, HttpResponse> answers;
    std::vector<std::string> asked;

    // Unknown URLs answer 404, and a body longer than maxBytes is cut and marked truncated.
    // getPrefix goes through get, so probes are recorded in asked too.
    HttpResponse get(const std::string& url, size_t maxBytes, HttpDeadline) override {
        asked.push_back(url);
        HttpResponse r;
        r.status = 404;
        if (answers.count(url))
            r = answers[url];
        if (r.body.size() > maxBytes) {
            r.body.resize(maxBytes);
            r.truncated = true;
        }
        return r;
    }
    HttpResponse getPrefix(const std::string& url, size_t nBytes, HttpDeadline d) override {
        return get(url, nBytes, d);
    }
};

TEST(FirmwareDbFetch, TextLongerThanReadLosesOnlyItsLastLine) {
    FakeHttp http;
    std::string text = "H,v,d,n,u\r\n";
    // The rows grow until the text passes kFirmwareDbMaxText, so the fetch limit cuts it; the next
    // assertion makes sure the cut falls inside a line.
    while (text.size() < kFirmwareDbMaxText)
        text += "Row,v," + std::string(90, 'd') + ",n,https://img/" + std::to_string(text.size()) +
                "\r\n";
    http.answers["https://db"].status = 200;
    http.answers["https://db"].body = text;
    const std::string read = text.substr(0, kFirmwareDbMaxText);
    ASSERT_NE(read.substr(read.size() - 2), "\r\n");  // the cut falls inside a line
    size_t wholeLines = 0;
    // Counts the CR LF pairs in the part that is read. Every whole line ends in one, so this count
    // includes the header.
    for (size_t p = 0; (p = read.find("\r\n", p)) != std::string::npos; p += 2)
        ++wholeLines;
    const size_t lastEnd = read.rfind("\r\n");
    const size_t lastUrl = read.rfind("https://", lastEnd);
    const std::string lastWholeUrl = read.substr(lastUrl, lastEnd - lastUrl);

    FirmwareDb db;
    EXPECT_TRUE(FetchFirmwareDatabase(db, http, "https://db").ok());
    // The cut line is dropped, and the count of whole lines, header included, is exactly the row
    // count.
    ASSERT_EQ(db.count(), wholeLines);
    EXPECT_EQ(db.rows.back().imageUrl, std::u16string(lastWholeUrl.begin(), lastWholeUrl.end()));
    // Row 0 is never probed; every other row once.
    EXPECT_EQ(http.asked.size(), db.count());
}

// One server with a certificate the client trusts, one with a certificate it does not.
class FirmwareDbServer : public ::testing::Test {
  protected:
    // Both images are nine header bytes followed by one 1028-byte block. j.fwu differs from x.fwu
    // only at byte 4, and the probes below report 'X' and 'j' for them. short.fwu is three bytes,
    // shorter than a header.
    static void SetUpTestSuite() {
        servers = new testing::HttpsServerPair([](const TempDir& folder) {
            std::string image(9 + 1028, '\x55');
            image.replace(0, 9, std::string("\x04\x04\x09\x00X\xA8P\x0B\x01", 9));
            folder.write("www/x.fwu", image);
            image[4] = 'j';
            folder.write("www/j.fwu", image);
            folder.write("www/short.fwu", "\x04\x04\x09");
        });
        dir = &servers->dir;
        trusted = servers->trusted;
        server = servers->server.get();
        stranger = servers->stranger.get();
    }
    static void TearDownTestSuite() { delete servers; }
    // Fails each test at once if the server pair could not be started.
    void SetUp() override { ASSERT_EQ(servers->problem(), ""); }

    static testing::HttpsServerPair* servers;
    static TempDir* dir;
    static Certificate trusted;
    static HttpsTestServer* server;
    static HttpsTestServer* stranger;
};
testing::HttpsServerPair* FirmwareDbServer::servers = nullptr;
TempDir* FirmwareDbServer::dir = nullptr;
Certificate FirmwareDbServer::trusted;
HttpsTestServer* FirmwareDbServer::server = nullptr;
HttpsTestServer* FirmwareDbServer::stranger = nullptr;

// Of these lines, the blank one and "Broken" are dropped, and the last row has no line end, so
// four rows remain, the header included.
TEST_F(FirmwareDbServer, RowsAreProbedForTheirModelTogether) {
    // Line ends of every kind, a blank line, a line of four fields, no final line end.
    const std::string text =
        "Model,Version,Detail:,Notes:,URL\r\n"
        "Zentra Mini,B3.2,Brake fix,a\\n b," +
        server->url("x.fwu") +
        "\n"
        "\r\n"
        "Gone,A1.0,Old,none," +
        server->url("gone.fwu") +
        "\r\n"
        "Broken,A1.0,four fields\r\n"
        "Zentra XL,C3.5,New,x\\ny," +
        server->url("j.fwu");
    dir->write("www/db.csv", text);
    CurlHttpClient http(HttpOptions{.extraCaFiles = {trusted.pem}});
    const HttpsTestServer::Stats before = server->stats(http);

    FirmwareDb db;
    const FirmwareDbFetchResult result = FetchFirmwareDatabase(db, http, server->url("db.csv"));
    EXPECT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(db.count(), 4);
    // Row 0 is the header line, kept as a row but never probed, so its model code is 0.
    EXPECT_EQ(db.rows[0].detail, u"Detail:");
    EXPECT_EQ(db.rows[0].modelCode, 0);
    EXPECT_EQ(db.rows[1].modelCode, 'X');
    EXPECT_EQ(db.rows[1].notes, u"a\r\nb");
    EXPECT_EQ(db.rows[2].name, u"Gone");
    EXPECT_EQ(db.rows[2].modelCode, 0);
    EXPECT_EQ(db.probeResults[2], "status 404");
    EXPECT_EQ(db.rows[3].modelCode, 'j');
    EXPECT_EQ(db.rows[3].version, u"C3.5");

    EXPECT_EQ(db.findModel('X'), &db.rows[1]);
    EXPECT_EQ(db.findModel('j'), &db.rows[3]);
    // Rows 0 and 2 both have code 0, yet findModel(0) finds neither.
    EXPECT_EQ(db.findModel(0), nullptr);  // the unreachable row names no model
    EXPECT_EQ(db.findModel('Z'), nullptr);

    // The text, then three probes of nine bytes each at the same time, each on a connection of
    // its own; the text's connection stays the client's.
    const HttpsTestServer::Stats after = server->stats(http);
    // The four requests are the text plus three probes. The body bytes are the text plus nine for
    // each of the two images found, since the 404 adds none. Only the probes add connections.
    EXPECT_EQ(after.requests - before.requests, 4);
    EXPECT_EQ(after.bodyBytes - before.bodyBytes, static_cast<long>(text.size()) + 2 * 9);
    EXPECT_EQ(after.connections - before.connections, 3);

    // Fetched again, the probes take the connections kept from the first time.
    ASSERT_TRUE(FetchFirmwareDatabase(db, http, server->url("db.csv")).ok());
    EXPECT_EQ(db.rows[3].modelCode, 'j');
    EXPECT_EQ(server->stats(http).connections, after.connections);

    // Freeing empties the table.
    FreeFirmwareDatabase(db);
    EXPECT_EQ(db.count(), 0);
}

TEST_F(FirmwareDbServer, HeaderOnlyAndUnprobeableRows) {
    CurlHttpClient http(HttpOptions{.extraCaFiles = {trusted.pem}});
    dir->write("www/header.csv", "Model,Version,Detail:,Notes:,URL\r\n");
    const HttpsTestServer::Stats before = server->stats(http);
    FirmwareDb db;
    EXPECT_TRUE(FetchFirmwareDatabase(db, http, server->url("header.csv")).ok());
    // A header-only text gives one row and only the one request, because row 0 is not probed.
    EXPECT_EQ(db.count(), 1);
    EXPECT_EQ(server->stats(http).requests - before.requests, 1);

    const std::string plain = "http://127.0.0.1:" + std::to_string(server->port()) + "/x.fwu";
    // The three rows fail in three ways: an image shorter than a header, a plain http URL and a
    // server whose certificate is not trusted. Each keeps model code 0 with a probe result other
    // than "ok".
    dir->write("www/odd.csv",
               "M,V,D,N,U\r\n"
               "Short,v,d,n," +
                   server->url("short.fwu") +
                   "\r\n"
                   "Plain,v,d,n," +
                   plain +
                   "\r\n"
                   "Stranger,v,d,n," +
                   stranger->url("x.fwu") + "\r\n");
    EXPECT_TRUE(FetchFirmwareDatabase(db, http, server->url("odd.csv")).ok());
    ASSERT_EQ(db.count(), 4);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(db.rows[i].modelCode, 0);
        EXPECT_NE(db.probeResults[i], "ok");
    }
    // The plain http row's result mentions https, so the probe refuses URLs that do not use https.
    EXPECT_NE(db.probeResults[2].find("https"), std::string::npos);
}

TEST_F(FirmwareDbServer, DatabaseNotReachedLeavesTheTableEmpty) {
    CurlHttpClient http(HttpOptions{.extraCaFiles = {trusted.pem}});
    dir->write("www/small.csv", "M,V,D,N,U\r\nA,v,d,n," + server->url("x.fwu") + "\r\n");
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    const std::string silentUrl = "https://127.0.0.1:" + std::to_string(silent.port()) + "/db.csv";
    // The failures are a missing file, an untrusted certificate, plain http, a connection to port
    // 1 and a server that accepts but never answers, bounded here by 300 ms.
    const std::string urls[] = {
        server->url("missing.csv"),
        stranger->url("small.csv"),
        "http://127.0.0.1:" + std::to_string(server->port()) + "/small.csv",
        "https://127.0.0.1:1/db.csv",
        silentUrl,
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        FirmwareDb db;
        // The table is filled first, so each failing fetch is shown to empty a table that held
        // rows, not only to leave an empty one empty.
        ASSERT_TRUE(FetchFirmwareDatabase(db, http, server->url("small.csv")).ok());
        ASSERT_EQ(db.count(), 2);
        const FirmwareDbFetchResult r =
            FetchFirmwareDatabase(db, http, url, std::chrono::milliseconds(300));
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(db.count(), 0);
        EXPECT_TRUE(db.rows.empty());
    }
}

// Probes run together within the fetch's one bound: a probe that stalls keeps its row at model
// code 0 and holds up no other row.
TEST_F(FirmwareDbServer, ProbesEndAtTheFetchLimit) {
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    const std::string silentImage = "https://127.0.0.1:" + std::to_string(silent.port()) + "/x.fwu";
    dir->write("www/stall.csv",
               "M,V,D,N,U\r\n"
               "Stalls,v,d,n," +
                   silentImage +
                   "\r\n"
                   "Later,v,d,n," +
                   server->url("x.fwu") + "\r\n");
    CurlHttpClient http(HttpOptions{.extraCaFiles = {trusted.pem}});
    FirmwareDb db;
    EXPECT_TRUE(
        FetchFirmwareDatabase(db, http, server->url("stall.csv"), std::chrono::milliseconds(2000))
            .ok());
    // The stalled probe ends with "timed out" inside the 2000 ms bound, while the row after it is
    // still probed and gets 'X'.
    ASSERT_EQ(db.count(), 3);
    EXPECT_EQ(db.rows[1].modelCode, 0);
    EXPECT_NE(db.probeResults[1].find("timed out"), std::string::npos) << db.probeResults[1];
    EXPECT_EQ(db.rows[2].modelCode, 'X');
    EXPECT_EQ(db.probeResults[2], "ok");
}

// Many rows at once use at most the client's connection limit, and every row is probed.
TEST_F(FirmwareDbServer, ManyRowsShareAFewConnections) {
    // Thirty rows all point at the same image.
    std::string text = "M,V,D,N,U\r\n";
    for (int i = 0; i < 30; ++i)
        text += "Row " + std::to_string(i) + ",v,d,n," + server->url("x.fwu") + "\r\n";
    dir->write("www/many.csv", text);
    CurlHttpClient http(HttpOptions{.extraCaFiles = {trusted.pem}});
    const HttpsTestServer::Stats before = server->stats(http);
    FirmwareDb db;
    ASSERT_TRUE(FetchFirmwareDatabase(db, http, server->url("many.csv")).ok());
    ASSERT_EQ(db.count(), 31);
    for (size_t i = 1; i < db.rows.size(); ++i)
        EXPECT_EQ(db.rows[i].modelCode, 'X') << i << ": " << db.probeResults[i];
    const HttpsTestServer::Stats after = server->stats(http);
    // The 31 requests are the text plus one probe for each of the 30 rows. The new connections
    // stay within kMaxParallelConnections.
    EXPECT_EQ(after.requests - before.requests, 31);
    EXPECT_LE(after.connections - before.connections, CurlHttpClient::kMaxParallelConnections);
}

}  // namespace
}  // namespace torvik
