#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnose/access_notice.h"
#include "platform/hid_transport.h"

class QMessageBox;
class QTimer;
class QWidget;

namespace torvik {

class EscSession;

// Help when the USB adapter is plugged in but may not be opened: one status log line and one
// non-modal notice per plug-in, while the link keeps retrying as before. The worker retries on
// its own thread; the watch reads the outcome, an atomic, on the window's thread.
class AdapterAccessWatch {
  public:
    using StatusLog = std::function<void(std::u16string_view)>;

    // `tcpAdapter`: the link uses a TCP adapter, so there is no USB adapter to watch.
    AdapterAccessWatch(EscSession& session, QWidget& parent, StatusLog log, bool tcpAdapter);

    // Checks on a timer from now on, looking for the udev rule in udev's own folders.
    void start();
    // How the last attempt to open the USB adapter went.
    void checkAccess();
    // The adapter came or went (other HID devices are no new plug-in).
    void noteAdapterChange(const HidDeviceChange& change);
    void onOpenResult(HidOpenFailure failure);
    // The denied-access notice; null until first shown.
    [[nodiscard]] QMessageBox* notice() const { return notice_; }
    // Where the notice looks for the udev rule.
    void setUdevRuleFolders(std::vector<std::string> folders) {
        udevRuleFolders_ = std::move(folders);
    }

  private:
    void showNotice();

    EscSession& session_;
    QWidget& parent_;
    StatusLog log_;
    bool tcpAdapter_;
    AccessNoticeGate gate_;
    QMessageBox* notice_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<std::string> udevRuleFolders_;
    // The adapter's /dev node, from its last arrival.
    std::string adapterNode_;
    // Until the adapter first comes or goes, a Closed port's open result is the worker's
    // attempt at start-up.
    bool startUpAttempt_ = true;
};

}  // namespace torvik
