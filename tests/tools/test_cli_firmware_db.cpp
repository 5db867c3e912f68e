/*
 * Tests the CLI command that fetches a firmware database CSV over HTTPS, probes the URL in each
 * row, and prints one tab-separated line per row. Each test serves a temporary folder through
 * HttpsTestServer instances, each with a freshly made certificate, and points TORVIK_CA_FILE at
 * the trusted certificate. It then calls cli::firmwareDbCommand with string streams, so the exit
 * code, standard output and error text can be compared exactly. A row whose URL cannot be fetched
 * is still printed, with the reason appended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "../support/https_test_server.h"
#include "tools/cli_firmware_db.h"

namespace torvik {
namespace {

TEST(CliFirmwareDb, PrintsTheProbedRowsOrFails) {
    testing::TempDir dir;
    const testing::Certificate trusted = testing::makeCertificate(dir, "trusted");
    const testing::Certificate untrusted = testing::makeCertificate(dir, "untrusted");
    // The probe reads the second column of its row from this served file, so the row whose file is
    // missing shows 0x00 instead.
    dir.write("www/x.fwu", std::string("\x04\x04\x09\x00X\xA8P\x0B\x01", 9) + "payload");
    testing::HttpsTestServer server(dir.file("www"), trusted);
    testing::HttpsTestServer stranger(dir.file("www"), untrusted);
    ASSERT_NE(server.port(), 0);
    ASSERT_NE(stranger.port(), 0);
    // Written after the servers start because the URLs carry their ports. The Detail and Notes
    // columns do not appear in the expected rows, and byte 0x80 is expected back as U+20AC.
    dir.write("www/db.csv",
              "Model,Version,Detail:,Notes:,URL\r\n"
              "Zentra Mini \x80,B3.2,Fix,a\\nb," +
                  server.url("x.fwu") +
                  "\r\n"
                  "Gone,A1.0,Old,n," +
                  server.url("gone.fwu") + "\r\n");
    // The CLI trusts only the certificate named here, which is why the same files served under the
    // untrusted certificate fail below.
    ASSERT_EQ(setenv("TORVIK_CA_FILE", trusted.pem.c_str(), 1), 0);

    std::ostringstream out, err;
    EXPECT_EQ(cli::firmwareDbCommand(server.url("db.csv"), out, err), 0);
    EXPECT_EQ(out.str(), "1\t0x58\tZentra Mini \u20AC\tB3.2\t" + server.url("x.fwu") + "\n" +
                             "2\t0x00\tGone\tA1.0\t" + server.url("gone.fwu") +
                             "\t(not probed: status 404)\n");
    EXPECT_EQ(err.str(), "");

    // Each must give exit 1, an empty standard output and some error text: an untrusted
    // certificate, a CSV that is not there, and plain HTTP to the same port.
    const std::string failures[] = {
        stranger.url("db.csv"),
        server.url("missing.csv"),
        "http://127.0.0.1:" + std::to_string(server.port()) + "/db.csv",
    };
    for (const std::string& url : failures) {
        SCOPED_TRACE(url);
        std::ostringstream o, e;
        EXPECT_EQ(cli::firmwareDbCommand(url, o, e), 1);
        EXPECT_EQ(o.str(), "");
        EXPECT_NE(e.str(), "");
    }
    unsetenv("TORVIK_CA_FILE");
}

// What the server sends reaches the terminal without control characters, and no address is
// printed with its user name and password.
TEST(CliFirmwareDb, PrintsServerTextsSafely) {
    testing::TempDir dir;
    const testing::Certificate trusted = testing::makeCertificate(dir, "trusted");
    dir.write("www/x.fwu", std::string("\x04\x04\x09\x00X\xA8P\x0B\x01", 9));
    testing::HttpsTestServer server(dir.file("www"), trusted);
    ASSERT_NE(server.port(), 0);
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    // The printed row must drop the user name and password from this URL and keep only the
    // authority and the path.
    const std::string secretUrl = "https://racer:hunter2@" + authority + "/x.fwu";
    dir.write("www/db.csv",
              "Model,Version,Detail:,Notes:,URL\r\n"
              "\x1B]0;title\x07Zentra\x81"
              "2J,\b\x1B[2KB3.2,Fix,n," +
                  secretUrl + "\r\n");
    ASSERT_EQ(setenv("TORVIK_CA_FILE", trusted.pem.c_str(), 1), 0);
    std::ostringstream out, err;
    EXPECT_EQ(cli::firmwareDbCommand("https://racer:hunter2@" + authority + "/db.csv", out, err),
              0);
    unsetenv("TORVIK_CA_FILE");
    // 0x81, undefined in the database's code page, decodes to the C1 control U+0081.
    EXPECT_EQ(out.str(), "1\t0x58\t\\x1B]0;title\\x07Zentra\\u00812J\t\\x08\\x1B[2KB3.2\thttps://" +
                             authority + "/x.fwu\n");
    EXPECT_EQ(err.str(), "");

    // Plain HTTP is refused, and the error names the URL with its credentials removed.
    const std::string refused = "http://racer:hunter2@" + authority + "/db.csv";
    std::ostringstream o, e;
    EXPECT_EQ(cli::firmwareDbCommand(refused, o, e), 1);
    EXPECT_EQ(e.str().find("hunter2"), std::string::npos) << e.str();
    EXPECT_NE(e.str().find("http://" + authority + "/db.csv"), std::string::npos) << e.str();
}

}  // namespace
}  // namespace torvik
