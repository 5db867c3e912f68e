#pragma once

#include <QDialog>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "firmware/model/firmware_db.h"
#include "firmware/model/firmware_update.h"
#include "link/data_block.h"
#include "link/device_identity.h"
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
class CFirmwareUpdDialog final : public QDialog {
    Q_OBJECT
  public:
    // The choice that names the local upgrade file.
    static constexpr intptr_t kLocalChoice = 255;
    // The longest info text and combo item text shown; longer texts are cut.
    static constexpr qsizetype kMaxInfoText = 1023;
    static constexpr qsizetype kMaxItemText = 1039;

    CFirmwareUpdDialog(FirmwareUpdHost& host, Prompter& prompter, QWidget* parent);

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

  private:
    void setInfo(const QString& text);

    FirmwareUpdHost& host_;
    Prompter& prompter_;
    QComboBox* choices_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::array<uint8_t, kMaxListedFirmwareRows> rowOfItem_{};
    uint8_t databaseItemCount_ = 0;
};

}  // namespace torvik
