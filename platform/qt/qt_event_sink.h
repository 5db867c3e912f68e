#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>

#include "platform/event_sink.h"

namespace torvik {

// One posted window message: the message number and its two arguments.
class PostedMessageEvent final : public QEvent {
  public:
    PostedMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam)
        : QEvent(eventType()), message(message), wParam(wParam), lParam(lParam) {}

    // The one custom event type, registered on first use.
    static QEvent::Type eventType();

    const uint32_t message;
    const uintptr_t wParam;
    const intptr_t lParam;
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
