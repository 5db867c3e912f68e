/*
 * Runs the main panel window. The constructor builds the collaborators around one ESC session,
 * then the menu bar, then the control template measured in dialog units, then OnInitDialog, which
 * needs the controls and starts the link. Link events and UI commands both arrive as posted events
 * and are dispatched in event(). Status text goes to the status label, the list box, the log
 * history and standard error. Closing goes through requestClose, which may ask about a firmware
 * write or unsaved settings before finalClose sets closing_ and ends the dialog.
 */
#include "window/ui/torvik_panel_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSocketNotifier>

#include <array>

#include "datalog/ui/datalog_dialog.h"
#include "firmware/model/embedded_catalogue.h"
#include "platform/qt/dialog_units.h"
#include "platform/utf8_text.h"
#include "torvik/build_config.h"
#include "window/ui/about_dlg.h"
#include "window/ui/session_texts.h"

namespace torvik {

using namespace panel_id;

// Every status log line also goes to standard error, for a panel started from a terminal.
Q_LOGGING_CATEGORY(lcStatus, "torvik.status", QtInfoMsg)

namespace {

// Point size of the dialog font; DialogUnits measures that font, so every template rectangle
// scales with it.
constexpr int kTemplateFontPoints = 11;
constexpr int kTemplateWidth = 287;  // dialog units; LayoutPage gives the real size at once
constexpr int kTemplateHeight = 197;

const QString kCaption =
    QStringLiteral("Torvik Racing Wireless Patch  ") + QLatin1String(build::kVersionText);

// Picks the widget class buildTemplate makes for a row; LeftButton is a push button whose text is
// left-aligned.
enum class Kind { Static, GroupBox, Progress, Tab, Button, LeftButton, Combo, ListBox };

// One control of the template: id keys controls_, and visible and enabled are applied after its
// geometry is set.
struct ControlTemplate {
    int id;
    Kind kind;
    const char* text;
    int x, y, width, height;  // dialog units
    bool visible;
    bool enabled;
};

// Template 102. Later controls lie above earlier ones; group boxes are sent to the back.
constexpr std::array<ControlTemplate, 15> kTemplate = {{
    {kStatusText, Kind::Static, "Static", 24, 15, 109, 10, true, true},
    {kBusy, Kind::Static, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Busy"), 24, 26, 19, 8, true,
     true},
    {kConnectionGroup, Kind::GroupBox,
     QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Connection Status"), 7, 3, 129, 36, true, true},
    {kProgress, Kind::Progress, "", 7, 39, 129, 6, false, false},
    {kTabControl, Kind::Tab, "", 7, 50, 273, 140, true, true},
    {kFirmwareUpdate, Kind::Button, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Firmware Update"),
     147, 7, 70, 20, true, true},
    {kEscSetup, Kind::Button, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "ESC Setup"), 225, 7, 54,
     20, true, true},
    {kProfileGroup, Kind::GroupBox, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Select Profile"),
     147, 3, 132, 25, true, true},
    {kProfileList, Kind::Combo, "", 151, 13, 123, 30, false, true},
    {kResetProfile, Kind::Button, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Reset Profile"),
     147, 31, 50, 12, false, true},
    {kSave, Kind::Button, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Save"), 200, 31, 26, 12,
     false, true},
    {kExit, Kind::Button, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Exit"), 244, 31, 35, 12,
     true, true},
    {kUpgradeFile, Kind::LeftButton, " Select Upgrade File Here.", 242, 69, 36, 14, false, false},
    {kFile, Kind::Button, QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "File..."), 240, 92, 32, 14,
     false, true},
    {kStatusLog, Kind::ListBox, "", 237, 135, 32, 27, false, true},
}};

// The two indicator lights: pixel rectangles (left, top, right, bottom) before scaling.
constexpr std::array<int, 4> kConnectionLightRect = {25, 36, 42, 53};
constexpr std::array<int, 4> kActivityLightRect = {25, 61, 42, 78};

// Scales both corners and truncates, then pulls right and bottom in by one, because QRect(QPoint,
// QPoint) includes its bottom-right point. At scale 1.5, {25, 36, 42, 53} gives 37, 54, 63 and 79,
// so the rect runs from (37,54) to (62,78): 26 by 25 pixels.
QRect scaledRect(const std::array<int, 4>& r, float scale) {
    const auto s = [scale](int v) { return static_cast<int>(static_cast<float>(v) * scale); };
    return QRect(QPoint(s(r[0]), s(r[1])), QPoint(s(r[2]) - 1, s(r[3]) - 1));
}

// Copies the view with its explicit length, so the text needs no terminating zero.
QString qs(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// sink_ is initialised before session_ because the session posts through it. The window is handed
// to the session as its SessionView.
CTorvikPanelDlg::CTorvikPanelDlg(HidTransport& transport, Prompter& prompter, Clock& clock,
                                 float scaleFactor, QWidget* parent,
                                 std::optional<TcpAdapter> tcpAdapter,
                                 FirmwareDbSource firmwareSource)
    : QDialog(parent),
      prompter_(prompter),
      clock_(clock),
      scaleFactor_(scaleFactor),
      sink_(*this),
      session_(
          std::make_unique<EscSession>(transport, clock, sink_, static_cast<SessionView&>(*this))),
      tcpAdapter_(std::move(tcpAdapter)) {
    // Collaborators log through this, so their lines reach the list box, the history and standard
    // error alike.
    const auto log = [this](std::u16string_view line) { appendStatusLog(line); };
    // Made first: buildMenu adds its menu item, and appendStatusLog appends to it.
    statusLogHost_ = std::make_unique<StatusLogHost>(prompter_, *this);
    settingsFiles_ = std::make_unique<SettingsFilesMenu>(*session_, model_, prompter_, *this, log);
    boxes_ = std::make_unique<SessionBoxes>(*session_, prompter_, *this, log);
    // The watch is told whether a TCP adapter replaces the USB one.
    accessWatch_ =
        std::make_unique<AdapterAccessWatch>(*session_, *this, log, tcpAdapter_.has_value());
    appIcon_ = QIcon(QStringLiteral(":/icons/%1.svg").arg(kAppIcon));
    setWindowTitle(QStringLiteral("Torvik Panel"));
    // Must precede buildTemplate, whose DialogUnits reads font().
    setFont(dialogFont(kTemplateFontPoints));
    // buildMenu runs before buildTemplate, whose final resize adds the menu bar's height.
    // OnInitDialog comes last because it uses progress_, statusLog_ and tabControl_.
    buildMenu();
    buildTemplate();
    OnInitDialog(std::move(firmwareSource));
}

CTorvikPanelDlg::~CTorvikPanelDlg() {
    // The notifier watches a descriptor held by the session's link, so it goes before
    // session_.reset().
    deviceNotifier_.reset();
    // The rows are children of the page dialog; drop them while it still exists.
    pages_->DestroyControls();
    // Stop the worker before the sink it posts through goes away.
    session_.reset();
}

// Each action carries its id in setData and is recorded in menuItems_, where setMenuEnabled finds
// it. The Settings menu adds its items to the same map.
void CTorvikPanelDlg::buildMenu() {
    menuBar_ = new QMenuBar(this);
    buildDemoMenu(*menuBar_->addMenu(tr("&Demo Mode")));
    const auto add = [this](QAction* action, int id) {
        action->setData(id);
        menuItems_[id] = action;
    };
    add(menuBar_->addAction(tr("&Firmware Update"), this,
                            [this] { firmwareUi_->OnFirmwareUpdate(); }),
        kMenuFirmwareUpdate);
    QAction* dataLog = menuBar_->addAction(tr("Data&Log"), this, [this] { OnDataLog(); });
    add(dataLog, kMenuDataLog);
    // DataLog starts disabled.
    dataLog->setEnabled(false);
    settingsFiles_->build(*menuBar_->addMenu(tr("&Settings")), menuItems_);
    add(menuBar_->addAction(tr("&Help"), this, [this] { OnHelp(); }), kMenuHelp);
    statusLogHost_->addMenuItem(*menuBar_);
}

// Controls are created in template order as children of client_, so later rows stack above earlier
// ones. Each is recorded in controls_ under its id.
void CTorvikPanelDlg::buildTemplate() {
    client_ = new QWidget(this);
    const DialogUnits units(font());
    for (const ControlTemplate& t : kTemplate) {
        // The status line's placeholder is replaced at once; every other text is translated.
        const QString text = t.id == kStatusText ? QString() : tr(t.text);
        QWidget* w = nullptr;
        switch (t.kind) {
            case Kind::Static: {
                auto* label = new QLabel(text, client_);
                label->setTextFormat(Qt::PlainText);  // the status line names outside models
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = label;
                break;
            }
            case Kind::GroupBox:
                w = new QGroupBox(text, client_);
                break;
            case Kind::Progress: {
                auto* bar = new QProgressBar(client_);
                bar->setTextVisible(false);
                bar->setRange(0, 100);
                bar->setValue(0);
                progress_ = bar;
                w = bar;
                break;
            }
            case Kind::Tab:
                tabControl_ = new TabControl(client_);
                w = tabControl_;
                break;
            case Kind::Button:
            case Kind::LeftButton: {
                auto* button = new QPushButton(text, client_);
                button->setAutoDefault(false);
                if (t.kind == Kind::LeftButton)
                    button->setStyleSheet(QStringLiteral("text-align: left;"));
                w = button;
                break;
            }
            case Kind::Combo: {
                profileList_ = new QComboBox(client_);
                w = profileList_;
                break;
            }
            case Kind::ListBox: {
                statusLog_ = new QListWidget(client_);
                w = statusLog_;
                break;
            }
        }
        // Template position and size converted from dialog units with the current font.
        QRect r = units.rect(t.x, t.y, t.width, t.height);
        // A drop-down combo box's template height is that of its open list.
        if (t.kind == Kind::Combo)
            r.setHeight(w->sizeHint().height());
        w->setGeometry(r);
        if (auto* label = qobject_cast<QLabel*>(w))
            growToText(*label);
        w->setVisible(t.visible);
        w->setEnabled(t.enabled);
        // Created before the controls inside them, group boxes would otherwise stay above;
        // lowering keeps those controls visible.
        if (t.kind == Kind::GroupBox)
            w->lower();
        // kConnectionGroup is -1, still a distinct key.
        controls_[t.id] = w;
    }
    // The kStatusText row is Kind::Static, so this widget is a QLabel.
    statusText_ = static_cast<QLabel*>(controls_.at(kStatusText));

    // These casts rely on each id's row being a Button or LeftButton kind.
    connect(static_cast<QPushButton*>(controls_.at(kExit)), &QPushButton::clicked, this,
            [this] { requestClose(); });
    connect(static_cast<QPushButton*>(controls_.at(kEscSetup)), &QPushButton::clicked, this,
            [this] { OnEscSetup(); });
    connect(static_cast<QPushButton*>(controls_.at(kSave)), &QPushButton::clicked, this,
            [this] { SaveParams(); });
    connect(static_cast<QPushButton*>(controls_.at(kResetProfile)), &QPushButton::clicked, this,
            [this] { ResetProfile(); });
    connect(static_cast<QPushButton*>(controls_.at(kFirmwareUpdate)), &QPushButton::clicked, this,
            [this] { firmwareUi_->OnFirmwareUpdate(); });
    // Hidden and never shown; the update dialog reaches both operations.
    connect(static_cast<QPushButton*>(controls_.at(kFile)), &QPushButton::clicked, this,
            [this] { firmwareUi_->OnSelectUpgradeFile(); });
    connect(static_cast<QPushButton*>(controls_.at(kUpgradeFile)), &QPushButton::clicked, this,
            [this] { firmwareUi_->OnStartLocalUpgrade(); });
    // activated is emitted only for a user's choice, not for setCurrentIndex, so filling the list
    // does not select a profile.
    connect(profileList_, &QComboBox::activated, this, [this](int index) { SelectProfile(index); });
    connect(&tabControl_->tabBar(), &QTabBar::currentChanged, this, [this] { onTabChanged(); });

    const QRect full = units.rect(0, 0, kTemplateWidth, kTemplateHeight);
    // client_ sits below the menu bar (see resizeEvent), so the window is taller than the template
    // by the bar's height.
    resize(full.width(), full.height() + menuBar_->sizeHint().height());
}

void CTorvikPanelDlg::OnInitDialog(FirmwareDbSource firmwareSource) {
    setWindowIcon(appIcon_);
    // Logged before the status list exists: kept for the Status Log window and standard error.
    const auto note = [this](const std::string& line) {
        statusLogHost_->append(QString::fromStdString(line).toStdU16String());
        qCInfo(lcStatus).noquote() << QString::fromStdString(terminalText(line));
    };
    // Made here rather than in the constructor because it needs progress_ from buildTemplate.
    firmwareUi_ = std::make_unique<FirmwareUpdateUi>(
        *session_, prompter_, *this, *progress_, std::move(firmwareSource),
        [this](intptr_t choice) { postUiCommand(UiCommand::FirmwareChosen, choice); }, note);
    if (tcpAdapter_) {
        // A host that is not IPv4 text is only logged; initialisation goes on.
        if (!session_->useTcpAdapter(*tcpAdapter_))
            qCWarning(lcStatus).noquote()
                << "not an IPv4 address:" << QString::fromStdString(tcpAdapter_->host);
    } else if (link().usbPort.registerNotifications()) {
        deviceNotifier_ = std::make_unique<QSocketNotifier>(link().usbPort.notifyHandle->fd(),
                                                            QSocketNotifier::Read);
        connect(deviceNotifier_.get(), &QSocketNotifier::activated, this,
                [this] { onDeviceNotification(); });
    }
    // The access watch checks only the USB adapter.
    if (!tcpAdapter_)
        accessWatch_->start();
    // Clears the list and the outputs model before the session can log; the history is kept.
    clearStatusLog();
    session_->start();
    setWindowTitle(caption());
    setStatusLine(u"Device Offline");
    // Blocks this thread for kCaptionGap ms.
    clock_.sleep(kCaptionGap);

    dataLogDlg_ = new CDataLogDialog(prompter_, this);
    // Posted rather than run, so the reset happens on the event loop after the dialog's handler
    // returns.
    dataLogDlg_->setResetDataHandler([this] { postUiCommand(UiCommand::ResetDataLog); });
    // Called after the BlackBox data block follows its head; passes both payloads and the data
    // block's length.
    setBlackBoxSummaryHandler([this](const DataBlock& head, const DataBlock& data) {
        dataLogDlg_->ShowBlackBoxSummary(head.data, data.data, data.length);
    });
    attachRunLibrary();

    // The page dialog is a child of the tab control; SettingsPages lays rows out on it under the
    // tabs.
    tabDialog_ = new CTabDialog(tabControl_);
    pages_ = std::make_unique<SettingsPages>(*tabControl_, *tabDialog_);
    connect(tabDialog_, &CTabDialog::horizontalScroll, this,
            [this](int id, int position) { onSliderScroll(id, position); });

    // One pixmap per light colour, kLightSize pixels square. setLight indexes this map with
    // operator[], so any other id would insert an empty pixmap.
    for (const int id : {kLightRed, kLightGreen, kLightYellow, kLightOrange})
        lights_[id] = iconPixmap(id, kLightSize);

    // Lights are placed in scaled pixels, not dialog units.
    const auto makeLight = [this](const std::array<int, 4>& rect) {
        auto* light = new QLabel(client_);
        light->setAlignment(Qt::AlignCenter);
        light->setGeometry(scaledRect(rect, scaleFactor_));
        light->show();
        return light;
    };
    connectionLight_ = makeLight(kConnectionLightRect);
    activityLight_ = makeLight(kActivityLightRect);
    connectionLight_->setAccessibleName(tr("Offline"));
    activityLight_->setAccessibleName(tr("Busy"));

    setControlVisible(kProfileGroup, false);
    LayoutPage();
    // Posted, so the initial lights and disabled buttons take effect once events are delivered
    // after construction.
    postUiCommand(UiCommand::ConnectLightRed);
    postUiCommand(UiCommand::ActivityLightOrange);
    postUiCommand(UiCommand::DisableSetupButton);
    postUiCommand(UiCommand::DisableFirmwareButton);
}

QPixmap CTorvikPanelDlg::iconPixmap(int id, int size) {
    // The resource name is the numeric id, e.g. kLightGreen (151) gives ":/icons/151.svg", drawn
    // at size by size.
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(id)).pixmap(size, size);
}

// Null for an unknown id; setControlVisible and setControlEnabled then do nothing.
QWidget* CTorvikPanelDlg::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QAction* CTorvikPanelDlg::menuItem(int id) const {
    const auto it = menuItems_.find(id);
    return it == menuItems_.end() ? nullptr : it->second;
}

void CTorvikPanelDlg::postUiCommand(UiCommand code, intptr_t lParam) {
    // The command travels as wParam through sink_ and comes back in event(), which calls
    // OnUiCommand.
    sink_.post(kUiCommandMessage, static_cast<uintptr_t>(code), lParam);
}

intptr_t CTorvikPanelDlg::OnLinkEvent(uintptr_t code, intptr_t argument) {
    // Returns 0 for every event; callers in event() discard it.
    session_->onLinkEvent(code, argument);
    return 0;
}

void CTorvikPanelDlg::allowStandInFirmware(bool allow) {
    session_->firmware().allowStandInFirmware(allow);
    // Refreshed only once a title exists.
    if (!windowTitle().isEmpty())
        setWindowTitle(caption());
}

bool CTorvikPanelDlg::event(QEvent* e) {
    // Every PostedMessageEvent is consumed, including one whose message id matches neither
    // channel.
    if (e->type() == PostedMessageEvent::eventType()) {
        const auto* message = static_cast<PostedMessageEvent*>(e);
        if (message->message() == kLinkEventMessage) {
            (void)OnLinkEvent(message->wParam(), message->lParam());
        } else if (message->message() == kUiCommandMessage) {
            (void)OnUiCommand(message->wParam(), message->lParam());
        }
        return true;
    }
    return QDialog::event(e);
}

void CTorvikPanelDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    // The client area fills what remains below the menu bar, never a negative height.
    client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
}

void CTorvikPanelDlg::moveWindow(QSize outer) {
    // Kept so showEvent and moveEvent can apply it again once the frame is known.
    requestedOuter_ = outer;
    applyOuterSize();
}

void CTorvikPanelDlg::applyOuterSize() {
    if (!requestedOuter_.isValid())
        return;
    // The sizes of the layout include the frame, as the system's window sizes do.
    const QSize frame = frameGeometry().size() - size();
    appliedFrame_ = frame;
    const QSize inner(std::max(1, requestedOuter_.width() - frame.width()),
                      std::max(1, requestedOuter_.height() - frame.height()));
    // A fixed size also stops the user resizing the window.
    setFixedSize(inner);
}

void CTorvikPanelDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    applyOuterSize();
}

void CTorvikPanelDlg::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    // A window manager decorates the window after it is shown.
    if (frameGeometry().size() - size() != appliedFrame_)
        applyOuterSize();
}

// ---- status outputs ----------------------------------------------------------------------

void CTorvikPanelDlg::setStatusLine(std::u16string_view text) {
    // status_ keeps the line; the label shows its stored form in the panel's language.
    status_.setStatusLine(text);
    statusText_->setText(sessionText(status_.statusLine()));
    growToText(*statusText_);
}

void CTorvikPanelDlg::appendStatusLog(std::u16string_view text) {
    // Names and paths from outside in the line cannot start a line of their own or act on a
    // terminal.
    const std::string oneLine = oneLineText(text);
    const std::u16string line = utf8ToUtf16(oneLine);
    status_.appendLog(line);
    // The list box shows the line in the panel's language unless it was shortened to fit.
    const std::u16string& shown = status_.log().back();
    // If appendLog shortened the line, back() differs and the shortened text is shown
    // untranslated.
    statusLog_->addItem(shown == line ? sessionText(line) : qs(shown));
    // The history and standard error keep the whole line; the list box holds what fits.
    statusLogHost_->append(line);
    qCInfo(lcStatus).noquote() << QString::fromStdString(oneLine);
}

void CTorvikPanelDlg::clearStatusLog() {
    // The StatusLogHost history is not cleared here.
    status_.clearLog();
    statusLog_->clear();
}

// ---- controls ------------------------------------------------------------------------------

void CTorvikPanelDlg::setControlVisible(int id, bool visible) {
    if (QWidget* w = control(id))
        w->setVisible(visible);
}

void CTorvikPanelDlg::setControlEnabled(int id, bool enabled) {
    if (QWidget* w = control(id))
        w->setEnabled(enabled);
}

void CTorvikPanelDlg::setMenuEnabled(int id, bool enabled) {
    if (QAction* a = menuItem(id))
        a->setEnabled(enabled);
}

void CTorvikPanelDlg::setLight(QLabel* light, int& current, int iconId) {
    // The current icon is recorded for connectionLightIcon and activityLightIcon.
    current = iconId;
    light->setPixmap(lights_[iconId]);
    // A screen reader hears what the light shows.
    if (light == connectionLight_)
        light->setAccessibleName(iconId == kLightGreen ? tr("Connected") : tr("Offline"));
}

// ---- device arrival and removal ------------------------------------------------------------

void CTorvikPanelDlg::onDeviceNotification() {
    // The USB port's notification handle; absent, there is nothing to read.
    HidMonitor* monitor = link().usbPort.notifyHandle.get();
    if (!monitor)
        return;
    // One activation may carry several changes; all queued ones are drained.
    while (const auto change = monitor->receive())
        OnDeviceChange(*change);
}

void CTorvikPanelDlg::OnDeviceChange(const HidDeviceChange& change) {
    // Every change, added or removed, is noted first.
    accessWatch_->noteAdapterChange(change);
    if (change.change == HidChange::Added) {
        // Only when the session took the arrival is the port's last open failure reported.
        if (session_->adapterArrived(change.path))
            accessWatch_->onOpenResult(link().usbPort.lastOpenFailure());
        return;
    }
    session_->adapterRemoved(change.path);
}

// ---- buttons, menu, close ------------------------------------------------------------------

void CTorvikPanelDlg::OnEscSetup() {
    session_->escSetup();
}

QString CTorvikPanelDlg::caption() const {
    if (session_->firmware().standInFirmwareAllowed() && embeddedFirmwareIsStandIn())
        return kCaption + tr(" - stand-in firmware allowed (testing)");
    return kCaption;
}

void CTorvikPanelDlg::OnHelp() {
    CAboutDlg about(this);
    about.exec();
}

void CTorvikPanelDlg::OnDataLog() {
    // The text keeps its previous content until the new summary arrives.
    dataLogDlg_->show();
    dataLogDlg_->raise();
    // Head first (0x91), then the data (0x95), whose completion sets the summary.
    session_->readBlackBox();
}

void CTorvikPanelDlg::reject() {
    // Escape goes through the same checks as Exit and the title bar.
    requestClose();
}

void CTorvikPanelDlg::closeEvent(QCloseEvent* e) {
    if (closing_) {
        e->accept();
        return;
    }
    // Every close is refused until finalClose sets closing_; requestClose decides instead.
    e->ignore();
    requestClose();
}

void CTorvikPanelDlg::requestClose() {
    // A close question already open, or a close in progress, drops repeated requests.
    if (closing_ || boxes_->closeQuestionOpen())
        return;
    if (session_->firmwareBeingWritten()) {
        boxes_->askCloseDuringWrite([this] { finalClose(); });
        return;
    }
    // closeAfterSave_ skips the question on the second request made after the save was read back;
    // demo mode never asks.
    if (model_.HasPendingChanges() && !session_->demoMode() && !closeAfterSave_) {
        const Prompter::Answer answer = prompter_.ask(
            this, tr("PENDING CHANGES"),
            tr("Do you want to save your changes? Press Cancel to return to the settings page."),
            Prompter::Buttons::YesNoCancel, Prompter::Icon::Question);
        if (answer == Prompter::Answer::Yes) {
            // The save completes, both blocks are read back, and AttribTableArrived asks to
            // close again, which then passes. A save refused keeps the window open.
            if (SaveParams())
                closeAfterSave_ = true;
            return;
        }
        // Cancel or a dismissed box keeps the window open.
        if (answer != Prompter::Answer::No)
            return;
    }
    finalClose();
}

void CTorvikPanelDlg::finalClose() {
    // Clears the session's firmware database and destroys the page controls before the dialog
    // ends.
    session_->setFirmwareDb({});
    DestroyControls();
    // Set before done(), so any close event that follows is accepted.
    closing_ = true;
    done(QDialog::Accepted);
}

}  // namespace torvik
