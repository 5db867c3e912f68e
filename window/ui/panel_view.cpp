// How the main window shows what the session reports: menu items, the firmware dialog, the
// BlackBox summary, the session's boxes (through SessionBoxes) and its delayed work.
#include <QAction>
#include <QTimer>

#include "datalog/ui/datalog_dialog.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

void CTorvikPanelDlg::setDataLogMenuEnabled(bool enabled) {
    setMenuEnabled(kMenuDataLog, enabled);
}

void CTorvikPanelDlg::hideFirmwareDialog() {
    firmwareUi_->dialog().hide();
}

void CTorvikPanelDlg::blackBoxRead(const DataBlock& head, const DataBlock& data) {
    if (blackBoxSummaryHandler_)
        blackBoxSummaryHandler_(head, data);
}

void CTorvikPanelDlg::ask(SessionBox box, unsigned connection, std::u16string_view detail) {
    boxes_->ask(box, connection, detail);
}

void CTorvikPanelDlg::withdraw(SessionBox box, unsigned connection) {
    boxes_->withdraw(box, connection);
}

void CTorvikPanelDlg::runLater(uint32_t ms, std::function<void()> then) {
    if (ms == 0) {
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, this, std::move(then));
}

void CTorvikPanelDlg::stateChanged(ConnectionState) {
    settingsFiles_->update();
    boxes_->stateChanged();
}

}  // namespace torvik
