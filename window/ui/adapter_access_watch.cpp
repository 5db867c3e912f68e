#include "window/ui/adapter_access_watch.h"

#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cctype>

#include "diagnose/udev_rule.h"
#include "session/esc_session.h"

namespace torvik {

namespace {

// Often enough that the notice follows the worker's retries closely.
constexpr int kAccessCheckIntervalMs = 500;

// The adapter's interfaces carry its IDs in their path.
bool isAdapterPath(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("10c4") != std::string::npos && lower.find("fca7") != std::string::npos;
}

// hidraw interfaces are named after their node: .../hidraw/hidrawN is /dev/hidrawN.
std::string nodeOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return "/dev/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::u16string utf16(const std::string& text) {
    return QString::fromStdString(text).toStdU16String();
}

}  // namespace

AdapterAccessWatch::AdapterAccessWatch(EscSession& session, QWidget& parent, StatusLog log,
                                       bool tcpAdapter)
    : session_(session), parent_(parent), log_(std::move(log)), tcpAdapter_(tcpAdapter) {}

void AdapterAccessWatch::start() {
    udevRuleFolders_ = defaultUdevRuleFolders();
    timer_ = new QTimer(&parent_);
    timer_->setInterval(kAccessCheckIntervalMs);
    QObject::connect(timer_, &QTimer::timeout, &parent_, [this] { checkAccess(); });
    timer_->start();
}

void AdapterAccessWatch::checkAccess() {
    TorvikLinkCore& link = session_.link();
    USBDevice& usb = link.usbPort;
    if (tcpAdapter_ || link.activePort() != &usb)
        return;
    switch (usb.state.load()) {
        case OpenPending:
            // The worker's latest retry.
            onOpenResult(usb.lastOpenFailure());
            break;
        case Closed:
            // A Closed port keeps the result of an attempt that may be long past; only the
            // worker's attempt at start-up counts. A denied adapter is retried from then on, as
            // after an arrival, so it connects once access is granted.
            if (startUpAttempt_ && usb.lastOpenFailure() == HidOpenFailure::AccessDenied) {
                startUpAttempt_ = false;
                onOpenResult(HidOpenFailure::AccessDenied);
                link.reconnect();
            }
            break;
        default:
            startUpAttempt_ = false;
            onOpenResult(HidOpenFailure::None);
            break;
    }
}

void AdapterAccessWatch::noteAdapterChange(const HidDeviceChange& change) {
    // Other HID devices coming and going do not make a new plug-in of the adapter.
    if (!isAdapterPath(change.path))
        return;
    startUpAttempt_ = false;
    if (change.change == HidChange::Added) {
        adapterNode_ = nodeOf(change.path);
        gate_.onArrival();
    } else {
        gate_.onRemoval();
    }
}

void AdapterAccessWatch::onOpenResult(HidOpenFailure failure) {
    switch (gate_.onOpenResult(failure)) {
        case AccessNoticeGate::Action::Show:
            showNotice();
            break;
        case AccessNoticeGate::Action::Hide:
            if (notice_)
                notice_->hide();
            break;
        case AccessNoticeGate::Action::Nothing:
            break;
    }
}

void AdapterAccessWatch::showNotice() {
    const AccessNotice notice = accessDeniedNotice(findUdevRule(udevRuleFolders_), adapterNode_);
    log_(utf16(notice.logLine));
    if (!notice_) {
        notice_ = new QMessageBox(&parent_);
        notice_->setObjectName(QStringLiteral("accessNotice"));
        notice_->setIcon(QMessageBox::Warning);
        notice_->setStandardButtons(QMessageBox::Ok);
        notice_->setTextFormat(Qt::PlainText);
        notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The panel stays usable (demo mode, the Status Log) while the notice is up.
        notice_->setWindowModality(Qt::NonModal);
    }
    notice_->setWindowTitle(QString::fromStdString(notice.title));
    notice_->setText(QString::fromStdString(notice.text));
    notice_->show();
    notice_->raise();
}

}  // namespace torvik
