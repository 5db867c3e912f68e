// The wait for the ESC after a complete firmware write: which identification is the ESC back in
// its new firmware, and when the wait ends (on the manual clock).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "session/restart_wait.h"

namespace torvik {
namespace {

using V = RestartWait::Verdict;

struct Step {
    enum Kind : uint8_t { Identity, Announce, Elapse, Write } kind;
    uint32_t ms = 0;        // Elapse: how long
    V expect = V::Waiting;  // Identity: what it counts as; Elapse: the verdict after it
};

struct Case {
    const char* name;
    bool oldFirmwareAnswers;
    std::optional<uint32_t> limitMs;
    uint32_t start;  // the clock at the write's end
    std::vector<Step> steps;
};

TEST(RestartWait, IdentitiesAndTimeAfterAWrite) {
    using S = Step;
    const std::vector<Case> cases = {
        {"instant re-announce", true, 5000, 1000, {{S::Announce}, {S::Identity, 0, V::Back}}},
        {"late re-announce: the old firmware answers first",
         true,
         5000,
         1000,
         {{S::Identity, 0, V::Waiting},
          {S::Elapse, 4000, V::Waiting},
          {S::Identity, 0, V::Waiting},
          {S::Announce},
          {S::Identity, 0, V::Back}}},
        // Back, and the journal's check then finds the old version.
        {"an ESC that keeps announcing its old firmware",
         true,
         5000,
         1000,
         {{S::Announce}, {S::Identity, 0, V::Back}, {S::Announce}, {S::Identity, 0, V::Back}}},
        {"timeout while the old firmware answers",
         true,
         1000,
         1000,
         {{S::Identity, 0, V::Waiting},
          {S::Elapse, 999, V::Waiting},
          {S::Elapse, 1, V::TimedOut},
          {S::Announce},
          {S::Identity, 0, V::TimedOut}}},
        // An interval across the 32-bit tick's wrap counts nothing: no early end, no overflow.
        {"timeout across the clock's wrap",
         true,
         1000,
         0xFFFFFE00,
         {{S::Elapse, 0x200, V::Waiting},
          {S::Elapse, 999, V::Waiting},
          {S::Elapse, 1, V::TimedOut}}},
        // The polls stayed on (no level test): the old firmware's identity stands, unchecked,
        // for as long as it takes.
        {"no limit, polls on",
         false,
         std::nullopt,
         1000,
         {{S::Identity, 0, V::Unchecked},
          {S::Elapse, 3600000, V::Unchecked},
          {S::Announce},
          {S::Identity, 0, V::Back}}},
        {"the next write waits again",
         true,
         5000,
         1000,
         {{S::Announce}, {S::Identity, 0, V::Back}, {S::Write}, {S::Identity, 0, V::Waiting}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock(c.start);
        RestartWait wait;
        wait.writeCompleted(c.oldFirmwareAnswers, clock.now(), c.limitMs);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            switch (s.kind) {
                case S::Identity:
                    EXPECT_EQ(wait.identified(), s.expect);
                    break;
                case S::Announce:
                    wait.announced();
                    break;
                case S::Elapse:
                    clock.advance(s.ms);
                    EXPECT_EQ(wait.elapse(clock.now()), s.expect);
                    break;
                case S::Write:
                    wait.writeCompleted(c.oldFirmwareAnswers, clock.now(), c.limitMs);
                    break;
            }
        }
    }
}

}  // namespace
}  // namespace torvik
