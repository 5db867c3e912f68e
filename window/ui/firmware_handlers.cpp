// The main window's part of the firmware update: the database at start-up, opening the update
// dialog, the local upgrade file, the download of a chosen database image and the upload start.
#include <QAction>
#include <QFile>
#include <QLoggingCategory>

#include "firmware/model/firmware_update.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

Q_DECLARE_LOGGING_CATEGORY(lcStatus)

namespace {

const QString kOpenCaption = QStringLiteral("Open");
const QString kUpgradeFilter = QStringLiteral("Torvik Racing Upgrade Files (*.fwu)");
const QString kUpgradeSuffix = QStringLiteral("fwu");

HttpDeadline webDeadline() {
    return HttpClock::now() + kFirmwareWebLimit;
}

}  // namespace

void CTorvikPanelDlg::fetchFirmwareDatabase() {
    // Start-up waits for the database, but never longer than the bound; no error is shown.
    if (!http_)
        return;
    const FirmwareDbFetchResult result =
        FetchFirmwareDatabase(firmwareDb, *http_, firmwareDbUrl_, kFirmwareWebLimit);
    if (!result.ok())
        qCInfo(lcStatus).noquote()
            << "firmware database not available:" << QString::fromStdString(result.error);
}

std::string CTorvikPanelDlg::imageUrl(size_t row) const {
    return QString::fromStdU16String(firmwareDb.rows.at(row).imageUrl).toStdString();
}

bool CTorvikPanelDlg::firmwareRowReachable(size_t row) {
    if (!http_ || row == 0 || row >= firmwareDb.rows.size())
        return false;
    return http_->getPrefix(imageUrl(row), kImageProbeBytes, webDeadline()).reachable();
}

void CTorvikPanelDlg::postFirmwareChosen(intptr_t choice) {
    postUiCommand(UiCommand::FirmwareChosen, choice);
}

void CTorvikPanelDlg::OnFirmwareUpdate() {
    // The image chosen last is still waiting for its backup or its turn.
    if (session_->firmwareJobQueued())
        return;
    link().fileImage = DataBlock{};
    const std::vector<size_t> rows = fittingFirmwareRows(firmwareDb, identity().modelCode);
    std::vector<size_t> listed;
    if (http_ && !rows.empty()) {
        // Every fitting row is probed at the same time, so the window waits for the slowest
        // answer (at most the bound), not for their sum.
        std::vector<std::string> urls;
        urls.reserve(rows.size());
        for (const size_t r : rows)
            urls.push_back(imageUrl(r));
        listed =
            listedFirmwareRows(rows, http_->getPrefixAll(urls, kImageProbeBytes, webDeadline()));
    }
    firmwareDialog_->fill(listed);
    firmwareDialog_->show();
    firmwareDialog_->raise();
}

void CTorvikPanelDlg::OnSelectUpgradeFile() {
    const QString path = prompter_.openFile(this, kOpenCaption, kUpgradeFilter, kUpgradeSuffix);
    (void)loadUpgradeFile(link(), QFile::encodeName(path).toStdString(), link().fileImage);
}

void CTorvikPanelDlg::OnStartLocalUpgrade() {
    session_->writeFirmwareFile();
}

void CTorvikPanelDlg::FirmwareChosen(intptr_t choice) {
    if (session_->firmwareJobQueued())
        return;
    if (choice == CFirmwareUpdDialog::kLocalChoice) {
        OnStartLocalUpgrade();
        return;
    }
    if (choice <= 0 || static_cast<size_t>(choice) >= firmwareDb.rows.size() || !http_)
        return;
    const HttpResponse response =
        http_->get(imageUrl(static_cast<size_t>(choice)), kMaxDownloadedImage, webDeadline());
    const DownloadCheck check =
        takeDownloadedImage(link(), response, identity().modelCode, link().downloadedImage);
    if (!check.ok) {
        appendStatusLog(check.logLine);
        return;
    }
    session_->writeDownloadedFirmware();
}

}  // namespace torvik
