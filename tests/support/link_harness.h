#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "link/link_base.h"
#include "platform/clock.h"
#include "sim/esc_simulator.h"
#include "sim/memory_port.h"
#include "tests/support/link_test_access.h"
#include "tests/support/recording_sink.h"

namespace torvik::testing {

// A link engine whose onIdentity() behaves like the link object's: it keeps the identity words and
// announces them with IdentityReceived while reportIdentity is set.
class TestLink final : public LinkBase {
  public:
    using LinkBase::LinkBase;
    ~TestLink() override { runWorker(false); }

    void onIdentity() override {
        ++identityCalls;
        if (!reportsIdentity())
            return;
        for (int i = 0; i < 4; ++i)
            words[static_cast<size_t>(i)] = identityWord(i);
        post(IdentityReceived);
    }

    std::array<uint16_t, 4> words{};
    int identityCalls = 0;
};

// Real microseconds per manual millisecond in tests that run the worker thread.
inline constexpr uint32_t kThreadedPace = 40;

// The engine joined to the simulator through the in-memory port, on a manual clock.
// Without threads: tests call pass()/runUntil(); with threads: start().
struct LinkHarness {
    explicit LinkHarness(sim::SimIdentity identity = {},
                         sim::MemoryPort::Options options = sim::MemoryPort::Options{})
        : device(identity), port(device, clock, options), link(clock) {
        link.setPort(&port);
        link.setOwnerWindow(&sink);
        link.resetLink();
    }

    // Start-up order of the window: reset, open (worker start), then announce identities.
    void startWithoutThread() {
        in.workerStart();
        link.setReportIdentity(true);
    }
    // Started without a thread until identified and idle with nothing left to send; false when
    // it did not get there.
    [[nodiscard]] bool startIdentified() {
        startWithoutThread();
        return runUntil([&] { return sink.count(IdentityReceived) >= 1; }) &&
               runUntil([&] { return state() == Idle && in.txCount == 0; });
    }
    void startThread() {
        clock.setRealPace(kThreadedPace);
        link.runWorker(true);
        link.setReportIdentity(true);
    }

    void pass(int n = 1) {
        for (int i = 0; i < n; ++i)
            in.workerPass();
    }
    // Runs passes until `done` holds; false when it did not within `maxPasses`.
    bool runUntil(const std::function<bool()>& done, int maxPasses = 200000) {
        for (int i = 0; i < maxPasses; ++i) {
            if (done())
                return true;
            in.workerPass();
        }
        return done();
    }
    bool runUntilEvent(uint32_t code, int occurrences = 1) {
        return runUntil([&] { return sink.count(code) >= occurrences; });
    }
    [[nodiscard]] uint32_t state() const { return in.linkState.load(); }

    ManualClock clock{1000};
    sim::EscSimulator device;
    sim::MemoryPort port;
    RecordingSink sink;
    TestLink link;
    LinkBaseTestAccess in{link};
};

}  // namespace torvik::testing
