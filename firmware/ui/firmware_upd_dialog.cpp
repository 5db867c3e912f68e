/*
 * Shows the modeless Firmware Update dialog and keeps its list, info text and buttons in step with
 * web requests run on a NetworkWorker. checkAndShow probes the given database rows and passes the
 * rows chosen from the answers to fill. fill lists them, then the local item, and ShowFirmwareInfo
 * probes the selected row again before enabling Update. OnUpdate hands the choice to the host, and
 * for a database row the host then calls download. Worker callbacks arrive on another thread, are
 * queued in a mutex-guarded inbox and are handled in customEvent, where only the current request_
 * id is acted on.
 */
#include "firmware/ui/firmware_upd_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

#include <utility>

#include "link/device_codes.h"
#include "platform/qt/dialog_units.h"
#include "platform/utf8_text.h"

namespace torvik {

using namespace firmware_id;

namespace {

constexpr int kTemplateFontPoints = 11;
constexpr int kTemplateWidth = 191;  // dialog units
constexpr int kTemplateHeight = 178;

// Registered on the first call only; the static keeps one type id, so deliver posts and
// customEvent matches the same value.
QEvent::Type inboxEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The dialog's fixed texts, in the language of the panel.
QString localItemText() {
    return CFirmwareUpdDialog::tr("Update by local file...");
}
QString notAvailableText() {
    return CFirmwareUpdDialog::tr(
        "The auto firmware update is not available. \n\nThe Torvik Panel needs the internet "
        "connection to connect to Torvik Firmware Database. \n\nPlease select \"Update by local "
        "file\" to update firmware.");
}
QString checkingText() {
    return CFirmwareUpdDialog::tr("Checking the firmware database...");
}
QString selectFileText() {
    return CFirmwareUpdDialog::tr("\nPlease select a file.");
}
QString mismatchText() {
    return CFirmwareUpdDialog::tr(
        "You have selected a mismatched firmware. \n\nPlease select a matching firmware file or "
        "contact Torvik Racing for assistance.");
}
QString noticeTitle() {
    return CFirmwareUpdDialog::tr("UPDATE NOTICE");
}
QString noticeText() {
    return CFirmwareUpdDialog::tr(
        "WARNING:\nFlashing the firmware in your Torvik ESC will reset all settings to default and "
        "require recalibration.");
}

QString qs(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

}  // namespace

CFirmwareUpdDialog::CFirmwareUpdDialog(FirmwareUpdHost& host, Prompter& prompter, QWidget* parent)
    : QDialog(parent), host_(host), prompter_(prompter) {
    setWindowTitle(tr("Firmware Update"));
    setModal(false);
    setFont(dialogFont(kTemplateFontPoints));
    const DialogUnits units(font());

    auto* group = new QGroupBox(tr("Firmware Infomation"), this);
    group->setGeometry(units.rect(7, 22, 177, 137));

    choices_ = new QComboBox(this);
    choices_->setObjectName(QString::number(kChoices));
    choices_->setAccessibleName(tr("Firmware to write"));
    QRect comboRect = units.rect(7, 7, 133, 30);
    // A drop-down combo box's template height is that of its open list.
    comboRect.setHeight(choices_->sizeHint().height());
    choices_->setGeometry(comboRect);

    update_ = new QPushButton(tr("&Update"), this);
    update_->setObjectName(QString::number(kUpdate));
    update_->setGeometry(units.rect(144, 7, 40, 12));
    update_->setDefault(true);

    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setGeometry(units.rect(144, 160, 40, 14));
    cancel_->setAutoDefault(false);

    info_ = new QLabel(QStringLiteral("Static"), this);
    info_->setObjectName(QString::number(kInfo));
    info_->setGeometry(units.rect(9, 36, 173, 119));
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_->setWordWrap(true);
    // Database texts come from the web: never read as markup.
    info_->setTextFormat(Qt::PlainText);

    // The template's full size in dialog units, turned into pixels by the dialog font, fixes the
    // window size.
    const QRect full = units.rect(0, 0, kTemplateWidth, kTemplateHeight);
    setFixedSize(full.size());

    // activated fires only on a user choice, not on setCurrentIndex, so fill calls
    // ShowFirmwareInfo itself.
    connect(choices_, &QComboBox::activated, this, [this] { ShowFirmwareInfo(); });
    connect(update_, &QPushButton::clicked, this, [this] { OnUpdate(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// The worker ends (and cancels) its requests before the dialog's members go.
CFirmwareUpdDialog::~CFirmwareUpdDialog() = default;

void CFirmwareUpdDialog::checkAndShow(const std::vector<size_t>& rows, const HttpOptions& options) {
    // A running download is never replaced by a new check; the dialog is then neither refilled nor
    // raised.
    if (downloading())
        return;
    // Ends an earlier probe so its late answer cannot refill the list.
    endRequest();
    // With no rows nothing is probed: fill lists only the local item and shows the not-available
    // text.
    if (rows.empty()) {
        fill({});
    } else {
        // The worker is made once, so only the options of the first non-empty call are used.
        if (!network_)
            network_ = std::make_unique<NetworkWorker>(options);
        for (int i = choices_->count() - 1; i >= 0; --i)
            choices_->removeItem(i);
        // Reset at once so a selection or Update during the probes cannot map an item to a row of
        // the old list.
        databaseItemCount_ = 0;
        rowOfItem_.fill(0);
        setInfo(checkingText());
        update_->setEnabled(false);
        std::vector<HttpRequest> probes;
        probes.reserve(rows.size());
        for (const size_t r : rows)
            probes.push_back({imageUrl(r), kImageProbeBytes, true});
        startRequest(std::move(probes), [this, rows](std::vector<HttpResponse> responses) {
            fill(listedFirmwareRows(rows, responses));
        });
    }
    show();
    raise();
}

void CFirmwareUpdDialog::download(size_t row, size_t maxBytes, DownloadProgress progress,
                                  DownloadDone done) {
    // Row 0 is never an image; fill and ShowFirmwareInfo read it as the header. The failure
    // reaches `done` before this call returns.
    if (!network_ || row == 0 || row >= host_.updateDatabase().rows.size()) {
        hide();
        HttpResponse none;
        none.error = "no database image";
        done(none);
        return;
    }
    update_->setEnabled(false);
    choices_->setEnabled(false);
    // Stored before the request starts so endWait can still answer `done` with a cancelled
    // response.
    downloadDone_ = std::move(done);
    startRequest(
        {{imageUrl(row), maxBytes, false}},
        [this](std::vector<HttpResponse> responses) {
            // Cleared before hide(): the hideEvent that hide() raises calls endWait, which would
            // otherwise call `done` a second time.
            const DownloadDone finish = std::exchange(downloadDone_, {});
            choices_->setEnabled(true);
            hide();
            finish(responses.front());
        },
        std::move(progress));
}

void CFirmwareUpdDialog::reject() {
    // The cancelled response goes out first; QDialog::reject then hides, and the endWait in
    // hideEvent finds nothing left to do.
    endWait();
    QDialog::reject();
}

void CFirmwareUpdDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Spontaneous hides come from the window system, such as minimizing, and leave the request
    // running.
    if (!event->spontaneous())
        endWait();
}

void CFirmwareUpdDialog::endWait() {
    endRequest();
    choices_->setEnabled(true);
    // Emptied before the call, so a re-entrant endWait or hide inside `finish` finds no callback.
    if (const DownloadDone finish = std::exchange(downloadDone_, {})) {
        HttpResponse cancelled;
        cancelled.cancelled = true;
        cancelled.error = "cancelled";
        finish(cancelled);
    }
}

std::string CFirmwareUpdDialog::imageUrl(size_t row) const {
    // at() throws for a row outside the database; the callers check the row first.
    return QString::fromStdU16String(host_.updateDatabase().rows.at(row).imageUrl).toStdString();
}

void CFirmwareUpdDialog::startRequest(std::vector<HttpRequest> requests,
                                      std::function<void(std::vector<HttpResponse>)> then,
                                      DownloadProgress progress) {
    // Only one request runs at a time, so its id alone tells current deliveries from stale ones.
    endRequest();
    then_ = std::move(then);
    progress_ = std::move(progress);
    // The worker calls back on its thread; what it gives is handed to this one.
    NetworkWorker::Progress onProgress;
    // Probes pass no progress, so the worker gets no progress callback and sends no progress
    // deliveries.
    if (progress_) {
        onProgress = [this](NetworkWorker::RequestId id, size_t received, size_t expected) {
            deliver({id, false, {}, received, expected});
        };
    }
    // Every request shares one deadline, kFirmwareWebLimit from now.
    request_ = network_->start(
        std::move(requests), HttpClock::now() + kFirmwareWebLimit,
        [this](NetworkWorker::RequestId id, std::vector<HttpResponse> responses) {
            deliver({id, true, std::move(responses), 0, 0});
        },
        std::move(onProgress));
}

// Runs on the worker's thread.
void CFirmwareUpdDialog::deliver(Delivery delivery) {
    {
        const std::lock_guard lock(inboxMutex_);
        inbox_.push_back(std::move(delivery));
    }
    // postEvent is thread-safe and takes the event; the inbox's lock orders its contents.
    QCoreApplication::postEvent(this, new QEvent(inboxEvent()));
}

void CFirmwareUpdDialog::customEvent(QEvent* event) {
    if (event->type() != inboxEvent()) {
        QDialog::customEvent(event);
        return;
    }
    // Swapped out under the lock, so callbacks run without holding it and the worker can keep
    // queueing.
    std::vector<Delivery> deliveries;
    {
        const std::lock_guard lock(inboxMutex_);
        deliveries.swap(inbox_);
    }
    for (Delivery& d : deliveries) {
        // A request that was ended (or replaced) meanwhile is ignored.
        if (d.id != request_)
            continue;
        if (!d.done) {
            if (progress_)
                progress_(d.received, d.expected);
            continue;
        }
        // Cleared before `then` runs, because `then` may start a new request (fill leads to
        // ShowFirmwareInfo); later deliveries of the old id in this batch are then skipped.
        request_ = 0;
        progress_ = {};
        const auto then = std::exchange(then_, {});
        then(std::move(d.responses));
    }
}

void CFirmwareUpdDialog::endRequest() {
    // Without a worker no request has been started.
    if (request_ != 0 && network_)
        network_->cancel(request_);
    request_ = 0;
    then_ = {};
    progress_ = {};
}

void CFirmwareUpdDialog::fill(const std::vector<size_t>& rows) {
    for (int i = choices_->count() - 1; i >= 0; --i)
        choices_->removeItem(i);
    databaseItemCount_ = 0;
    rowOfItem_.fill(0);
    const FirmwareDb& db = host_.updateDatabase();
    for (const size_t r : rows) {
        // rowOfItem_ holds at most kMaxListedFirmwareRows items; later rows are dropped.
        if (databaseItemCount_ == kMaxListedFirmwareRows)
            break;
        if (r == 0 || r >= db.rows.size())
            continue;
        const FirmwareDbEntry& row = db.rows[r];
        const QString item = tr("%1 Version %2")
                                 .arg(QString::fromStdString(oneLineText(row.name)),
                                      QString::fromStdString(oneLineText(row.version)))
                                 .left(kMaxItemText);
        choices_->addItem(item);
        // Item i maps to database row rowOfItem_[i].
        rowOfItem_[databaseItemCount_++] = static_cast<uint8_t>(r);
    }
    // The local item is always last, at index databaseItemCount_.
    choices_->addItem(localItemText());
    // With no database items the local item is selected, but the file dialog is not opened since
    // ShowFirmwareInfo is not called.
    if (databaseItemCount_ == 0) {
        setInfo(notAvailableText());
        choices_->setCurrentIndex(0);
        update_->setEnabled(false);
        return;
    }
    choices_->setCurrentIndex(0);
    ShowFirmwareInfo();
}

void CFirmwareUpdDialog::ShowFirmwareInfo() {
    const int sel = choices_->currentIndex();
    if (sel < 0)
        return;
    // With 2 rows listed, items 0 and 1 are database rows and item 2 is the local file.
    if (sel == databaseItemCount_) {
        endRequest();
        update_->setEnabled(false);
        host_.OnSelectUpgradeFile();
        const DataBlock& file = host_.upgradeFileImage();
        if (file.data.empty()) {
            setInfo(selectFileText());
        } else if (imageModelCode(file) == host_.updateDevice().modelCode) {
            const DeviceIdentity version = DeviceIdentity::FromInfo(file.info);
            setInfo(tr("\nLocal file selected: Version: %1").arg(qs(version.shortVersion())));
            update_->setEnabled(true);
        } else {
            setInfo(mismatchText());
        }
        return;
    }
    // Here sel < databaseItemCount_, so the index is within rowOfItem_.
    const size_t r = rowOfItem_[static_cast<size_t>(sel)];
    if (r == 0 || r >= host_.updateDatabase().rows.size() || !network_) {
        setInfo(notAvailableText());
        update_->setEnabled(false);
        return;
    }
    // The row's image is asked for again: it may have gone since the list was made.
    setInfo(checkingText());
    update_->setEnabled(false);
    startRequest(
        {{imageUrl(r), kImageProbeBytes, true}}, [this, r](std::vector<HttpResponse> responses) {
            const FirmwareDb& db = host_.updateDatabase();
            // The database may have changed while waiting, so r is checked again.
            if (r >= db.rows.size() || !responses.front().reachable()) {
                setInfo(notAvailableText());
                return;
            }
            // Row 0 gives the labels: with header detail "Info" the text begins "Info: " and then
            // the row's detail.
            const FirmwareDbEntry& header = db.rows[0];
            const FirmwareDbEntry& row = db.rows[r];
            setInfo(QStringLiteral("%1: %2\n\n%3:\n%4")
                        .arg(qs(header.detail), qs(row.detail), qs(header.notes), qs(row.notes)));
            update_->setEnabled(true);
        });
}

void CFirmwareUpdDialog::OnUpdate() {
    const int sel = choices_->currentIndex();
    // Nothing happens unless the current item was checked and enabled Update.
    if (sel < 0 || !update_->isEnabled())
        return;
    const DeviceIdentity device = host_.updateDevice();
    // The warning is skipped in recovery mode or for the Cordex model code.
    if (device.featureLevel != kRecoveryModeLevel && device.modelCode != kCordexModelCode) {
        const Prompter::Answer answer =
            prompter_.ask(this, noticeTitle(), noticeText(), Prompter::Buttons::OkCancel,
                          Prompter::Icon::Information);
        if (answer != Prompter::Answer::Ok)
            return;
    }
    // With 3 rows listed, selecting item 3 gives kLocalChoice (255) and item 1 gives
    // rowOfItem_[1].
    const intptr_t choice =
        sel == databaseItemCount_ ? kLocalChoice : rowOfItem_[static_cast<size_t>(sel)];
    host_.postFirmwareChosen(choice);
    // A database image is downloaded while the dialog stays open (download()).
    if (choice == kLocalChoice) {
        // A database choice keeps the dialog open with its controls disabled, ready for
        // download().
        hide();
    } else {
        update_->setEnabled(false);
        choices_->setEnabled(false);
    }
}

void CFirmwareUpdDialog::setInfo(const QString& text) {
    // Notes end their lines with CR LF; the label breaks at LF alone.
    QString shown = text.left(kMaxInfoText);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    info_->setText(shown);
}

}  // namespace torvik
