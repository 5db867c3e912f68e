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
    // The image chosen last is still waiting for its backup.
    if (backupRunning_)
        return;
    link_->fileImage = DataBlock{};
    const std::vector<size_t> rows = fittingFirmwareRows(firmwareDb, identity_.modelCode);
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
    (void)loadUpgradeFile(*link_, QFile::encodeName(path).toStdString(), link_->fileImage);
}

void CTorvikPanelDlg::OnStartLocalUpgrade() {
    DataBlock& file = link_->fileImage;
    // Only a loaded file of the connected model is ever written.
    if (file.data.empty())
        return;
    if (imageModelCode(file) != identity_.modelCode) {
        appendStatusLog(
            u"The selected firmware file is for another ESC model; nothing was "
            u"written to the ESC.");
        return;
    }
    startUpload(file);
}

void CTorvikPanelDlg::FirmwareChosen(intptr_t choice) {
    if (backupRunning_)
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
        takeDownloadedImage(*link_, response, identity_.modelCode, link_->downloadedImage);
    if (!check.ok) {
        appendStatusLog(check.logLine);
        return;
    }
    startUpload(link_->downloadedImage);
}

void CTorvikPanelDlg::startUpload(DataBlock& image) {
    // The image is one of the link's blocks, which stay in place while the backup is read.
    backUpSettingsThen([this, &image] { doStartUpload(image); });
}

void CTorvikPanelDlg::doStartUpload(DataBlock& image) {
    using C = UiCommand;
    image.code = CmdWriteFirmware;
    link_->setBlocksTotal(image.count);
    // A link that stays busy for 500 ms reports WriteFailed, which the link events show.
    if (!writeFirmware(image, {FirmwareRule::Kind::DeviceModel, false, nullptr}))
        return;
    postUiCommand(C::StartProgress, intptr_t{image.count} - 1);
    postUiCommand(C::DisableFirmwareButton);
    postUiCommand(C::DisableSetupButton);
    postUiCommand(C::DisableSave);
    setMenuEnabled(kMenuDataLog, false);
}

}  // namespace torvik
