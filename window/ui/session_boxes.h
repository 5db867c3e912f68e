#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/qt/prompter.h"
#include "session/session_view.h"

class QWidget;

namespace torvik {

class EscSession;

// The boxes the session waits on, and the question before closing while firmware is written. A
// session box is opened after the event that asked for it, never inside a link event's handler,
// stays open until answered or withdrawn, and its answer names the connection it was asked for.
class SessionBoxes {
  public:
    using StatusLog = std::function<void(std::u16string_view)>;

    SessionBoxes(EscSession& session, Prompter& prompter, QWidget& parent, StatusLog log);

    // SessionView::ask and withdraw.
    void ask(SessionBox box, unsigned connection, std::u16string_view detail);
    void withdraw(SessionBox box, unsigned connection);
    // The session's box on screen (none: no box is owed, or it is about to show).
    [[nodiscard]] bool sessionBoxOpen() const { return sessionBox_ != nullptr; }

    // The write goes on while the question is open; Yes runs `close`.
    void askCloseDuringWrite(std::function<void()> close);
    [[nodiscard]] bool closeQuestionOpen() const { return closeQuestion_ != nullptr; }
    // The connection's state changed: a close question about a write that has ended goes.
    void stateChanged();

  private:
    void show(SessionBox box, unsigned connection, const QString& detail);

    EscSession& session_;
    Prompter& prompter_;
    QWidget& parent_;
    StatusLog log_;
    std::unique_ptr<Prompter::OpenBox> closeQuestion_;
    // The session's box on screen, and which it is.
    std::unique_ptr<Prompter::OpenBox> sessionBox_;
    std::pair<SessionBox, unsigned> sessionBoxFor_{};
};

}  // namespace torvik
