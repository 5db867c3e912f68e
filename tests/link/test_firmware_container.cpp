/*
 * Checks how the link core loads a firmware container into a DataBlock, from a byte vector, from a
 * path and from an open FILE. makeContainer builds containers from a block size, a header length
 * and an image length. The checks cover the image size returned, the block count and length, the
 * info words and the data. Each rejected container must return 0 and leave the target block
 * exactly as it was. Loading from a path also refuses anything that is not a regular file, and it
 * explains the refusal in an optional error string.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "link/torvik_link_core.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"
#include "tests/support/firmware_images.h"

namespace torvik {
namespace {

using testing::makeContainer;

// The fixture wires a simulated device through a fake HID adapter to the link on a manual clock.
// Only the loaders are used, so no worker is started.
struct Container : ::testing::Test {
    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter{device, clock};
    TorvikLinkCore link{adapter, clock};
};

TEST_F(Container, EmbeddedFormWithCount) {
    // Block size 1028, a 9-byte header and 96 * 1028 = 98688 image bytes give 9 + 98688 = 98697
    // bytes in all.
    const auto c = makeContainer(1028, 9, 96 * 1028);
    ASSERT_EQ(c.size(), 98697u);
    DataBlock block;
    // The return value counts only the image bytes, not the header.
    EXPECT_EQ(link.loadImage(c, block), 98688u);
    // The count is 98688 / 1028 = 96 blocks.
    EXPECT_EQ(block.count, 96);
    EXPECT_EQ(block.length, 1028);
    // The info words come from the container header; here they are 'Z' with marker 0xA8, then 'V'
    // with number 21.
    EXPECT_EQ(block.info[0], 'Z' | 0xA800);
    EXPECT_EQ(block.info[1], 'V' | (21 << 8));
    // The block's data is the container after its 9-byte header.
    EXPECT_TRUE(std::equal(block.data.begin(), block.data.end(), c.begin() + 9));
}

TEST_F(Container, HeadersWithoutCountTakeTheCountFromTheImage) {
    struct Case {
        uint16_t header;
        uint16_t info0;
    };
    // A 4-byte header carries no info words, so info[0] stays 0, while an 8-byte header carries
    // them. In both, the count is 300 / 100 = 3.
    for (const Case& c : {Case{4, 0}, Case{8, 'Z' | 0xA800}}) {
        SCOPED_TRACE(c.header);
        const auto bytes = makeContainer(100, c.header, 300);
        DataBlock block;
        EXPECT_EQ(link.loadImage(bytes, block), 300u);
        EXPECT_EQ(block.count, 3);
        EXPECT_EQ(block.info[0], c.info0);
    }
}

TEST_F(Container, Rejections) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Bytes 0 and 1 hold the little-endian block size of an otherwise valid container with 4-byte
    // blocks.
    auto withBlockSize = [](uint16_t size) {
        auto c = makeContainer(4, 9, 8);
        c[0] = static_cast<uint8_t>(size & 0xFF);
        c[1] = static_cast<uint8_t>(size >> 8);
        return c;
    };
    // Bytes 2 and 3 hold the little-endian header length.
    auto withHeader = [](uint16_t header) {
        auto c = makeContainer(4, 9, 8);
        c[2] = static_cast<uint8_t>(header & 0xFF);
        c[3] = static_cast<uint8_t>(header >> 8);
        return c;
    };
    // Each case breaks one rule: a block size of 0 or one larger than the file, a header under 4
    // bytes or past the end, an image that is not a whole number of blocks, or a declared count of
    // 4 blocks of 100 bytes when only 300 image bytes follow.
    const std::vector<Case> cases = {
        {"block size 0", withBlockSize(0)},
        {"block size beyond the container", withBlockSize(5000)},
        {"header below 4", withHeader(3)},
        {"header beyond the container", withHeader(500)},
        {"header 8, not whole blocks", makeContainer(100, 8, 250)},
        {"header 4, not whole blocks", makeContainer(2, 4, 3)},
        {"count needs more than the container has", makeContainer(100, 9, 300, 4)},
        {"too short for its header", {0x04, 0x00}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataBlock block;
        // These preset values show whether a rejected load touched the block.
        block.data = {1, 2, 3};
        block.length = 77;
        block.count = 5;
        EXPECT_EQ(link.loadImage(c.bytes, block), 0u);
        // A rejected container leaves the block as it was.
        EXPECT_EQ(block.data, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(block.length, 77);
        EXPECT_EQ(block.count, 5);
    }
}

TEST_F(Container, FromAFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("torvik-container-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto good = makeContainer(1028, 9, 2 * 1028);
    {
        // The scope closes both streams, flushing them, before the link reads the files.
        std::ofstream(dir / "good.fwu", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<long>(good.size()));
        // A file that ends before its declared blocks do.
        std::ofstream(dir / "short.fwu", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<long>(good.size() - 10));
    }
    DataBlock block;
    // Two 1028-byte blocks give 2056 image bytes.
    EXPECT_EQ(link.loadImageFile((dir / "good.fwu").string(), block), 2056u);
    EXPECT_EQ(block.count, 2);
    DataBlock other;
    EXPECT_EQ(link.loadImageFile((dir / "short.fwu").string(), other), 0u);
    EXPECT_EQ(link.loadImageFile((dir / "missing.fwu").string(), other), 0u);
    EXPECT_EQ(link.loadImageFile(dir.string(), other), 0u);  // a folder
    // Neither a FIFO (whose open would block) nor a device is read; the error says why.
    ASSERT_EQ(::mkfifo((dir / "fifo.fwu").c_str(), 0600), 0);
    // Each refused path must return 0 and put the quoted reason into the error string.
    const std::pair<std::string, const char*> refused[] = {
        {(dir / "fifo.fwu").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {(dir / "short.fwu").string(), "not a usable firmware container"},
    };
    for (const auto& [path, says] : refused) {
        std::string error;
        EXPECT_EQ(link.loadImageFile(path, other, &error), 0u) << path;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    // A size that claims more than the file holds: the read comes up short and is rejected.
    std::FILE* f = std::fopen((dir / "short.fwu").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The size passed is the full container length, while the file is 10 bytes shorter.
    EXPECT_EQ(link.loadImage(f, good.size(), other, nullptr), 0u);
    std::fclose(f);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace torvik
