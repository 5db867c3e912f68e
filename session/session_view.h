#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/data_block.h"
#include "session/connection_state.h"
#include "session/ui_command.h"

namespace torvik {

// The boxes the session asks the user. Each is answered with EscSession::answer(), naming the
// connection it was asked for.
enum class SessionBox : uint8_t {
    UpdateNotice,         // OK or Cancel: install the update
    UpdateCompleted,      // OK
    BackupFailed,         // Yes or No: flash without a settings backup (text: the reason)
    FirmwareCheckFailed,  // OK: the ESC does not run what was written (text: the check)
    ResumeFlash,          // Yes or No: write an unfinished update's image again (text: which)
};

// The box the session waits on, and the connection it was asked for.
struct OwedBoxView {
    SessionBox box;
    unsigned connection = 0;
};

// What the session shows through the window: the status outputs, the window's own UI
// commands, a few menu items, and the boxes. Plain C++; the window implements it with widgets.
class SessionView {
  public:
    virtual ~SessionView() = default;

    virtual void setStatusLine(std::u16string_view text) = 0;
    virtual void appendStatusLog(std::u16string_view text) = 0;
    virtual void clearStatusLog() = 0;
    // Posts a UI command to the window (it runs after the handler that posted it).
    virtual void postUiCommand(UiCommand code, intptr_t lParam = 0) = 0;
    virtual void setDemoMenuEnabled(bool enabled) = 0;
    virtual void setDataLogMenuEnabled(bool enabled) = 0;
    // Destroys the rows of the settings pages.
    virtual void destroyControls() = 0;
    // Shows the connection offline at once (ResetToOffline run now, not posted), so that
    // whatever an identification after the loss posts comes after it. `upgrading`: the ESC
    // restarts into its new firmware.
    virtual void resetToOffline(bool upgrading) = 0;
    virtual void hideFirmwareDialog() = 0;
    // The BlackBox data block was read after its head.
    virtual void blackBoxRead(const DataBlock& head, const DataBlock& data) = 0;
    // Asks `box` after the event in progress has been handled; the answer comes back through
    // EscSession::answer(box, connection, ...). `detail` completes the text (BackupFailed).
    // At most one box is asked at a time; the next is asked once it is answered or withdrawn.
    virtual void ask(SessionBox box, unsigned connection, std::u16string_view detail) = 0;
    // The box asked for `connection` is not to be answered any more (its connection ended):
    // it closes without an answer.
    virtual void withdraw(SessionBox box, unsigned connection) = 0;
    // Runs `then` on the window's thread after the event in progress, or after `ms`.
    virtual void runLater(uint32_t ms, std::function<void()> then) = 0;
    // The connection's state changed (or what may run in it).
    virtual void stateChanged(ConnectionState state) = 0;
};

}  // namespace torvik
