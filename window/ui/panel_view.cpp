// How the main window shows what the session reports: menu items, the firmware dialog, the
// BlackBox summary, the session's boxes and its delayed work. A box is opened after the event
// that asked for it, never inside a link event's handler, stays open until answered, and its
// answer names the connection it was asked for.
#include <QAction>
#include <QTimer>

#include "datalog/ui/datalog_dialog.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

constexpr const char* kUpdateNoticeText = QT_TRANSLATE_NOOP(
    "torvik::CTorvikPanelDlg",
    "Your ESC needs an update to enable all features within the Torvik Panel software.\n\nClick "
    "OK to install the update or click Cancel to exit without installing the update.\n\n\n"
    "WARNING:\nFlashing the firmware in your Torvik ESC will reset all settings to default and "
    "require recalibration.");
constexpr const char* kCompletionText = QT_TRANSLATE_NOOP(
    "torvik::CTorvikPanelDlg",
    "Congratulations!\n\nYour Torvik ESC is ready for use with the new Torvik Panel "
    "Software.\n\nPlease note that you need to update your Cordex firmware to version V2.1 in "
    "order to connect Cordex properly with the Torvik ESC.\n\nYou can use this Torvik Panel "
    "Software to perform the Cordex firmware update.");
constexpr const char* kBackupText = QT_TRANSLATE_NOOP(
    "torvik::CTorvikPanelDlg",
    "The ESC's settings could not be backed up before the firmware update (%1).\n\nFlashing the "
    "firmware resets all settings to default. Flash anyway?");
constexpr const char* kCheckFailedText = QT_TRANSLATE_NOOP(
    "torvik::CTorvikPanelDlg",
    "%1\n\nThe ESC does not run the firmware that was written. Keep the ESC connected and "
    "powered, and write the firmware again with Firmware Update. If the ESC does not start, "
    "connect it in recovery mode and write it again.\n\nThe settings backup taken before the "
    "update stays in the backup folder (Settings > Restore Backup).");
constexpr const char* kResumeText = QT_TRANSLATE_NOOP(
    "torvik::CTorvikPanelDlg",
    "%1\n\nThe ESC may not work until it has the whole image. Write the same image again "
    "now?\n\nKeep the ESC connected and powered until the write is done. The settings backup "
    "taken before that update is offered for restore afterwards. If you answer No, the panel "
    "offers it again the next time this ESC is connected.");

}  // namespace

void CTorvikPanelDlg::setDataLogMenuEnabled(bool enabled) {
    setMenuEnabled(kMenuDataLog, enabled);
}

void CTorvikPanelDlg::hideFirmwareDialog() {
    firmwareDialog_->hide();
}

void CTorvikPanelDlg::blackBoxRead(const DataBlock& head, const DataBlock& data) {
    if (blackBoxSummaryHandler_)
        blackBoxSummaryHandler_(head, data);
}

void CTorvikPanelDlg::ask(SessionBox box, unsigned connection, std::u16string_view detail) {
    // Opened after the event that asked for it, never inside a link event's handler.
    QMetaObject::invokeMethod(
        this,
        [this, box, connection, text = QString::fromStdU16String(std::u16string(detail))] {
            showBox(box, connection, text);
        },
        Qt::QueuedConnection);
}

void CTorvikPanelDlg::withdraw(SessionBox box, unsigned connection) {
    if (sessionBox_ && sessionBoxFor_ == std::pair{box, connection})
        sessionBox_.reset();
}

void CTorvikPanelDlg::showBox(SessionBox box, unsigned connection, const QString& detail) {
    using A = Prompter::Answer;
    using B = Prompter::Buttons;
    using I = Prompter::Icon;
    // Withdrawn before it could show.
    const std::optional<OwedBoxView> owed = session_->boxShown();
    if (!owed || owed->box != box || owed->connection != connection)
        return;
    struct Look {
        QString title;
        QString text;
        B buttons;
        I icon;
    };
    Look look;
    switch (box) {
        case SessionBox::UpdateNotice:
            look = {tr("UPDATE NOTICE"), tr(kUpdateNoticeText), B::OkCancel, I::Information};
            break;
        case SessionBox::UpdateCompleted:
            look = {tr("UPDATE COMPLETED"), tr(kCompletionText), B::Ok, I::Information};
            break;
        case SessionBox::BackupFailed:
            look = {tr("SETTINGS BACKUP"), tr(kBackupText).arg(detail), B::YesNo, I::Warning};
            break;
        case SessionBox::FirmwareCheckFailed:
            look = {tr("FIRMWARE CHECK FAILED"), tr(kCheckFailedText).arg(detail), B::Ok,
                    I::Warning};
            break;
        case SessionBox::ResumeFlash:
            look = {tr("FIRMWARE UPDATE NOT FINISHED"), tr(kResumeText).arg(detail), B::YesNo,
                    I::Warning};
            break;
    }
    // The box stays until it is answered or the session withdraws it; the answer names the
    // connection it was asked for.
    sessionBoxFor_ = {box, connection};
    sessionBox_ = prompter_.open(
        this, look.title, look.text, look.buttons, look.icon, [this, box, connection](A answer) {
            sessionBox_.reset();
            session_->answer(box, connection, answer == A::Ok || answer == A::Yes);
        });
}

void CTorvikPanelDlg::runLater(uint32_t ms, std::function<void()> then) {
    if (ms == 0) {
        QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(static_cast<int>(ms), Qt::PreciseTimer, this, std::move(then));
}

void CTorvikPanelDlg::stateChanged(ConnectionState) {
    updateSettingsMenu();
    // The question before closing asked about a write that has ended meanwhile.
    if (closeQuestion_ && !session_->firmwareBeingWritten()) {
        closeQuestion_.reset();
        appendStatusLog(u"The firmware write has ended; the window stays open.");
    }
}

}  // namespace torvik
