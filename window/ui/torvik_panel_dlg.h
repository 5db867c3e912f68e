#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnose/access_notice.h"
#include "firmware/model/firmware_db.h"
#include "firmware/model/firmware_guard.h"
#include "firmware/ui/firmware_upd_dialog.h"
#include "link/device_identity.h"
#include "link/tcp_adapter.h"
#include "link/torvik_link_core.h"
#include "pages/model/settings_model.h"
#include "pages/model/window_flags.h"
#include "pages/ui/settings_pages.h"
#include "platform/clock.h"
#include "platform/hid_transport.h"
#include "platform/http/http_client.h"
#include "platform/qt/prompter.h"
#include "platform/qt/qt_event_sink.h"
#include "settings/model/settings_file.h"
#include "window/model/status_history.h"
#include "window/model/status_outputs.h"
#include "window/ui/ui_command.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QTimer;

namespace torvik {

class CDataLogDialog;
class RunsController;
class StatusLogWindow;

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

// Where the firmware database comes from: the client makes every web request of the window (the
// database at start-up and the update dialog's requests). Without a client the window has no
// database and the update dialog offers the local file alone.
struct FirmwareDbSource {
    std::unique_ptr<HttpClient> http;
    std::string url;
};

// The program's only top-level window. It owns the link, hosts the settings pages, receives the
// link's events and its own UI commands as posted events, and guards unsaved settings at close.
class CTorvikPanelDlg : public QDialog, private FirmwareUpdHost {
    Q_OBJECT
  public:
    static constexpr int kLightSize = 17;
    static constexpr int kCaptionGap = 100;  // ms the initialisation waits before the pages
    // How long the link worker is held after a profile reset at feature level 254 or 255.
    static constexpr int kResetHoldMs = 800;

    // The transport reaches the USB link adapter; the clock drives the link's waits; the
    // prompter shows every message box. With a TCP adapter the link uses it instead of the USB
    // adapter and USB arrivals are not watched. The firmware database is fetched before the
    // constructor returns, within kFirmwareWebLimit.
    CTorvikPanelDlg(HidTransport& transport, Prompter& prompter,
                    Clock& clock = SteadyClock::instance(), float scaleFactor = ScaleFactor(),
                    QWidget* parent = nullptr, std::optional<TcpAdapter> tcpAdapter = std::nullopt,
                    FirmwareDbSource firmwareSource = {});
    ~CTorvikPanelDlg() override;

    // Handlers of the two message channels (run when the posted events are delivered).
    intptr_t OnLinkEvent(uintptr_t code, intptr_t argument);
    intptr_t OnUiCommand(uintptr_t code, intptr_t argument);
    void postUiCommand(UiCommand code, intptr_t lParam = 0);

    // Demo mode with a model code: 'Z' Zentra GT, 'X' Zentra Mini, 'j' Zentra XL.
    void OnDemoMode(uint8_t modelCode);
    // Loads the demo "BIN" items of a model into the link's two blocks; false when missing.
    bool LoadDemoTables(uint8_t modelCode);

    // Arrival and removal of a HID interface (the device-change notification).
    void OnDeviceChange(const HidDeviceChange& change);

    void OnEscSetup();
    void SaveParams();
    void ResetProfile();
    void SelectProfile(int index);
    // The close request (title bar, Escape, Exit): may ask about pending changes first.
    void requestClose();

    // Status outputs.
    void setStatusLine(std::u16string_view text);
    void appendStatusLog(std::u16string_view text);
    void clearStatusLog();
    [[nodiscard]] const StatusOutputs& statusOutputs() const { return status_; }
    // Every status log line with its time, kept across clearing; the Status Log window shows it.
    [[nodiscard]] const StatusHistory& statusHistory() const { return statusHistory_; }
    // Opens (first creating) the Status Log window.
    void showStatusLog();
    // The Status Log window; null until it was first opened.
    [[nodiscard]] StatusLogWindow* statusLogWindow() const { return statusLogWindow_; }
    [[nodiscard]] QAction* statusLogMenuItem() const { return statusLogAction_; }

    // How the last attempt to open the USB adapter went: a denied adapter gets one status log
    // line and one notice per plug-in. Runs on a timer while the USB adapter is used.
    void checkAdapterAccess();
    // The denied-access notice; null until first shown.
    [[nodiscard]] QMessageBox* accessNotice() const { return accessNotice_; }
    // Where the notice looks for the udev rule (udev's own folders unless set).
    void setUdevRuleFolders(std::vector<std::string> folders) {
        udevRuleFolders_ = std::move(folders);
    }

    // State, for the handlers of other parts and for tests.
    [[nodiscard]] WindowFlags& flags() { return flags_; }
    [[nodiscard]] TorvikLinkCore& link() { return *link_; }
    [[nodiscard]] SettingsModel& model() { return model_; }
    [[nodiscard]] SettingsPages& pages() { return *pages_; }
    // The identity of the last identified device, taken when IdentityReceived arrived.
    [[nodiscard]] DeviceIdentity identity() const { return identity_; }
    // While the worker is held after a profile reset.
    [[nodiscard]] bool linkHeld() const { return linkHeld_; }
    [[nodiscard]] QWidget* control(int id) const;
    [[nodiscard]] QAction* menuItem(int id) const;
    [[nodiscard]] int connectionLightIcon() const { return connectionIcon_; }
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
    [[nodiscard]] bool standInFirmwareAllowed() const { return standInFirmwareAllowed_; }

    // Firmware update: the Firmware Update button and menu item open the dialog; its choice
    // comes back as UI command 65 (FirmwareChosen), which loads the image and starts the upload.
    void OnFirmwareUpdate();
    void FirmwareChosen(intptr_t choice);
    // The open-file dialog; the chosen file goes into the link's fileImage.
    void OnSelectUpgradeFile() override;
    void OnStartLocalUpgrade();
    // Starts the firmware write of a loaded image block.
    void startUpload(DataBlock& image);
    [[nodiscard]] CFirmwareUpdDialog& firmwareDialog() { return *firmwareDialog_; }
    [[nodiscard]] HttpClient* httpClient() { return http_.get(); }
    // The BlackBox data block (0x95) has been read after its head block: the DataLog dialog
    // installs its summary here (head, data); without one the blocks are only kept.
    using BlackBoxSummaryHandler = std::function<void(const DataBlock&, const DataBlock&)>;
    void setBlackBoxSummaryHandler(BlackBoxSummaryHandler handler) {
        blackBoxSummaryHandler_ = std::move(handler);
    }

    // Settings menu: settings files, backups and profile copies (settings_handlers.cpp).
    void OnSaveSettingsFile();
    void OnLoadSettingsFile();
    void OnRestoreBackup();
    void OnCopyProfileFromFile();
    // Where backups go; BackupStore::defaultFolder() unless set (tests set it).
    void setBackupFolder(std::filesystem::path folder) {
        backupFolderOverride_ = std::move(folder);
    }
    [[nodiscard]] std::optional<std::filesystem::path> backupFolder() const;
    // The backup taken before the running (or last completed) firmware write, if any.
    [[nodiscard]] std::optional<std::filesystem::path> lastBackup() const;
    // Runs the settings dialogs (comparison, backup list, profile choice) modally and returns
    // their result; exec() unless set, so tests can look at a dialog and answer it.
    using SettingsDialogRunner = std::function<int(QDialog&)>;
    void setSettingsDialogRunner(SettingsDialogRunner runner) {
        settingsDialogRunner_ = std::move(runner);
    }
    // Whether the Settings menu's items are usable now.
    [[nodiscard]] bool settingsMenuUsable() const;

    // The firmware database: row 0 is the header row and never names a model.
    FirmwareDb firmwareDb;

  public:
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
    void setDemoMenuEnabled(bool enabled);
    void OnInitDialog();
    void finalClose();
    void OnLinkLost();
    void OnIdentityReceived();
    void OnReadDone(uint8_t code);
    void OnWriteDone(uint8_t code);
    void startEmbeddedWrite();
    // Writes a loaded firmware image (0x81 or 0x88) after the check that its rule chose it for
    // the connected ESC; a refusal writes nothing and says why. False when nothing was started.
    bool writeFirmware(DataBlock& image, const FirmwareRule& rule);
    // The identification's view of the update owed from before: a carried second stage goes on
    // only for the ESC that took the first, an accepted update only for the ESC it was written to.
    void checkUpdateCarriedOver();
    [[nodiscard]] bool embeddedImagesUsable() const;
    [[nodiscard]] QString caption() const;
    void OnReadTimeout(intptr_t argument);
    void holdLinkAfterReset();
    [[nodiscard]] bool paramBlockBusy() const {
        return paramReadRunning_ || paramWriteRunning_ || settingsReadThen_ != nullptr;
    }
    [[nodiscard]] bool pagesTransferRunning() const {
        return paramReadRunning_ || paramWriteRunning_ || attribReadRunning_;
    }
    void onParamBlockArrived();
    void onAttribTableArrived();
    void onRefreshPages();
    void onSliderScroll(int controlId, int position);
    void onTabChanged();
    void setLight(QLabel* light, int& current, int iconId);
    void setControlVisible(int id, bool visible);
    void setControlEnabled(int id, bool enabled);
    void setMenuEnabled(int id, bool enabled);
    void applyOuterSize();
    void startRead(DataBlock& block, uint8_t code);
    void onDeviceNotification();
    void addStatusLogMenuItem();
    void refreshStatusLogWindow();
    void startAccessWatch();
    void noteAdapterChange(const HidDeviceChange& change);
    void onAdapterOpenResult(HidOpenFailure failure);
    void showAccessNotice();
    void fetchFirmwareDatabase();
    [[nodiscard]] std::string imageUrl(size_t row) const;
    void doStartUpload(DataBlock& image);

    // Settings files and backups (settings_handlers.cpp).
    enum class SettingsRead { Done, Failed, LinkLost };
    using SettingsReadThen = std::function<void(SettingsRead)>;
    void buildSettingsMenu(QMenu& menu);
    void updateSettingsMenu();
    void readSettingsBlocks(SettingsReadThen then);
    void startQueuedSettingsRead();
    void finishSettingsRead(SettingsRead result);
    [[nodiscard]] bool settingsReadOwns(intptr_t code) const;
    void onSettingsReadDone(uint8_t code);
    void onSettingsReadFailed(uint8_t code);
    void onSettingsReadTimeout(intptr_t argument);
    [[nodiscard]] bool pagesHoldFreshBlocks() const;
    void saveSettingsFrom(uint8_t readCode, const std::vector<uint8_t>& params,
                          const std::vector<uint8_t>& attribTable);
    void loadAndOffer(const QString& path, const QString& title);
    // The file at `path`, or none after a box saying why it cannot be loaded.
    std::optional<settings::SettingsFile> loadSettingsOrSay(const QString& path,
                                                            const QString& title);
    // Reads the ESC's blocks and runs `then` when `file` fits them; otherwise a box says why,
    // starting with `misfit`.
    void readAndCheckFit(const settings::SettingsFile& file, const QString& title,
                         const QString& misfit, std::function<void()> then);
    int runSettingsDialog(QDialog& dialog);
    void offerBlockWrite(const settings::SettingsFile& file, const std::vector<uint8_t>& newBlock,
                         uint8_t writeCode, const QString& title, const QString& question);
    void writeSettingsBlock(const std::vector<uint8_t>& block, uint8_t writeCode);
    void backUpSettingsThen(std::function<void()> write);
    void firmwareWriteStarted();
    void firmwareWriteEnded(bool completed);
    void offerRestore();
    void settingsBox(const QString& title, const QString& text, Prompter::Icon icon);

    // FirmwareUpdHost
    [[nodiscard]] DeviceIdentity updateDevice() const override { return identity_; }
    [[nodiscard]] const FirmwareDb& updateDatabase() const override { return firmwareDb; }
    [[nodiscard]] bool firmwareRowReachable(size_t row) override;
    [[nodiscard]] const DataBlock& upgradeFileImage() const override { return link_->fileImage; }
    void postFirmwareChosen(intptr_t choice) override;

    Prompter& prompter_;
    Clock& clock_;
    float scaleFactor_;
    QIcon appIcon_;
    WindowFlags flags_;
    StatusOutputs status_;
    // Declared before the link: the link posts through it until the link is destroyed.
    QtEventSink sink_;
    std::unique_ptr<TorvikLinkCore> link_;
    SettingsModel model_;
    std::optional<TcpAdapter> tcpAdapter_;
    DeviceIdentity identity_;
    std::unique_ptr<HttpClient> http_;
    std::string firmwareDbUrl_;
    CFirmwareUpdDialog* firmwareDialog_ = nullptr;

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
    QString upgradeFilePath_;
    bool closing_ = false;
    // The outer size last asked for and the frame it was computed with; the frame is known
    // only once the window is shown (and decorated), so the size is applied again then.
    QSize requestedOuter_;
    QSize appliedFrame_;
    // A parameter write runs: the worker reads paramBlock until WriteDone or WriteFailed.
    bool paramWriteRunning_ = false;
    // A parameter read runs: the worker fills paramBlock until ReadDone or ReadFailed.
    bool paramReadRunning_ = false;
    bool linkHeld_ = false;
    bool standInFirmwareAllowed_ = false;
    // Counts identifications and link losses: a box shown during one can tell it is stale.
    unsigned connectionSerial_ = 0;
    // Offline resets after a link loss whose posted commands have not all run yet; an identity
    // arriving meanwhile waits behind them.
    unsigned offlineResetsPending_ = 0;
    BlackBoxSummaryHandler blackBoxSummaryHandler_;
    // Watches the USB port's notification handle; declared after the link, so it goes first.
    std::unique_ptr<QSocketNotifier> deviceNotifier_;

    StatusHistory statusHistory_;
    StatusLogWindow* statusLogWindow_ = nullptr;
    QAction* statusLogAction_ = nullptr;
    AccessNoticeGate accessGate_;
    QMessageBox* accessNotice_ = nullptr;
    QTimer* accessTimer_ = nullptr;
    std::vector<std::string> udevRuleFolders_;
    // The adapter's /dev node, from its last arrival.
    std::string adapterNode_;

    // Reads for settings files and backups fill blocks of their own, so the pages' blocks and
    // state stay as they are; their events are routed by settingsReadThen_ being set.
    DataBlock settingsParams_;
    DataBlock settingsAttrib_;
    uint8_t settingsParamsCode_ = 0;  // the read code that filled settingsParams_
    SettingsReadThen settingsReadThen_;
    // Waits for a pages transfer to end before it starts.
    SettingsReadThen queuedSettingsRead_;
    // The pages' attribute table read runs (the parameter read has its own mark).
    bool attribReadRunning_ = false;
    // From the start of a firmware write (0x81, 0x88) to its end or failure.
    bool firmwareWriteRunning_ = false;
    // A backup is being taken before a firmware write.
    bool backupRunning_ = false;
    // The automatic update's write that runs: its image and whether it is a stage-one image.
    std::optional<EmbeddedWrite> embeddedWriteRunning_;
    bool firstStageRunning_ = false;
    // Kept across link losses. The embedded image the accepted update wrote whole, to which ESC;
    // the second stage owed to the ESC that took a first stage (or reported 0xF0).
    std::optional<EmbeddedWrite> acceptedUpdateWrite_;
    std::optional<PendingSecondStage> pendingSecondStage_;
    std::u16string modelName_;
    std::optional<std::filesystem::path> backupFolderOverride_;
    struct TakenBackup {
        std::filesystem::path path;
        settings::SettingsFile file;
    };
    // Taken before the running firmware write; offered for restore once it completed.
    std::optional<TakenBackup> backupBeforeWrite_;
    std::optional<TakenBackup> restoreOffer_;
    SettingsDialogRunner settingsDialogRunner_;
    // Until the adapter first comes or goes, a Closed port's open result is the worker's
    // attempt at start-up.
    bool startUpAttempt_ = true;
};

}  // namespace torvik
