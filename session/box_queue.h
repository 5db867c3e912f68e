#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "session/session_view.h"

namespace torvik {

// The boxes the session waits on, asked through the view one at a time, in order. A question
// ends with the connection it was asked on; a notice stays until it is answered.
class BoxQueue {
  public:
    explicit BoxQueue(SessionView& view) : view_(view) {}

    // Owes `box` for `connection`; it shows once the boxes before it are answered.
    void owe(SessionBox box, unsigned connection, std::u16string detail = {});
    // The answer to the box on screen, asked for `connection`: it goes, and false when that is
    // not the box on screen (a stale answer). The next box shows with showNext().
    bool take(SessionBox box, unsigned connection);
    void showNext();
    // Connection `current` began: the questions asked for others go. When the box on screen
    // was one, it closes unanswered (said in the status log) and the next shows; true then.
    bool withdrawEnded(unsigned current);

    [[nodiscard]] std::optional<OwedBoxView> shown() const;
    [[nodiscard]] bool owes(SessionBox box) const;
    [[nodiscard]] bool empty() const { return boxes_.empty(); }
    [[nodiscard]] size_t size() const { return boxes_.size(); }

    [[nodiscard]] static std::u16string_view title(SessionBox box);
    [[nodiscard]] static bool endsWithConnection(SessionBox box);

  private:
    struct Owed {
        SessionBox box;
        unsigned connection = 0;
        std::u16string detail;
    };

    SessionView& view_;
    std::deque<Owed> boxes_;
    bool frontShown_ = false;
};

}  // namespace torvik
