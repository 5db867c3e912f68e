#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../support/firmware_images.h"
#include "../support/https_test_server.h"
#include "firmware/model/firmware_update.h"
#include "link/torvik_link_core.h"
#include "platform/http/http_client.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"

namespace torvik {
namespace {

using testing::makeContainer;

std::string bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

FirmwareDb dbWithModels(std::initializer_list<uint8_t> codes) {
    FirmwareDb db;
    db.rows.push_back({});  // header row
    for (const uint8_t code : codes) {
        FirmwareDbEntry row;
        row.modelCode = code;
        db.rows.push_back(row);
    }
    return db;
}

HttpResponse reachable(bool yes) {
    HttpResponse r;
    r.status = yes ? 206 : 404;
    return r;
}

TEST(FirmwareRows, FitTheDeviceModelAndListAtMostSixteenReachable) {
    const FirmwareDb db = dbWithModels({'Z', 'X', 0, 'Z', '['});
    struct Case {
        uint8_t device;
        std::vector<size_t> rows;
    };
    // Code 0 marks a row whose image was not reachable at start-up: it fits no device but one
    // in recovery mode, which is offered every row.
    for (const Case& c : {Case{'Z', {1, 4}}, Case{'[', {5}}, Case{'j', {}},
                          Case{kRecoveryModelCode, {1, 2, 3, 4, 5}}, Case{0, {}}})
        EXPECT_EQ(fittingFirmwareRows(db, c.device), c.rows) << int{c.device};
    // Only the header row: nothing fits, even in recovery.
    EXPECT_TRUE(fittingFirmwareRows(dbWithModels({}), kRecoveryModelCode).empty());

    // An unreachable row is left out; past sixteen reachable rows the rest are not listed.
    std::vector<size_t> rows;
    std::vector<HttpResponse> probes;
    for (size_t r = 1; r <= 20; ++r) {
        rows.push_back(r);
        probes.push_back(reachable(r != 2));
    }
    std::vector<size_t> expected = {1};
    for (size_t r = 3; r <= 17; ++r)
        expected.push_back(r);
    EXPECT_EQ(listedFirmwareRows(rows, probes), expected);
}

struct FirmwareFiles : ::testing::Test {
    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter{device, clock};
    TorvikLinkCore link{adapter, clock};
    testing::TempDir dir;
    DataBlock block;

    // A block that already holds an image.
    void preload() {
        ASSERT_GT(link.loadImage(makeContainer(1028, 9, 2 * 1028, -1, 'Q', 12), block), 0u);
        block.code = 0x42;
    }
    std::string write(const std::string& name, const std::string& content) {
        dir.write(name, content);
        return dir.file(name);
    }
};

TEST_F(FirmwareFiles, LocalFileRules) {
    const std::string good =
        write("good.fwu", bytes(makeContainer(1028, 9, 3 * 1028, -1, 'X', 31)));
    const std::string empty = write("empty.fwu", "");
    const std::string junk = write("junk.fwu", "not a firmware container at all");
    const std::string huge = dir.file("huge.fwu");
    {
        // Sparse: no disk space is used.
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxUpgradeFileSize + 1)), 0);
        ::close(fd);
    }
    // A FIFO without a writer: a blocking open would hang the window.
    const std::string fifo = dir.file("fifo.fwu");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        UpgradeFileResult result;
        bool keepsOld;  // the earlier image stays; otherwise the block is empty or new
    };
    const Case cases[] = {
        {"", UpgradeFileResult::NotOpened, true},  // cancelled dialog
        {dir.file("missing.fwu"), UpgradeFileResult::NotOpened, true},
        {dir.path(), UpgradeFileResult::NotOpened, true},  // a folder
        {fifo, UpgradeFileResult::NotOpened, true},
        {"/dev/zero", UpgradeFileResult::NotOpened, true},
        {empty, UpgradeFileResult::NotRead, true},
        {huge, UpgradeFileResult::NotRead, true},
        {junk, UpgradeFileResult::Rejected, false},
        {good, UpgradeFileResult::Loaded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        preload();
        const DataBlock before = block;
        EXPECT_EQ(loadUpgradeFile(link, c.path, block), c.result);
        if (c.keepsOld) {
            EXPECT_EQ(block.data, before.data);
            EXPECT_EQ(block.code, 0x42);
        }
    }
    // The good file was the last one loaded.
    EXPECT_EQ(imageModelCode(block), 'X');
    EXPECT_EQ(block.code, CmdWriteFirmware);
    EXPECT_EQ(block.count, 3);
    EXPECT_EQ(block.data.size(), 3u * 1028);

    preload();
    EXPECT_EQ(loadUpgradeFile(link, junk, block), UpgradeFileResult::Rejected);
    EXPECT_TRUE(block.data.empty());
}

TEST_F(FirmwareFiles, DownloadedImageIsTakenOnlyWholeAndForTheDevice) {
    const std::string zImage = bytes(makeContainer(1028, 9, 2 * 1028, -1, 'Z', 30));
    const auto response = [](long status, std::string body, bool truncated = false,
                             std::string error = {}) {
        HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        r.truncated = truncated;
        r.error = std::move(error);
        return r;
    };
    struct Case {
        const char* what;
        HttpResponse response;
        uint8_t device;
        bool ok;
        const char* logPart;
    };
    const Case cases[] = {
        {"matching", response(200, zImage), 'Z', true, ""},
        {"recovery takes any", response(200, zImage), kRecoveryModelCode, true, ""},
        {"other model", response(200, zImage), 'X', false, "another ESC model"},
        {"too long", response(200, zImage, true), 'Z', false, "larger than 262144 bytes"},
        {"ends early", response(200, zImage.substr(0, 1500)), 'Z', false, "not a firmware"},
        {"not found", response(404, {}), 'Z', false, "status 404"},
        {"no network", response(0, {}, false, "Could not resolve host"), 'Z', false,
         "not reached (Could not resolve host)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        preload();
        const DownloadCheck check = takeDownloadedImage(link, c.response, c.device, block);
        EXPECT_EQ(check.ok, c.ok);
        const std::string log(check.logLine.begin(), check.logLine.end());
        EXPECT_NE(log.find(c.logPart), std::string::npos) << log;
        if (c.ok) {
            EXPECT_EQ(block.data, std::vector<uint8_t>(zImage.begin() + 9, zImage.end()));
            EXPECT_EQ(block.count, 2);
        } else {
            EXPECT_TRUE(block.data.empty());
            EXPECT_NE(log.find("nothing was written"), std::string::npos) << log;
        }
    }
}

}  // namespace
}  // namespace torvik
