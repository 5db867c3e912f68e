/*
 * Tracks the wait after a firmware write: writeCompleted starts it, announced marks the restart,
 * and elapse adds the time since its previous call before identified judges the total against the
 * optional limit.
 */
#include "session/restart_wait.h"

#include "platform/clock.h"

namespace torvik {

void RestartWait::writeCompleted(bool oldFirmwareAnswers, uint32_t now,
                                 std::optional<uint32_t> limitMs) {
    oldFirmwareAnswers_ = oldFirmwareAnswers;
    restarted_ = false;
    limitMs_ = limitMs;
    last_ = now;
    waited_ = 0;
}

RestartWait::Verdict RestartWait::identified() const {
    // The limit is checked before the restart, so once the limit is used up the verdict stays
    // TimedOut even after an announcement.
    if (limitMs_ && waited_ >= *limitMs_)
        return Verdict::TimedOut;
    if (restarted_)
        return Verdict::Back;
    return oldFirmwareAnswers_ ? Verdict::Waiting : Verdict::Unchecked;
}

RestartWait::Verdict RestartWait::elapse(uint32_t now) {
    if (const std::optional<uint32_t> since = ticksSince(last_, now))
        waited_ += *since;
    last_ = now;
    return identified();
}

}  // namespace torvik
