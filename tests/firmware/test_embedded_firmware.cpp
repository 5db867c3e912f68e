/*
 * Checks the firmware images built into the program. kItems lists each image id with its header
 * fields and block count. The catalogue must hold exactly those ids in that order, each image must
 * have the matching length and nine header bytes, and TorvikLinkCore::loadImage must split it into
 * 1028-byte blocks. chooseEmbeddedFirmware is checked for each model, level and stage, and
 * LoadEmbeddedFirmware for the image it fills and the stage flag it leaves. The fixture gives the
 * link a simulated device behind a FakeHidAdapter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "firmware/model/embedded_catalogue.h"
#include "firmware/model/firmware_selection.h"
#include "link/torvik_link_core.h"
#include "sim/esc_simulator.h"
#include "sim/fake_hid_adapter.h"

namespace torvik {
namespace {

struct Item {
    uint16_t id;
    uint8_t model;
    char letter;
    uint8_t number;
    uint8_t blocks;
};

// The catalogue as the product defines it.
constexpr Item kItems[] = {
    {128, 'Z', 'P', 11, 96}, {137, 'Z', 'A', 30, 96}, {164, 'X', 'B', 31, 96},
    {166, '[', 'A', 30, 76}, {175, 'j', 'P', 11, 80}, {176, 'k', 'C', 34, 76},
    {180, 'Y', 'B', 31, 76}, {181, 'X', 'P', 11, 96}, {182, '[', 'P', 11, 68},
    {183, 'B', 'P', 11, 76}, {184, 'B', 'D', 12, 76},
};

// Callers pass only ids that are listed in kItems.
const Item& item(uint16_t id) {
    return *std::find_if(std::begin(kItems), std::end(kItems),
                         [id](const Item& i) { return i.id == id; });
}

struct EmbeddedFirmware : ::testing::Test {
    ManualClock clock;
    sim::EscSimulator device;
    sim::FakeHidAdapter adapter{device, clock};
    TorvikLinkCore link{adapter, clock};
};

TEST_F(EmbeddedFirmware, CatalogueHoldsTheElevenImagesWithTheirHeaders) {
    std::vector<uint16_t> ids;
    for (const Item& i : kItems)
        ids.push_back(i.id);
    EXPECT_EQ(embeddedFirmwareIds(), ids);

    for (const Item& i : kItems) {
        SCOPED_TRACE(i.id);
        const auto bytes = embeddedFirmware(i.id);
        // The length is the nine header bytes plus the blocks: for 96 blocks, 9 + 96 * 1028 =
        // 98697.
        ASSERT_EQ(bytes.size(), 9u + i.blocks * 1028u);
        const uint8_t header[] = {
            0x04,     0x04,    0x09, 0x00, i.model, 0xA8, static_cast<uint8_t>(i.letter),
            i.number, i.blocks};
        EXPECT_TRUE(std::equal(std::begin(header), std::end(header), bytes.begin()));

        DataBlock block;
        // With a null first argument and the bytes as the source, loadImage returns the length
        // without the header and copies exactly the bytes after the header.
        EXPECT_EQ(link.loadImage(nullptr, bytes.size(), block, bytes.data()), i.blocks * 1028u);
        EXPECT_EQ(block.count, i.blocks);
        EXPECT_EQ(block.length, 1028);
        EXPECT_TRUE(std::equal(block.data.begin(), block.data.end(), bytes.begin() + 9));
    }
    EXPECT_TRUE(embeddedFirmware(133).empty());  // a demo table, no firmware image
    EXPECT_TRUE(embeddedFirmware(0).empty());
}

TEST_F(EmbeddedFirmware, BuildSaysWhetherItCarriesStandIns) {
    EXPECT_EQ(embeddedFirmwareIsStandIn(), TORVIK_TEST_EXPECT_STAND_IN != 0);
    if (embeddedFirmwareIsStandIn()) {
        // Stand-ins differ from one another, so a mix-up of ids would show.
        EXPECT_FALSE(std::equal(embeddedFirmware(183).begin() + 9, embeddedFirmware(183).end(),
                                embeddedFirmware(184).begin() + 9));
    }
}

TEST(FirmwareSelection, EveryRowAndBothStages) {
    struct Case {
        uint8_t model;
        uint8_t level;
        bool secondStage;
        EmbeddedChoice expected;
    };
    // For 'X' and 'Y', level 12 or below picks 164 and 13 or above picks 181; 'Z' likewise picks
    // 137 or 128. '[' and unknown models fall to 182 in the first stage and to 166 in the second.
    // The bool in each choice is true exactly where the sequences below see the stage flag set.
    const Case cases[] = {
        {'B', 12, false, {183, true}},    {'B', 17, false, {183, true}},
        {'B', 17, true, {184, false}},

        {'X', 12, false, {164, false}},   {'X', 13, false, {181, true}},
        {'X', 0, false, {164, false}},    {'X', 0xFF, false, {181, true}},
        {'X', 13, true, {180, false}},    {'X', 12, true, {180, false}},
        {'Y', 12, false, {164, false}},   {'Y', 13, false, {181, true}},
        {'Y', 0xF0, true, {180, false}},

        {'Z', 12, false, {137, false}},   {'Z', 13, false, {128, true}},
        {'Z', 13, true, {166, false}},    {'Z', 12, true, {166, false}},

        {'j', 12, false, {175, true}},    {'k', 17, false, {175, true}},
        {'j', 17, true, {176, false}},    {'k', 17, true, {176, false}},

        {'[', 12, false, {182, true}},    {'[', 17, true, {166, false}},
        {0xFE, 0xF0, false, {182, true}}, {0xFE, 0xF0, true, {166, false}},
        {0x00, 17, false, {182, true}},   {'A', 17, true, {166, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "model 0x" << std::hex << int{c.model} << " level " << std::dec
                     << int{c.level} << " second stage " << c.secondStage);
        EXPECT_EQ(chooseEmbeddedFirmware(c.model, c.level, c.secondStage), c.expected);
    }
}

TEST_F(EmbeddedFirmware, LoadingFillsTheEmbeddedImageAndSetsTheStageFlag) {
    struct Step {
        uint8_t model;
        uint8_t level;
        uint16_t image;
        uint32_t flagAfter;
    };
    // Each sequence starts with the flag clear; the flag carries over between its steps.
    const std::vector<std::vector<Step>> sequences = {
        {{'Z', 13, 128, 1}, {'Z', 17, 166, 1}},
        {{'X', 12, 164, 0}},
        {{'X', 13, 181, 1}, {'X', 17, 180, 1}},
        {{0xFE, 0xF0, 182, 1}, {'[', 17, 166, 1}},
    };
    // The flag is passed by reference and not reset between steps, so a second step sees the flag
    // set by the first and gets the second-stage image. A choice whose bool is false leaves a set
    // flag as it was.
    for (const auto& steps : sequences) {
        uint32_t secondStage = 0;
        DataBlock image;
        for (const Step& s : steps) {
            SCOPED_TRACE(s.image);
            EXPECT_EQ(LoadEmbeddedFirmware(link, s.model, s.level, secondStage, image), s.image);
            EXPECT_EQ(secondStage, s.flagAfter);
            const Item& i = item(s.image);
            EXPECT_EQ(image.count, i.blocks);
            // The header bytes are packed low byte first: with 'P' (0x50) and 11, info[1] is
            // 0x0B50.
            EXPECT_EQ(image.info[0], i.model | 0xA800);
            EXPECT_EQ(image.info[1], static_cast<uint8_t>(i.letter) | i.number << 8);
            EXPECT_EQ(image.data.size(), i.blocks * 1028u);
        }
    }
}

}  // namespace
}  // namespace torvik
