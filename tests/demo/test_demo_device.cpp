// A simulated device set up as a demo model, read through the link engine: it identifies itself
// as that model and answers the settings reads with the demo blocks.

#include <gtest/gtest.h>

#include "sim/demo_device.h"
#include "tests/support/link_harness.h"

namespace torvik::demo {
namespace {

using torvik::testing::LinkHarness;

std::vector<uint8_t> readBlock(LinkHarness& h, uint8_t code) {
    DataBlock block;
    block.code = code;
    block.count = 1;
    h.sink.clear();
    EXPECT_TRUE(h.link.beginRead(block));
    EXPECT_TRUE(h.runUntil([&] { return h.sink.count(ReadDone) + h.sink.count(ReadFailed) > 0; }));
    EXPECT_EQ(h.sink.count(ReadDone), 1) << "read of " << int{code};
    EXPECT_TRUE(h.runUntil([&] { return h.state() == Idle && h.in.txCount == 0; }));
    return block.data;
}

TEST(DemoDevice, IdentifiesAsTheModelAndAnswersWithItsBlocks) {
    for (DemoModel model : kDemoModels) {
        SCOPED_TRACE(std::string(demoModelInfo(model).name));
        LinkHarness h;
        sim::setUpDemoDevice(h.device, model);
        h.startWithoutThread();
        ASSERT_TRUE(h.runUntilEvent(IdentityReceived));
        ASSERT_TRUE(h.runUntil([&] { return h.state() == Idle && h.in.txCount == 0; }));

        EXPECT_EQ(h.link.words[0], demoModelInfo(model).modelCode | (0xA8 << 8));
        // A feature level with the settings available and no update notice (17 to 239).
        const uint8_t featureLevel = h.link.words[2] & 0xFF;
        EXPECT_GE(featureLevel, 17);
        EXPECT_LT(featureLevel, 240);
        EXPECT_EQ(h.link.words[3], 0xFFFF);  // no sub-version

        EXPECT_EQ(readBlock(h, CmdReadParamsExt), demoParamBlock(model));
        EXPECT_EQ(readBlock(h, CmdReadParams), demoParamBlock(model));
        EXPECT_EQ(readBlock(h, CmdReadAttribTable), demoAttribTable(model));
    }
}

TEST(DemoDevice, LoadingBlocksKeepsTheIdentity) {
    sim::SimIdentity id;
    id.modelCode = 'k';
    sim::EscSimulator device(id);
    sim::loadDemoBlocks(device, DemoModel::ZentraMini);
    EXPECT_EQ(device.identity().modelCode, 'k');
    ASSERT_NE(device.block(CmdReadAttribTable), nullptr);
    EXPECT_EQ(*device.block(CmdReadAttribTable), demoAttribTable(DemoModel::ZentraMini));
    // Parameter writes are as long as the block the device hands out.
    EXPECT_EQ(device.writeLength(CmdWriteParamsExt), kDemoParamBlockSize);
}

}  // namespace
}  // namespace torvik::demo
