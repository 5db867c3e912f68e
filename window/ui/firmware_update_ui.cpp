#include "window/ui/firmware_update_ui.h"

#include <QFile>
#include <QProgressBar>

#include <algorithm>

#include "firmware/model/firmware_update.h"
#include "session/esc_session.h"
#include "window/ui/torvik_panel_dlg.h"  // the texts keep the window's translation context

namespace torvik {

namespace {

const QString kUpgradeSuffix = QStringLiteral("fwu");

HttpDeadline webDeadline() {
    return HttpClock::now() + kFirmwareWebLimit;
}

}  // namespace

FirmwareUpdateUi::FirmwareUpdateUi(EscSession& session, Prompter& prompter, QWidget& parent,
                                   QProgressBar& progress, FirmwareDbSource source,
                                   PostChosen postChosen, const EarlyNote& note)
    : session_(session),
      prompter_(prompter),
      parent_(parent),
      progress_(progress),
      http_(std::move(source.http)),
      dbUrl_(std::move(source.url)),
      postChosen_(std::move(postChosen)) {
    fetchDatabase(note);
    dialog_ = new CFirmwareUpdDialog(*this, prompter_, &parent_);
}

void FirmwareUpdateUi::fetchDatabase(const EarlyNote& note) {
    // Start-up waits for the database, but never longer than the bound; no error is shown.
    if (!http_)
        return;
    for (const std::string& line : extraCaNotices())
        note(line);
    FirmwareDb db;
    const FirmwareDbFetchResult result = FetchFirmwareDatabase(db, *http_, dbUrl_);
    session_.setFirmwareDb(std::move(db));
    if (!result.ok())
        note("firmware database not available: " + result.error);
}

DeviceIdentity FirmwareUpdateUi::updateDevice() const {
    return session_.identity();
}

const FirmwareDb& FirmwareUpdateUi::updateDatabase() const {
    return session_.firmwareDb();
}

const DataBlock& FirmwareUpdateUi::upgradeFileImage() const {
    return session_.firmware().image(ImageSource::LocalFile);
}

std::string FirmwareUpdateUi::imageUrl(size_t row) const {
    return QString::fromStdU16String(session_.firmwareDb().rows.at(row).imageUrl).toStdString();
}

bool FirmwareUpdateUi::firmwareRowReachable(size_t row) {
    if (!http_ || row == 0 || row >= session_.firmwareDb().rows.size())
        return false;
    return http_->getPrefix(imageUrl(row), kImageProbeBytes, webDeadline()).reachable();
}

void FirmwareUpdateUi::postFirmwareChosen(intptr_t choice) {
    // The user confirmed the choice now, for the ESC connected now.
    chosenOn_ = session_.connection();
    postChosen_(choice);
}

void FirmwareUpdateUi::OnFirmwareUpdate() {
    // The image chosen last is still waiting for its backup, its turn or its download.
    if (session_.firmwareJobQueued() || dialog_->downloading())
        return;
    session_.firmware().clearFirmwareFile();
    // The dialog shows at once and probes every fitting row at the same time off this thread.
    std::vector<size_t> rows;
    if (http_)
        rows = fittingFirmwareRows(session_.firmwareDb(), session_.identity().modelCode);
    dialog_->checkAndShow(rows, http_ ? http_->options() : HttpOptions{});
}

void FirmwareUpdateUi::chooseFirmware(intptr_t choice) {
    chosenOn_ = session_.connection();
    FirmwareChosen(choice);
}

void FirmwareUpdateUi::OnSelectUpgradeFile() {
    const QString path = prompter_.openFile(
        &parent_, CTorvikPanelDlg::tr("Open"),
        CTorvikPanelDlg::tr("Torvik Racing Upgrade Files (*.fwu)"), kUpgradeSuffix);
    (void)session_.firmware().loadFirmwareFile(QFile::encodeName(path).toStdString());
}

void FirmwareUpdateUi::OnStartLocalUpgrade() {
    session_.firmware().writeFirmwareFile(chosenOn_);
}

void FirmwareUpdateUi::FirmwareChosen(intptr_t choice) {
    const bool local = choice == CFirmwareUpdDialog::kLocalChoice;
    if (session_.firmwareJobQueued() || dialog_->downloading()) {
        if (!local && !dialog_->downloading())
            dialog_->reject();
        return;
    }
    if (local) {
        OnStartLocalUpgrade();
        return;
    }
    if (choice <= 0 || static_cast<size_t>(choice) >= session_.firmwareDb().rows.size() || !http_) {
        dialog_->reject();
        return;
    }
    // The download runs off this thread, with its progress in the bar; the upload follows it,
    // and a cancelled or refused download leaves the bar as it was.
    const int minimum = progress_.minimum();
    const int maximum = progress_.maximum();
    const int value = progress_.value();
    const bool shown = !progress_.isHidden();
    progress_.setVisible(true);
    progress_.setRange(0, 0);  // busy until the first bytes arrive
    dialog_->download(
        static_cast<size_t>(choice), kMaxDownloadedImage,
        [this](size_t received, size_t expected) {
            // A keep-alive answer hides the bar (link events); bytes that arrive show it again.
            progress_.setVisible(true);
            const size_t whole =
                std::min(expected != 0 ? expected : kMaxDownloadedImage, kMaxDownloadedImage);
            progress_.setRange(0, static_cast<int>(whole));
            progress_.setValue(static_cast<int>(std::min(received, whole)));
        },
        [this, minimum, maximum, value, shown, chosenOn = chosenOn_,
         url = imageUrl(static_cast<size_t>(choice))](const HttpResponse& response) {
            const auto restore = [&] {
                progress_.setRange(minimum, maximum);
                progress_.setValue(value);
                progress_.setVisible(shown);
            };
            if (response.cancelled) {
                restore();
                return;
            }
            restore();
            (void)session_.firmware().downloadArrived(response, url, chosenOn);
        });
}

}  // namespace torvik
