#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/tcp_adapter.h"
#include "pages/model/settings_model.h"
#include "pages/ui/settings_pages.h"
#include "platform/clock.h"
#include "platform/hid_transport.h"
#include "platform/qt/prompter.h"
#include "platform/qt/qt_event_sink.h"
#include "session/esc_session.h"
#include "window/model/status_outputs.h"
#include "window/ui/adapter_access_watch.h"
#include "window/ui/firmware_update_ui.h"
#include "window/ui/session_boxes.h"
#include "window/ui/settings_files_menu.h"
#include "window/ui/status_log_window.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSocketNotifier;

namespace torvik {

class CDataLogDialog;
class RunsController;

// Control ids of the main window's template and menu.
namespace panel_id {
inline constexpr int kStatusText = 1003;
inline constexpr int kStatusLog = 1004;
inline constexpr int kExit = 1005;
inline constexpr int kFile = 1006;
inline constexpr int kSave = 1007;
inline constexpr int kResetProfile = 1010;
inline constexpr int kProfileList = 1011;
inline constexpr int kProgress = 1012;
inline constexpr int kUpgradeFile = 1014;
inline constexpr int kTabControl = 1016;
inline constexpr int kBusy = 1021;
inline constexpr int kFirmwareUpdate = 1022;
inline constexpr int kEscSetup = 1023;
inline constexpr int kProfileGroup = 1024;
inline constexpr int kConnectionGroup = -1;

inline constexpr int kMenuZentraGt = 32771;
inline constexpr int kMenuZentraMini = 32772;
inline constexpr int kMenuZentraXl = 32773;
inline constexpr int kMenuFirmwareUpdate = 32775;
inline constexpr int kMenuHelp = 32776;
inline constexpr int kMenuDataLog = 32777;
inline constexpr int kMenuSaveSettings = 32778;
inline constexpr int kMenuLoadSettings = 32779;
inline constexpr int kMenuRestoreBackup = 32780;
inline constexpr int kMenuCopyProfile = 32781;
inline constexpr int kMenuRuns = 32782;

// Icon resources.
inline constexpr int kAppIcon = 128;
inline constexpr int kLightRed = 150;
inline constexpr int kLightGreen = 151;
inline constexpr int kLightYellow = 152;
inline constexpr int kLightOrange = 154;
}  // namespace panel_id

// The program's only top-level window. It renders the ESC session (which owns the link and
// decides what the link does), hosts the settings pages and the dialogs, forwards the user's
// requests, handles its own UI commands, and guards unsaved settings at close. Its menus' and
// dialogs' parts are collaborators it owns (the Settings menu, the firmware update, the session's
// boxes, the adapter access watch and the status log).
class CTorvikPanelDlg : public QDialog, private SessionView {
    Q_OBJECT
  public:
    static constexpr int kLightSize = 17;
    static constexpr int kCaptionGap = 100;  // ms the initialisation waits before the pages

    // The transport reaches the USB link adapter; the clock drives the link's waits; the
    // prompter shows every message box. With a TCP adapter the link uses it instead of the USB
    // adapter and USB arrivals are not watched. The firmware database is fetched before the
    // constructor returns, within kFirmwareWebLimit.
    CTorvikPanelDlg(HidTransport& transport, Prompter& prompter,
                    Clock& clock = SteadyClock::instance(), float scaleFactor = ScaleFactor(),
                    QWidget* parent = nullptr, std::optional<TcpAdapter> tcpAdapter = std::nullopt,
                    FirmwareDbSource firmwareSource = {});
    ~CTorvikPanelDlg() override;

    // Handlers of the two message channels (run when the posted events are delivered). The link
    // events go to the session.
    intptr_t OnLinkEvent(uintptr_t code, intptr_t argument);
    intptr_t OnUiCommand(uintptr_t code, intptr_t argument);
    void postUiCommand(UiCommand code, intptr_t lParam = 0) override;

    // Demo mode with a model code: 'Z' Zentra GT, 'X' Zentra Mini, 'j' Zentra XL.
    void OnDemoMode(uint8_t modelCode);

    // Arrival and removal of a HID interface (the device-change notification).
    void OnDeviceChange(const HidDeviceChange& change);

    void OnEscSetup();
    // Save: false when nothing was written (the changes stay pending; a box says why).
    bool SaveParams();
    void ResetProfile();
    void SelectProfile(int index);
    // The close request (title bar, Escape, Exit): may ask about pending changes first.
    void requestClose();

    // Status outputs.
    void setStatusLine(std::u16string_view text) override;
    void appendStatusLog(std::u16string_view text) override;
    void clearStatusLog() override;
    [[nodiscard]] const StatusOutputs& statusOutputs() const { return status_; }

    // The collaborators: the status log's history and window, the USB adapter's access notice
    // (checked on a timer while the USB adapter is used), the firmware update, the Settings
    // menu, and the session's boxes.
    [[nodiscard]] StatusLogHost& statusLog() { return *statusLogHost_; }
    [[nodiscard]] AdapterAccessWatch& accessWatch() { return *accessWatch_; }
    [[nodiscard]] FirmwareUpdateUi& firmwareUi() { return *firmwareUi_; }
    [[nodiscard]] SettingsFilesMenu& settingsFiles() { return *settingsFiles_; }
    [[nodiscard]] SessionBoxes& sessionBoxes() { return *boxes_; }

    // State, for the handlers of other parts and for tests.
    [[nodiscard]] EscSession& session() { return *session_; }
    [[nodiscard]] TorvikLinkCore& link() { return session_->link(); }
    [[nodiscard]] SettingsModel& model() { return model_; }
    [[nodiscard]] SettingsPages& pages() { return *pages_; }
    // The identity of the last identified device, taken when IdentityReceived arrived.
    [[nodiscard]] DeviceIdentity identity() const { return session_->identity(); }
    // While the worker is held after a profile reset.
    [[nodiscard]] bool linkHeld() const { return session_->linkHeld(); }
    [[nodiscard]] QWidget* control(int id) const;
    [[nodiscard]] QAction* menuItem(int id) const;
    [[nodiscard]] int connectionLightIcon() const { return connectionIcon_; }
    // The activity light shows yellow (it toggles between yellow and orange).
    [[nodiscard]] bool activityYellow() const { return activityYellow_; }
    // Yes in PENDING CHANGES: the window closes once the save has been read back.
    [[nodiscard]] bool closingAfterSave() const { return closeAfterSave_; }
    [[nodiscard]] int activityLightIcon() const { return activityIcon_; }
    [[nodiscard]] QLabel* connectionLight() const { return connectionLight_; }
    [[nodiscard]] QLabel* activityLight() const { return activityLight_; }
    [[nodiscard]] float scaleFactor() const { return scaleFactor_; }
    // The window's outer size, frame and menu bar included.
    [[nodiscard]] QSize windowSize() const { return frameGeometry().size(); }
    // Sets the outer size, keeping the top-left corner.
    void moveWindow(QSize outer);
    void DestroyControls();
    void LayoutPage();
    // The About box, modal.
    void OnHelp();
    // Menu DataLog: shows the DataLog dialog and reads the BlackBox head, then its data.
    void OnDataLog();
    [[nodiscard]] CDataLogDialog* dataLogDialog() const { return dataLogDlg_; }
    // The run library beside the DataLog dialog (run_library_hook.cpp): every BlackBox read is
    // kept with what the window knows of the ESC, and "Runs" (menu, and Runs... in the dialog)
    // opens the kept runs, also offline and in demo mode.
    void attachRunLibrary();
    [[nodiscard]] RunsController* runsController() const { return runsController_; }

    static QPixmap iconPixmap(int id, int size);
    // Testing aid: lets the automatic update write the stand-in images of a build without real
    // firmware images (to the simulator). The window title says so while it is on.
    void allowStandInFirmware(bool allow);
    [[nodiscard]] bool standInFirmwareAllowed() const {
        return session_->firmware().standInFirmwareAllowed();
    }

    // The BlackBox data block (0x95) has been read after its head block: the DataLog dialog
    // installs its summary here (head, data); without one the blocks are only kept.
    using BlackBoxSummaryHandler = std::function<void(const DataBlock&, const DataBlock&)>;
    void setBlackBoxSummaryHandler(BlackBoxSummaryHandler handler) {
        blackBoxSummaryHandler_ = std::move(handler);
    }

    void reject() override;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void buildTemplate();
    void buildMenu();
    void buildDemoMenu(QMenu& menu);
    void OnInitDialog(FirmwareDbSource firmwareSource);
    void finalClose();
    [[nodiscard]] QString caption() const;
    void onParamBlockArrived(bool demoBlocksKept);
    void onAttribTableArrived();
    void orderTabs();
    void onRefreshPages();
    void onSliderScroll(int controlId, int position);
    void onTabChanged();
    void setLight(QLabel* light, int& current, int iconId);
    void setControlVisible(int id, bool visible);
    void setControlEnabled(int id, bool enabled);
    void setMenuEnabled(int id, bool enabled);
    void applyOuterSize();
    void onDeviceNotification();

    // SessionView (panel_view.cpp): what the session shows.
    void setDemoMenuEnabled(bool enabled) override;
    void setDataLogMenuEnabled(bool enabled) override;
    void destroyControls() override { DestroyControls(); }
    void resetToOffline(bool upgrading) override {
        (void)OnUiCommand(static_cast<uintptr_t>(UiCommand::ResetToOffline),
                          upgrading ? kOfflineUpgrading : intptr_t{0});
    }
    void hideFirmwareDialog() override;
    void blackBoxRead(const DataBlock& head, const DataBlock& data) override;
    void ask(SessionBox box, unsigned connection, std::u16string_view detail) override;
    void withdraw(SessionBox box, unsigned connection) override;
    void runLater(uint32_t ms, std::function<void()> then) override;
    void stateChanged(ConnectionState state) override;

    // Hands a prepared parameter write to the session; a refused one leaves `lastRead` as the
    // last read, so the changes stay pending, and says why in a box.
    bool writeOrKeep(DataBlock block, std::vector<uint8_t> lastRead, bool holdLinkAfter);

    Prompter& prompter_;
    Clock& clock_;
    float scaleFactor_;
    QIcon appIcon_;
    StatusOutputs status_;
    // Declared before the session: the link posts through it until the session is destroyed.
    QtEventSink sink_;
    std::unique_ptr<EscSession> session_;
    SettingsModel model_;
    std::optional<TcpAdapter> tcpAdapter_;
    // Made with the window; the firmware update's once the controls exist.
    std::unique_ptr<StatusLogHost> statusLogHost_;
    std::unique_ptr<SettingsFilesMenu> settingsFiles_;
    std::unique_ptr<SessionBoxes> boxes_;
    std::unique_ptr<AdapterAccessWatch> accessWatch_;
    std::unique_ptr<FirmwareUpdateUi> firmwareUi_;

    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    std::map<int, QWidget*> controls_;
    std::map<int, QAction*> menuItems_;
    QLabel* statusText_ = nullptr;
    QListWidget* statusLog_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QComboBox* profileList_ = nullptr;
    TabControl* tabControl_ = nullptr;
    CTabDialog* tabDialog_ = nullptr;
    CDataLogDialog* dataLogDlg_ = nullptr;
    RunsController* runsController_ = nullptr;
    std::unique_ptr<SettingsPages> pages_;
    QLabel* connectionLight_ = nullptr;
    QLabel* activityLight_ = nullptr;
    int connectionIcon_ = 0;
    int activityIcon_ = 0;
    std::map<int, QPixmap> lights_;
    unsigned builtPagesGeneration_ = 0;
    bool closing_ = false;
    // The outer size last asked for and the frame it was computed with; the frame is known
    // only once the window is shown (and decorated), so the size is applied again then.
    QSize requestedOuter_;
    QSize appliedFrame_;
    BlackBoxSummaryHandler blackBoxSummaryHandler_;
    // Watches the USB port's notification handle; declared after the session, so it goes first.
    std::unique_ptr<QSocketNotifier> deviceNotifier_;
    // The activity light shows yellow (it toggles between yellow and orange).
    bool activityYellow_ = false;
    // Yes in PENDING CHANGES: the window closes once the save has been read back.
    bool closeAfterSave_ = false;
};

}  // namespace torvik
