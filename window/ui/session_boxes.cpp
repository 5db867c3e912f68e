/*
 * Shows the boxes the ESC session waits on, and the question asked before the window closes during
 * a firmware write. ask only queues show on the parent's event loop. show then checks with the
 * session that the same box is still owed for the same connection, picks the box's look, opens it
 * through the Prompter and keeps its handle. An answer drops that handle and goes back to the
 * session together with the connection it was asked for. withdraw and stateChanged drop a handle
 * once the session no longer wants that box or question. The texts are marked in the window's
 * translation context and looked up only when a box opens.
 */
#include "window/ui/session_boxes.h"

#include <QCoreApplication>
#include <QObject>

#include "session/esc_session.h"
#include "window/ui/torvik_panel_dlg.h"  // the texts keep the window's translation context

namespace torvik {

namespace {

// Each text is only marked here for translation; translated() looks it up when the box opens. The
// session's detail fills the %1 in three of the texts.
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

// A text marked above, in the window's translation context.
QString translated(const char* text) {
    // The context must equal the one given to QT_TRANSLATE_NOOP above; with any other context the
    // lookup finds nothing and returns the English text.
    return QCoreApplication::translate("torvik::CTorvikPanelDlg", text);
}

}  // namespace

SessionBoxes::SessionBoxes(EscSession& session, Prompter& prompter, QWidget& parent, StatusLog log)
    : session_(session), prompter_(prompter), parent_(parent), log_(std::move(log)) {}

// The detail is copied into a QString inside the capture because the string_view is not guaranteed
// to outlive this call, and the lambda runs later.
void SessionBoxes::ask(SessionBox box, unsigned connection, std::u16string_view detail) {
    // Opened after the event that asked for it, never inside a link event's handler.
    QMetaObject::invokeMethod(
        &parent_,
        [this, box, connection, text = QString::fromStdU16String(std::u16string(detail))] {
            // The session may have withdrawn or replaced the box before this runs; show checks for
            // that, not ask.
            show(box, connection, text);
        },
        Qt::QueuedConnection);
}

// Only the box on screen for this exact box and connection is dropped. A withdraw for another box,
// or one for an earlier connection, leaves the current box open. A box that is still queued is
// stopped by the check in show instead.
void SessionBoxes::withdraw(SessionBox box, unsigned connection) {
    if (sessionBox_ && sessionBoxFor_ == std::pair{box, connection})
        sessionBox_.reset();
}

void SessionBoxes::show(SessionBox box, unsigned connection, const QString& detail) {
    using A = Prompter::Answer;
    using B = Prompter::Buttons;
    using I = Prompter::Icon;
    // Withdrawn before it could show.
    const std::optional<OwedBoxView> owed = session_.boxShown();
    // The session reports which box it still owes. Nothing opens if it owes none, or if it owes
    // another box or owes this one for another connection.
    if (!owed || owed->box != box || owed->connection != connection)
        return;
    struct Look {
        QString title;
        QString text;
        B buttons;
        I icon;
    };
    Look look;
    // UpdateNotice and UpdateCompleted ignore the detail. The other three cases put it into the %1
    // of their text.
    switch (box) {
        case SessionBox::UpdateNotice:
            look = {CTorvikPanelDlg::tr("UPDATE NOTICE"), translated(kUpdateNoticeText),
                    B::OkCancel, I::Information};
            break;
        case SessionBox::UpdateCompleted:
            look = {CTorvikPanelDlg::tr("UPDATE COMPLETED"), translated(kCompletionText), B::Ok,
                    I::Information};
            break;
        case SessionBox::BackupFailed:
            look = {CTorvikPanelDlg::tr("SETTINGS BACKUP"), translated(kBackupText).arg(detail),
                    B::YesNo, I::Warning};
            break;
        case SessionBox::FirmwareCheckFailed:
            look = {CTorvikPanelDlg::tr("FIRMWARE CHECK FAILED"),
                    translated(kCheckFailedText).arg(detail), B::Ok, I::Warning};
            break;
        case SessionBox::ResumeFlash:
            look = {CTorvikPanelDlg::tr("FIRMWARE UPDATE NOT FINISHED"),
                    translated(kResumeText).arg(detail), B::YesNo, I::Warning};
            break;
    }
    // The box stays until it is answered or the session withdraws it; the answer names the
    // connection it was asked for.
    sessionBoxFor_ = {box, connection};
    // The handle kept here is what sessionBoxOpen reports and what withdraw compares against
    // sessionBoxFor_.
    sessionBox_ =
        prompter_.open(&parent_, look.title, look.text, look.buttons, look.icon,
                       [this, box, connection](A answer) {
                           // The handle is dropped before the session hears the answer, so the box
                           // no longer counts as open while the session reacts. Only Ok or Yes
                           // counts as agreement; every other answer is passed on as false.
                           sessionBox_.reset();
                           session_.answer(box, connection, answer == A::Ok || answer == A::Yes);
                       });
}

void SessionBoxes::askCloseDuringWrite(std::function<void()> close) {
    // The write goes on while the question is open; No is the default.
    closeQuestion_ = prompter_.open(
        &parent_, CTorvikPanelDlg::tr("FIRMWARE UPDATE RUNNING"),
        CTorvikPanelDlg::tr("A firmware update is being written; closing now leaves the ESC "
                            "unusable until it is finished. Close anyway?"),
        Prompter::Buttons::YesNo, Prompter::Icon::Warning,
        [this, close = std::move(close)](Prompter::Answer answer) {
            closeQuestion_.reset();
            // Any answer but Yes keeps the window open, and the write goes on.
            if (answer != Prompter::Answer::Yes)
                return;
            // This English line is the same as one in the session text table, so it can be shown
            // in the panel's language like the session's own lines.
            log_(
                u"Closed while the firmware was written; the panel offers to finish "
                u"the write when the ESC is next connected.");
            close();
        },
        /*defaultNo=*/true);
}

void SessionBoxes::stateChanged() {
    // The question before closing asked about a write that has ended meanwhile.
    if (closeQuestion_ && !session_.firmwareBeingWritten()) {
        // Only when the session no longer writes firmware does the question go; in every other
        // state change it stays open.
        closeQuestion_.reset();
        log_(u"The firmware write has ended; the window stays open.");
    }
}

}  // namespace torvik
