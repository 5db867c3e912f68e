#include "platform/qt/qt_event_sink.h"

#include <QCoreApplication>

namespace torvik {

QEvent::Type PostedMessageEvent::eventType() {
    // Function-local static: registration is thread-safe and happens once.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void QtEventSink::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // postEvent takes ownership and is thread-safe.
    QCoreApplication::postEvent(&receiver_, new PostedMessageEvent(message, wParam, lParam));
}

}  // namespace torvik
