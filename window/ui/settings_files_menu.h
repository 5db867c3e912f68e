#pragma once

#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/qt/prompter.h"
#include "session/esc_session.h"
#include "session/settings_flow.h"
#include "settings/model/settings_file.h"

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace torvik {

class SettingsModel;

// The main window's Settings menu: settings files saved from and loaded into the ESC, backups
// restored, a profile copied from a file, and the offer to restore the backup taken before a
// firmware write. The session says when the menu may be used, reads the settings into blocks of
// their own (the pages keep theirs) and writes them; the dialogs run here, after the link event
// that ended a read.
class SettingsFilesMenu {
  public:
    using StatusLog = std::function<void(std::u16string_view)>;
    // Runs a settings dialog (comparison, backup list, profile choice) modally; its result.
    using DialogRunner = std::function<int(QDialog&)>;

    SettingsFilesMenu(EscSession& session, const SettingsModel& model, Prompter& prompter,
                      QWidget& parent, StatusLog log);

    // Adds the items, disabled, to `menu`, and to `items` under their ids.
    void build(QMenu& menu, std::map<int, QAction*>& items);
    // Enables the items while the session lets settings files be used.
    void update();
    [[nodiscard]] bool usable() const;
    // The blocks the pages were built from in this connection, while nothing has replaced them.
    [[nodiscard]] std::optional<SettingsBlocks> pagesBlocks() const;

    void OnSaveSettingsFile();
    void OnLoadSettingsFile();
    void OnRestoreBackup();
    void OnCopyProfileFromFile();
    // After an identification: the backup taken before a firmware write, offered for restore.
    void offerRestore();

    // A box about settings, answered with OK.
    void box(const QString& title, const QString& text, Prompter::Icon icon);
    // exec() unless set, so tests can look at a dialog and answer it.
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

  private:
    // A settings file into the ESC by the session's settings flow: the comparison or the plan of
    // a restore by row is asked in a dialog, and the end is said in a box or the status log.
    struct FileWrite;

    void saveFrom(const SettingsBlocks& blocks);
    void loadAndOffer(const QString& path, const QString& title);
    // The file at `path`, or none after a box saying why it cannot be loaded.
    std::optional<settings::SettingsFile> loadOrSay(const QString& path, const QString& title);
    int runDialog(QDialog& dialog);
    [[nodiscard]] std::string escModelName() const;
    void runFileWrite(const std::shared_ptr<FileWrite>& write, BuildWanted build);
    bool askToWrite(const FileWrite& write, const SettingsProposal& proposal);
    void fileWriteEnded(const FileWrite& write, const SettingsFlowResult& result);

    EscSession& session_;
    const SettingsModel& model_;
    Prompter& prompter_;
    QWidget& parent_;
    StatusLog log_;
    DialogRunner runner_;
    std::array<QAction*, 4> items_{};
};

}  // namespace torvik
