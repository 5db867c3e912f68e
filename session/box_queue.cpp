/*
 * Keeps the boxes the session owes in a deque and puts only the front one on screen through the
 * view; frontShown_ records that it is already asked, so showNext() asks each box once. owe()
 * appends a box and tries to show it. take() removes the front box when the answer names its box
 * and connection, and the caller then calls showNext(). withdrawEnded() drops questions tied to
 * other connections and, if the front was one of them, withdraws it from the view, logs it and
 * shows the next.
 */
#include "session/box_queue.h"

#include <algorithm>
#include <utility>

namespace torvik {

// Update notices, failed backups and resume-flash questions end with their connection; completion
// and check-failure notices stay. A value outside the switch is treated as ending with its
// connection.
bool BoxQueue::endsWithConnection(SessionBox box) {
    switch (box) {
        case SessionBox::UpdateNotice:
        case SessionBox::BackupFailed:
        case SessionBox::ResumeFlash:
            return true;
        case SessionBox::UpdateCompleted:
        case SessionBox::FirmwareCheckFailed:
            return false;
    }
    return true;
}

std::u16string_view BoxQueue::title(SessionBox box) {
    switch (box) {
        case SessionBox::UpdateNotice:
            return u"UPDATE NOTICE";
        case SessionBox::UpdateCompleted:
            return u"UPDATE COMPLETED";
        case SessionBox::BackupFailed:
            return u"SETTINGS BACKUP";
        case SessionBox::FirmwareCheckFailed:
            return u"FIRMWARE CHECK FAILED";
        case SessionBox::ResumeFlash:
            return u"FIRMWARE UPDATE NOT FINISHED";
    }
    return u"?";
}

void BoxQueue::owe(SessionBox box, unsigned connection, std::u16string detail) {
    boxes_.push_back({box, connection, std::move(detail)});
    showNext();
}

bool BoxQueue::take(SessionBox box, unsigned connection) {
    // An answer that does not name the front box and its connection is stale and changes nothing.
    if (boxes_.empty() || boxes_.front().box != box || boxes_.front().connection != connection)
        return false;
    boxes_.pop_front();
    frontShown_ = false;
    return true;
}

void BoxQueue::showNext() {
    if (boxes_.empty() || frontShown_)
        return;
    frontShown_ = true;
    view_.ask(boxes_.front().box, boxes_.front().connection, boxes_.front().detail);
}

bool BoxQueue::withdrawEnded(unsigned current) {
    if (boxes_.empty())
        return false;
    // The front box is copied before erasing so it can still be withdrawn by box and connection
    // afterwards.
    const Owed front = boxes_.front();
    std::erase_if(boxes_, [current](const Owed& owed) {
        return endsWithConnection(owed.box) && owed.connection != current;
    });
    // If the same box and connection are still in front, the box on screen survived and stays.
    if (!boxes_.empty() && boxes_.front().box == front.box &&
        boxes_.front().connection == front.connection)
        return false;
    // The box on screen asked about a connection that ended: it goes, and the next one shows.
    frontShown_ = false;
    view_.withdraw(front.box, front.connection);
    view_.appendStatusLog(u"The ESC went away: \"" + std::u16string(title(front.box)) +
                          u"\" is closed unanswered.");
    showNext();
    return true;
}

// Returns the front box whether or not showNext() has asked it yet.
std::optional<OwedBoxView> BoxQueue::shown() const {
    if (boxes_.empty())
        return std::nullopt;
    return OwedBoxView{boxes_.front().box, boxes_.front().connection};
}

bool BoxQueue::owes(SessionBox box) const {
    return std::any_of(boxes_.begin(), boxes_.end(),
                       [box](const Owed& owed) { return owed.box == box; });
}

}  // namespace torvik
