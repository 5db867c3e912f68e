#include "platform/qt/qt_event_sink.h"

#include <QCoreApplication>

#include <atomic>

namespace torvik {

namespace {

// Released by every post, acquired by every read of a posted message.
std::atomic<uint64_t> published{0};

void acquirePublished() {
    (void)published.load(std::memory_order_acquire);
}

}  // namespace

QEvent::Type PostedMessageEvent::eventType() {
    // Function-local static: registration is thread-safe and happens once.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

uint32_t PostedMessageEvent::message() const {
    acquirePublished();
    return message_;
}

uintptr_t PostedMessageEvent::wParam() const {
    acquirePublished();
    return wParam_;
}

intptr_t PostedMessageEvent::lParam() const {
    acquirePublished();
    return lParam_;
}

void QtEventSink::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto* event = new PostedMessageEvent(message, wParam, lParam);
    published.fetch_add(1, std::memory_order_release);
    // postEvent takes ownership and is thread-safe.
    QCoreApplication::postEvent(&receiver_, event);
}

}  // namespace torvik
