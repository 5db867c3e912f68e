// The main window's part of the firmware update: the database at start-up, opening the update
// dialog, the local upgrade file, the download of a chosen database image and the upload start.
#include <QAction>
#include <QFile>
#include <QLoggingCategory>
#include <QProgressBar>
#include <algorithm>
#include <chrono>

#include "firmware/model/firmware_update.h"
#include "platform/http/http_client.h"
#include "platform/utf8_text.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

Q_DECLARE_LOGGING_CATEGORY(lcStatus)

namespace {

const QString kUpgradeSuffix = QStringLiteral("fwu");

HttpDeadline webDeadline() {
    return HttpClock::now() + kFirmwareWebLimit;
}

}  // namespace

void CTorvikPanelDlg::fetchFirmwareDatabase() {
    // Start-up waits for the database, but never longer than the bound; no error is shown.
    if (!http_)
        return;
    // Logged before the status list exists: kept for the Status Log window and standard error.
    const auto note = [this](const std::string& line) {
        statusHistory_.append(std::chrono::system_clock::now(),
                              QString::fromStdString(line).toStdU16String());
        qCInfo(lcStatus).noquote() << QString::fromStdString(terminalText(line));
    };
    for (const std::string& line : extraCaNotices())
        note(line);
    FirmwareDb db;
    const FirmwareDbFetchResult result = FetchFirmwareDatabase(db, *http_, firmwareDbUrl_);
    session_->setFirmwareDb(std::move(db));
    if (!result.ok())
        note("firmware database not available: " + result.error);
}

std::string CTorvikPanelDlg::imageUrl(size_t row) const {
    return QString::fromStdU16String(session_->firmwareDb().rows.at(row).imageUrl).toStdString();
}

bool CTorvikPanelDlg::firmwareRowReachable(size_t row) {
    if (!http_ || row == 0 || row >= session_->firmwareDb().rows.size())
        return false;
    return http_->getPrefix(imageUrl(row), kImageProbeBytes, webDeadline()).reachable();
}

void CTorvikPanelDlg::postFirmwareChosen(intptr_t choice) {
    // The user confirmed the choice now, for the ESC connected now.
    firmwareChosenOn_ = session_->connection();
    postUiCommand(UiCommand::FirmwareChosen, choice);
}

void CTorvikPanelDlg::OnFirmwareUpdate() {
    // The image chosen last is still waiting for its backup, its turn or its download.
    if (session_->firmwareJobQueued() || firmwareDialog_->downloading())
        return;
    session_->clearFirmwareFile();
    // The dialog shows at once and probes every fitting row at the same time off this thread.
    std::vector<size_t> rows;
    if (http_)
        rows = fittingFirmwareRows(session_->firmwareDb(), identity().modelCode);
    firmwareDialog_->checkAndShow(rows, http_ ? http_->options() : HttpOptions{});
}

void CTorvikPanelDlg::chooseFirmware(intptr_t choice) {
    firmwareChosenOn_ = session_->connection();
    FirmwareChosen(choice);
}

void CTorvikPanelDlg::OnSelectUpgradeFile() {
    const QString path = prompter_.openFile(
        this, tr("Open"), tr("Torvik Racing Upgrade Files (*.fwu)"), kUpgradeSuffix);
    (void)session_->loadFirmwareFile(QFile::encodeName(path).toStdString());
}

void CTorvikPanelDlg::OnStartLocalUpgrade() {
    session_->writeFirmwareFile(firmwareChosenOn_);
}

void CTorvikPanelDlg::FirmwareChosen(intptr_t choice) {
    const bool local = choice == CFirmwareUpdDialog::kLocalChoice;
    if (session_->firmwareJobQueued() || firmwareDialog_->downloading()) {
        if (!local && !firmwareDialog_->downloading())
            firmwareDialog_->reject();
        return;
    }
    if (local) {
        OnStartLocalUpgrade();
        return;
    }
    if (choice <= 0 || static_cast<size_t>(choice) >= session_->firmwareDb().rows.size() ||
        !http_) {
        firmwareDialog_->reject();
        return;
    }
    // The download runs off this thread, with its progress in the bar; the upload follows it,
    // and a cancelled or refused download leaves the bar as it was.
    const int minimum = progress_->minimum();
    const int maximum = progress_->maximum();
    const int value = progress_->value();
    const bool shown = !progress_->isHidden();
    setControlVisible(kProgress, true);
    progress_->setRange(0, 0);  // busy until the first bytes arrive
    firmwareDialog_->download(
        static_cast<size_t>(choice), kMaxDownloadedImage,
        [this](size_t received, size_t expected) {
            // A keep-alive answer hides the bar (link events); bytes that arrive show it again.
            setControlVisible(kProgress, true);
            const size_t whole =
                std::min(expected != 0 ? expected : kMaxDownloadedImage, kMaxDownloadedImage);
            progress_->setRange(0, static_cast<int>(whole));
            progress_->setValue(static_cast<int>(std::min(received, whole)));
        },
        [this, minimum, maximum, value, shown, chosenOn = firmwareChosenOn_,
         url = imageUrl(static_cast<size_t>(choice))](const HttpResponse& response) {
            const auto restore = [&] {
                progress_->setRange(minimum, maximum);
                progress_->setValue(value);
                setControlVisible(kProgress, shown);
            };
            if (response.cancelled) {
                restore();
                return;
            }
            restore();
            (void)session_->downloadArrived(response, url, chosenOn);
        });
}

}  // namespace torvik
