/*
 * Bridges the DataLog dialog and the run library: the constructor registers one handler for each
 * BlackBox read and one for the dialog's runs command. keepRuns asks the connection source for the
 * identified ESC and its settings, splits the log into runs, stores them and reports the outcome
 * in one status line. openRunsWindow builds the window once and points it at the demo or connected
 * model. The window is held by a QPointer, so once it is destroyed the next open builds a new one.
 */
#include "runs/ui/runs_controller.h"

#include <chrono>

#include "datalog/ui/datalog_dialog.h"
#include "runs/model/run_library.h"
#include "runs/ui/runs_window.h"
#include "settings/model/settings_file.h"

namespace torvik {

namespace {

QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The dialog is the Qt parent, so the controller is deleted with it.
RunsController::RunsController(CDataLogDialog& dialog, Prompter& prompter,
                               ConnectionSource connection, StatusLog statusLog,
                               QWidget* windowParent, std::optional<std::filesystem::path> folder)
    : QObject(&dialog),
      prompter_(prompter),
      connection_(std::move(connection)),
      statusLog_(std::move(statusLog)),
      windowParent_(windowParent),
      folder_(std::move(folder)) {
    dialog.setBlackBoxReadHandler([this](std::span<const uint8_t> head,
                                         std::span<const uint8_t> data,
                                         uint16_t length) { keepRuns(head, data, length); });
    dialog.setRunsHandler([this] { openRunsWindow(); });
}

RunsController::~RunsController() = default;

void RunsController::keepRuns(std::span<const uint8_t> head, std::span<const uint8_t> data,
                              uint16_t length) {
    // An empty connection source counts as offline: no identity, so nothing is kept.
    const RunsConnection c = connection_ ? connection_() : RunsConnection{};
    if (!c.identity)
        return;  // a log of no identified ESC cannot be told apart from others
    // With no name from the panel, the default name for the model code is stored instead.
    const std::string name =
        c.modelName.empty() ? settings::defaultModelName(c.identity->modelCode) : c.modelName;
    // Milliseconds since 1970, the unit RunInfo::readAtMs holds.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const auto found = runs::runsOfBlackBox(runs::runEscOf(*c.identity, name), now, head, data,
                                            length, c.settings);
    // A log with no runs writes nothing and logs nothing.
    if (found.empty())
        return;
    if (!folder_) {
        statusLog_(
            QStringLiteral("Run library: runs not kept: no data folder (XDG_DATA_HOME and "
                           "HOME are unset or not absolute)."));
        return;
    }
    runs::RunLibrary library(*folder_);
    // The counts go into one line, e.g. "Run library: 2 new runs kept, 1 kept before."
    const runs::StoreResult stored = library.store(found);
    if (!stored.error.empty())
        statusLog_(QStringLiteral("Run library: runs not kept: ") + utf8(stored.error));
    else
        statusLog_(
            QStringLiteral("Run library: %1 new %2 kept, %3 kept before%4.")
                .arg(stored.added.size())
                .arg(stored.added.size() == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
                .arg(stored.alreadyKept.size())
                .arg(found.front().settings ? QString()
                                            : QStringLiteral(" (without the settings)")));
    // An open window rereads the folder so new runs appear at once; a hidden one rereads when next
    // opened, through setPreferredModel.
    if (window_ && window_->isVisible())
        window_->refresh();
}

RunsWindow* RunsController::runsWindow() const {
    return window_;
}

void RunsController::openRunsWindow() {
    const RunsConnection c = connection_ ? connection_() : RunsConnection{};
    // The demo model takes precedence over a connected ESC; with neither, model stays empty and
    // the window shows all models.
    std::optional<uint8_t> model = c.demoModel;
    if (!model && c.identity)
        model = c.identity->modelCode;
    const QString name =
        utf8(model ? (c.modelName.empty() ? settings::defaultModelName(*model) : c.modelName)
                   : std::string());
    // Built once and reused; it gets the folder given at construction.
    if (!window_)
        window_ = new RunsWindow(folder_, prompter_, statusLog_, windowParent_);
    window_->setPreferredModel(model, name);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace torvik
