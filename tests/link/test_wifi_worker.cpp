// The real worker through WiFiDevice to the simulator served by the esc-sim's TCP server on
// loopback. The link's clock is manual, so no silence limit runs out while the test waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/wifi_device.h"
#include "platform/tcp/tcp_server.h"
#include "sim/esc_service.h"
#include "tests/support/link_harness.h"
#include "tests/support/recording_sink.h"

namespace torvik {
namespace {

using Codes = std::vector<uint32_t>;

using sim::EscService;

TEST(WifiWorker, IdentifiesThroughTheSimulatorServer) {
    sim::EscSimulator device({.modelCode = 'M', .versionNumber = 30});
    EscService service(device);
    TcpServer server;
    ASSERT_TRUE(server.listen("127.0.0.1", 0)) << server.error();
    std::thread serving([&] { server.run(service); });

    ManualClock clock;
    RecordingSink sink;
    WiFiDevice port;
    ASSERT_TRUE(port.setPeer("127.0.0.1", server.port()));
    testing::TestLink link(clock);
    link.setPort(&port);
    link.setOwnerWindow(&sink);
    link.resetLink();
    link.setReportIdentity(true);
    ASSERT_TRUE(link.runWorker(true));
    EXPECT_TRUE(sink.waitFor(IdentityReceived));
    const Codes codes = sink.linkCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(Codes(codes.begin(), codes.begin() + 3),
              (Codes{DeviceAnnounced, IdentifyStarted, IdentityReceived}));

    // The adapter going away closes the port; the link reports it once.
    server.stop();
    serving.join();
    EXPECT_TRUE(sink.waitFor(LinkLost));
    link.runWorker(false);
    EXPECT_EQ(link.words[0], 'M' | (0xA8 << 8));
    EXPECT_EQ(port.state.load(), Closed);
    EXPECT_EQ(sink.count(LinkLost), 1);
    EXPECT_EQ(service.connections(), 1);
}

}  // namespace
}  // namespace torvik
