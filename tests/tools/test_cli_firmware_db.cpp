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
    dir.write("www/x.fwu", std::string("\x04\x04\x09\x00X\xA8P\x0B\x01", 9) + "payload");
    testing::HttpsTestServer server(dir.file("www"), trusted);
    testing::HttpsTestServer stranger(dir.file("www"), untrusted);
    ASSERT_NE(server.port(), 0);
    ASSERT_NE(stranger.port(), 0);
    dir.write("www/db.csv",
              "Model,Version,Detail:,Notes:,URL\r\n"
              "Zentra Mini \x80,B3.2,Fix,a\\nb," +
                  server.url("x.fwu") +
                  "\r\n"
                  "Gone,A1.0,Old,n," +
                  server.url("gone.fwu") + "\r\n");
    ASSERT_EQ(setenv("TORVIK_CA_FILE", trusted.pem.c_str(), 1), 0);

    std::ostringstream out, err;
    EXPECT_EQ(cli::firmwareDbCommand(server.url("db.csv"), out, err), 0);
    EXPECT_EQ(out.str(), "1\t0x58\tZentra Mini \u20AC\tB3.2\t" + server.url("x.fwu") + "\n" +
                             "2\t0x00\tGone\tA1.0\t" + server.url("gone.fwu") +
                             "\t(not probed: status 404)\n");
    EXPECT_EQ(err.str(), "");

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

}  // namespace
}  // namespace torvik
