#pragma once

#include <QDialog>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "firmware/model/firmware_db.h"
#include "firmware/model/firmware_update.h"
#include "link/data_block.h"
#include "link/device_identity.h"
#include "platform/http/network_worker.h"
#include "platform/qt/prompter.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace torvik {

// Control ids of the Firmware Update dialog.
namespace firmware_id {
inline constexpr int kChoices = 1026;
inline constexpr int kUpdate = 1027;
inline constexpr int kInfo = 1028;
}  // namespace firmware_id

// What the update dialog needs of the main window.
class FirmwareUpdHost {
  public:
    virtual ~FirmwareUpdHost() = default;
    // The connected device as last identified.
    [[nodiscard]] virtual DeviceIdentity updateDevice() const = 0;
    [[nodiscard]] virtual const FirmwareDb& updateDatabase() const = 0;
    // One bounded request of the row's image; true when it answers with status 200.
    [[nodiscard]] virtual bool firmwareRowReachable(size_t row) = 0;
    // Shows the open-file dialog and loads the chosen file into the upgrade file image.
    virtual void OnSelectUpgradeFile() = 0;
    [[nodiscard]] virtual const DataBlock& upgradeFileImage() const = 0;
    // Hands the choice (a database row, or kLocalFirmwareChoice) to the window as
    // UiCommand::FirmwareChosen.
    virtual void postFirmwareChosen(intptr_t choice) = 0;
};

// The modeless "Firmware Update" dialog: the database images that fit the connected model and
// the local file item, information on the selection, and the confirmation before an update.
// Its web requests (the rows' probes, the selection's request, the download) run on a network
// worker; the dialog shows that it waits, and Cancel ends the wait at once.
class CFirmwareUpdDialog final : public QDialog {
    Q_OBJECT
  public:
    // The choice that names the local upgrade file.
    static constexpr intptr_t kLocalChoice = 255;
    // The longest info text and combo item text shown; longer texts are cut.
    static constexpr qsizetype kMaxInfoText = 1023;
    static constexpr qsizetype kMaxItemText = 1039;

    CFirmwareUpdDialog(FirmwareUpdHost& host, Prompter& prompter, QWidget* parent);
    ~CFirmwareUpdDialog() override;

    // Shows the dialog at once and probes the images of `rows` together with `options`; the
    // info text says the database is being checked, with Update disabled, until the list is
    // filled with the rows that answered.
    void checkAndShow(const std::vector<size_t>& rows, const HttpOptions& options);

    using DownloadProgress = std::function<void(size_t received, size_t expected)>;
    using DownloadDone = std::function<void(const HttpResponse&)>;
    // Downloads the image of database row `row` (at most maxBytes) while the dialog stays open:
    // `progress` as bytes arrive, then the dialog hides and `done` gets the response. Cancel (or
    // closing the dialog) stops the download; `done` then gets a cancelled response at once.
    // Everything runs on the window's thread.
    void download(size_t row, size_t maxBytes, DownloadProgress progress, DownloadDone done);
    // A request of the dialog runs; a download in particular.
    [[nodiscard]] bool waiting() const { return request_ != 0; }
    [[nodiscard]] bool downloading() const { return static_cast<bool>(downloadDone_); }

    // Cancel and the window's close button: ends any request, then hides the dialog. Hidden by
    // the window (the link was lost), it ends its requests as well.
    void reject() override;

    // Rebuilds the list: the reachable database rows (at most kMaxListedFirmwareRows are taken),
    // then the local item; selects the first item and shows its information, or the
    // not-available text when no row is listed.
    void fill(const std::vector<size_t>& rows);
    // Information on the current selection; for the local item the file dialog opens first.
    void ShowFirmwareInfo();
    // The Update button: asks for confirmation (unless the device is in recovery mode or is the
    // Cordex adapter), hands the choice to the window and hides the dialog.
    void OnUpdate();

    [[nodiscard]] const std::array<uint8_t, kMaxListedFirmwareRows>& rowOfItem() const {
        return rowOfItem_;
    }
    [[nodiscard]] uint8_t databaseItemCount() const { return databaseItemCount_; }
    [[nodiscard]] QComboBox* choices() const { return choices_; }
    [[nodiscard]] QLabel* info() const { return info_; }
    [[nodiscard]] QPushButton* updateButton() const { return update_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

  protected:
    // Delivers what the network worker handed over.
    void customEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // A request's progress or its end, handed from the worker's thread to the window's.
    struct Delivery {
        NetworkWorker::RequestId id = 0;
        bool done = false;
        std::vector<HttpResponse> responses;
        size_t received = 0;
        size_t expected = 0;
    };
    void deliver(Delivery delivery);

    void setInfo(const QString& text);
    [[nodiscard]] std::string imageUrl(size_t row) const;
    // Starts `requests` on the worker (ending any request of the dialog that runs); `then` gets
    // the responses on the window's thread unless the request was ended first.
    void startRequest(std::vector<HttpRequest> requests,
                      std::function<void(std::vector<HttpResponse>)> then,
                      DownloadProgress progress = {});
    void endRequest();
    // Ends the request; a download's `done` gets a cancelled response.
    void endWait();

    FirmwareUpdHost& host_;
    Prompter& prompter_;
    QComboBox* choices_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::array<uint8_t, kMaxListedFirmwareRows> rowOfItem_{};
    uint8_t databaseItemCount_ = 0;
    std::mutex inboxMutex_;
    std::vector<Delivery> inbox_;
    // Declared after the inbox: the worker ends, and stops delivering, before the inbox goes.
    std::unique_ptr<NetworkWorker> network_;
    NetworkWorker::RequestId request_ = 0;  // the request that runs; 0 when none
    std::function<void(std::vector<HttpResponse>)> then_;
    DownloadProgress progress_;
    DownloadDone downloadDone_;
};

}  // namespace torvik
