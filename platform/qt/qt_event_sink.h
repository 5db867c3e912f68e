#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>

#include "platform/event_sink.h"

namespace torvik {

// One posted window message: the message number and its two arguments.
//
// Reading a field through its accessor also makes visible everything the posting thread wrote
// before it posted (a data block announced by a link event, for instance). Qt's event queue
// orders the two threads too, but inside a library the thread sanitizer cannot see; this
// release/acquire pair states the ordering in our own code.
class PostedMessageEvent final : public QEvent {
  public:
    PostedMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

    // The one custom event type, registered on first use.
    static QEvent::Type eventType();

    [[nodiscard]] uint32_t message() const;
    [[nodiscard]] uintptr_t wParam() const;
    [[nodiscard]] intptr_t lParam() const;

  private:
    uint32_t message_;
    uintptr_t wParam_;
    intptr_t lParam_;
};

// Posts messages into a QObject's event queue. post() may be called from any thread; messages
// are delivered on the receiver's thread in posting order (same priority, same queue).
// The receiver must outlive the sink's users: the window owns both the sink and the link.
class QtEventSink final : public EventSink {
  public:
    explicit QtEventSink(QObject& receiver) : receiver_(receiver) {}
    void post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  private:
    QObject& receiver_;
};

}  // namespace torvik
