#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "firmware/ui/firmware_upd_dialog.h"
#include "platform/http/http_client.h"
#include "platform/qt/prompter.h"

class QProgressBar;
class QWidget;

namespace torvik {

class EscSession;

// Where the firmware database comes from: the client makes every web request of the window (the
// database at start-up and the update dialog's requests). Without a client the window has no
// database and the update dialog offers the local file alone.
struct FirmwareDbSource {
    std::unique_ptr<HttpClient> http;
    std::string url;
};

// The main window's part of the firmware update: the database at start-up, the Firmware Update
// dialog (whose host it is), the local upgrade file, the download of a chosen database image and
// the start of the upload, which the session guards.
class FirmwareUpdateUi final : public FirmwareUpdHost {
  public:
    // Start-up lines, logged before the status list exists.
    using EarlyNote = std::function<void(const std::string&)>;
    // Posts UiCommand::FirmwareChosen with the choice.
    using PostChosen = std::function<void(intptr_t choice)>;

    // Fetches the database (within kFirmwareWebLimit; no error is shown), then makes the dialog.
    // `progress` is the window's bar, which shows a download.
    FirmwareUpdateUi(EscSession& session, Prompter& prompter, QWidget& parent,
                     QProgressBar& progress, FirmwareDbSource source, PostChosen postChosen,
                     const EarlyNote& note);

    // The Firmware Update button and menu item: opens the dialog.
    void OnFirmwareUpdate();
    // The dialog's choice, as UiCommand::FirmwareChosen: loads the image and starts the upload.
    void FirmwareChosen(intptr_t choice);
    // The user confirmed `choice` now (as the dialog's Update does): the image goes to the ESC
    // connected now, and to no other.
    void chooseFirmware(intptr_t choice);
    // The open-file dialog; the chosen file becomes the session's upgrade file image.
    void OnSelectUpgradeFile() override;
    void OnStartLocalUpgrade();
    [[nodiscard]] CFirmwareUpdDialog& dialog() { return *dialog_; }

    // FirmwareUpdHost
    [[nodiscard]] DeviceIdentity updateDevice() const override;
    [[nodiscard]] const FirmwareDb& updateDatabase() const override;
    [[nodiscard]] bool firmwareRowReachable(size_t row) override;
    [[nodiscard]] const DataBlock& upgradeFileImage() const override;
    void postFirmwareChosen(intptr_t choice) override;

  private:
    void fetchDatabase(const EarlyNote& note);
    // The image address of a database row (row 0 is the header row and never names a model).
    [[nodiscard]] std::string imageUrl(size_t row) const;

    EscSession& session_;
    Prompter& prompter_;
    QWidget& parent_;
    QProgressBar& progress_;
    std::unique_ptr<HttpClient> http_;
    std::string dbUrl_;
    PostChosen postChosen_;
    CFirmwareUpdDialog* dialog_ = nullptr;
    // The connection on which the user last confirmed a choice in the dialog.
    unsigned chosenOn_ = 0;
};

}  // namespace torvik
