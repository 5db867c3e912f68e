// The main window's help when the USB adapter is plugged in but may not be opened: one status
// log line and one non-modal notice per plug-in, while the link keeps retrying as before.
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cctype>

#include "diagnose/udev_rule.h"
#include "window/ui/torvik_panel_dlg.h"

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

void CTorvikPanelDlg::startAccessWatch() {
    udevRuleFolders_ = defaultUdevRuleFolders();
    // The worker retries on its own thread; the window reads the outcome, an atomic, from here.
    accessTimer_ = new QTimer(this);
    accessTimer_->setInterval(kAccessCheckIntervalMs);
    connect(accessTimer_, &QTimer::timeout, this, [this] { checkAdapterAccess(); });
    accessTimer_->start();
}

void CTorvikPanelDlg::checkAdapterAccess() {
    USBDevice& usb = link().usbPort;
    if (tcpAdapter_ || link().activePort() != &usb)
        return;
    switch (usb.state.load()) {
        case OpenPending:
            // The worker's latest retry.
            onAdapterOpenResult(usb.lastOpenFailure());
            break;
        case Closed:
            // A Closed port keeps the result of an attempt that may be long past; only the
            // worker's attempt at start-up counts. A denied adapter is retried from then on, as
            // after an arrival, so it connects once access is granted.
            if (startUpAttempt_ && usb.lastOpenFailure() == HidOpenFailure::AccessDenied) {
                startUpAttempt_ = false;
                onAdapterOpenResult(HidOpenFailure::AccessDenied);
                link().reconnect();
            }
            break;
        default:
            startUpAttempt_ = false;
            onAdapterOpenResult(HidOpenFailure::None);
            break;
    }
}

void CTorvikPanelDlg::noteAdapterChange(const HidDeviceChange& change) {
    // Other HID devices coming and going do not make a new plug-in of the adapter.
    if (!isAdapterPath(change.path))
        return;
    startUpAttempt_ = false;
    if (change.change == HidChange::Added) {
        adapterNode_ = nodeOf(change.path);
        accessGate_.onArrival();
    } else {
        accessGate_.onRemoval();
    }
}

void CTorvikPanelDlg::onAdapterOpenResult(HidOpenFailure failure) {
    switch (accessGate_.onOpenResult(failure)) {
        case AccessNoticeGate::Action::Show:
            showAccessNotice();
            break;
        case AccessNoticeGate::Action::Hide:
            if (accessNotice_)
                accessNotice_->hide();
            break;
        case AccessNoticeGate::Action::Nothing:
            break;
    }
}

void CTorvikPanelDlg::showAccessNotice() {
    const AccessNotice notice = accessDeniedNotice(findUdevRule(udevRuleFolders_), adapterNode_);
    appendStatusLog(utf16(notice.logLine));
    if (!accessNotice_) {
        accessNotice_ = new QMessageBox(this);
        accessNotice_->setObjectName(QStringLiteral("accessNotice"));
        accessNotice_->setIcon(QMessageBox::Warning);
        accessNotice_->setStandardButtons(QMessageBox::Ok);
        accessNotice_->setTextFormat(Qt::PlainText);
        accessNotice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The panel stays usable (demo mode, the Status Log) while the notice is up.
        accessNotice_->setWindowModality(Qt::NonModal);
    }
    accessNotice_->setWindowTitle(QString::fromStdString(notice.title));
    accessNotice_->setText(QString::fromStdString(notice.text));
    accessNotice_->show();
    accessNotice_->raise();
}

}  // namespace torvik
