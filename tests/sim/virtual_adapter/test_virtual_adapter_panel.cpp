// The panel (offscreen) on the USB path through torvik-virtual-adapter and torvik-esc-sim: it
// connects, is told of the adapter's removal and of its arrival and connects again; refused
// access gives one notice, and the panel connects once access is granted.
#include <gtest/gtest.h>

#include <signal.h>

#include "virtual_adapter_fixture.h"

namespace torvik::testing {
namespace {

const std::string kPanel = TORVIK_PANEL;

// Whether `texts` appear in `output` in this order.
bool inOrder(const std::string& output, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const auto& text : texts) {
        at = output.find(text, at);
        if (at == std::string::npos)
            return false;
        at += text.size();
    }
    return true;
}

size_t count(const std::string& output, const std::string& text) {
    size_t n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++n;
    return n;
}

using VirtualAdapterPanelTest = VirtualAdapterFixture;

constexpr const char* kConnected = "torvik.status: Zentra GT V2.1 connected.";

TEST_F(VirtualAdapterPanelTest, ConnectsAgainAfterRemovalAndArrival) {
    const uint16_t port = startSim({"--table", "gt"});
    ASSERT_NE(port, 0);
    // The panel identifies the ESC well within the 3 s before the adapter is pulled.
    ChildProcess panel(adapter(port, {"--unplug-after", "3", "--replug-after", "1"}, {kPanel}));
    const std::vector<std::string> expected = {
        kConnected,
        "torvik.status: USB Interface removed.",
        "torvik.status: USB Interface detected.",
        kConnected,
    };
    const bool seen =
        panel.waitForOutput([&](const std::string& out) { return inOrder(out, expected); }, kRunMs);
    panel.signal(SIGTERM);
    EXPECT_EQ(panel.wait(kRunMs), 128 + SIGTERM) << "the panel ends with the signal passed on";
    EXPECT_TRUE(seen) << panel.output();
}

TEST_F(VirtualAdapterPanelTest, OneAccessNoticeThenConnectsWhenGranted) {
    const uint16_t port = startSim({"--table", "gt"});
    ASSERT_NE(port, 0);
    ChildProcess panel(adapter(port, {"--deny-access", "--grant-after", "2"}, {kPanel}));
    const std::string denied = "torvik.status: USB adapter found but access denied";
    const bool seen = panel.waitForOutput(
        [&](const std::string& out) {
            return inOrder(out,
                           {denied, "torvik-virtual-adapter: access to /dev/hidraw", kConnected});
        },
        kRunMs);
    panel.signal(SIGTERM);
    panel.wait(kRunMs);
    EXPECT_TRUE(seen) << panel.output();
    // The link retried all the while; the notice came once.
    EXPECT_EQ(count(panel.output(), denied), 1u) << panel.output();
}

}  // namespace
}  // namespace torvik::testing
