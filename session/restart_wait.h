#pragma once

// After a complete firmware write the ESC restarts into the image and announces itself; until
// then whatever answers is the firmware it ran before. Which identification counts as the ESC
// back in its new firmware (and so is checked by the flash journal), and when the wait ends: one
// rule for the panel's session and torvik-cli, fed the write's end, announcements, identities
// and the time.

#include <cstdint>
#include <optional>

namespace torvik {

class RestartWait {
  public:
    enum class Verdict : uint8_t {
        // Not restarted yet: an identity now is the old firmware, and changes nothing.
        Waiting,
        // Not restarted yet, but the old firmware's identity stands as an identification (its
        // polls stayed on); the check waits for the restart.
        Unchecked,
        // Announced (or the link lost) since the write: an identity now is the ESC back, and the
        // journal checks what it runs.
        Back,
        // The wait's limit passed before the ESC was back.
        TimedOut,
    };

    // A write went through at `now`. `oldFirmwareAnswers`: the ESC restarts with its polls off,
    // so what answers before its announcement is the old firmware. `limitMs`: how long the wait
    // lasts (none: as long as it takes).
    void writeCompleted(bool oldFirmwareAnswers, uint32_t now = 0,
                        std::optional<uint32_t> limitMs = std::nullopt);
    // The ESC announced itself, or the link was lost: a new handshake follows.
    void announced() { restarted_ = true; }
    // What an identification counts as now.
    [[nodiscard]] Verdict identified() const;
    // Time passes: TimedOut once the limit is used up (a clock that went back counts nothing),
    // else what an identification would count as.
    [[nodiscard]] Verdict elapse(uint32_t now);

  private:
    bool oldFirmwareAnswers_ = false;
    bool restarted_ = false;
    std::optional<uint32_t> limitMs_;
    uint32_t last_ = 0;
    uint32_t waited_ = 0;
};

}  // namespace torvik
