// The main window's Settings menu: settings files saved from and loaded into the ESC, the offer
// to restore the backup taken before a firmware write, and profile copies. The session reads the
// settings into blocks of their own (the pages keep theirs) and writes them; the dialogs run
// here, after the link event that ended a read.
#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "pages/model/settings_model.h"
#include "platform/utf8_text.h"
#include "session/settings_flow.h"
#include "settings/model/backup_store.h"
#include "settings/ui/row_restore_dialog.h"
#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

// The suffix is kept without its dot: saveSettingsFrom adds the dot when it checks and completes
// the chosen path, and both open dialogs pass it as the default suffix.
const QString kSettingsSuffix = QStringLiteral("tvsettings");
// The titles are only marked here, under the main window's translation context, and are translated
// with tr() where they are used, so a dialog and the boxes that follow it show the same title.
const char* const kSaveTitle =
    QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Save Settings to File");
const char* const kLoadTitle =
    QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Load Settings from File");
const char* const kRestoreTitle = QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Restore Backup");
const char* const kCopyTitle =
    QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Copy Profile from File");
const char* const kRestoreOfferTitle =
    QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg", "Restore Settings");
const char* const kRestoreQuestion = QT_TRANSLATE_NOOP(
    "torvik::CTorvikPanelDlg", "Restore the settings saved before the firmware update?");
const char* const kNotReadText =
    QT_TRANSLATE_NOOP("torvik::CTorvikPanelDlg",
                      "The ESC's settings could not be read; nothing was written to the ESC.");

// updateSettingsMenu enables or disables these four items together; they are the ids that
// buildSettingsMenu stores in menuItems_.
constexpr std::array<int, 4> kSettingsMenuIds = {kMenuSaveSettings, kMenuLoadSettings,
                                                 kMenuRestoreBackup, kMenuCopyProfile};

// A message about a file or the ESC, which may name what it read: kept to its line.
QString utf8(const std::string& text) {
    // Error texts from file handling and row-restore summaries can hold line breaks, so they go
    // through oneLineText before they reach a box or the status log.
    return QString::fromStdString(oneLineText(text));
}

// decodeName and encodeName convert with Qt's local file-name encoding, so a path keeps the same
// bytes when it passes between QString and the std::string or std::filesystem APIs.
QString pathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The profile list's texts of a block, as the pages show them.
QStringList profileTexts(const std::vector<uint8_t>& block) {
    // The same helper serves the file's block and the ESC's params in the profile-copy dialog, so
    // both lists are named alike.
    QStringList texts;
    for (const std::u16string& text : profileListTexts(ParamBlock(block)))
        texts.push_back(QString::fromStdU16String(text));
    return texts;
}

}  // namespace

// ---- the menu ------------------------------------------------------------------------------

void CTorvikPanelDlg::buildSettingsMenu(QMenu& menu) {
    // Each item starts disabled and is stored under its id in menuItems_, so setMenuEnabled can
    // find it later. The captured member-function pointer lets one lambda shape serve every
    // handler.
    const auto add = [&](const QString& text, int id, void (CTorvikPanelDlg::*handler)()) {
        QAction* action = menu.addAction(text, this, [this, handler] { (this->*handler)(); });
        action->setData(id);
        action->setEnabled(false);
        menuItems_[id] = action;
    };
    add(tr("&Save Settings to File..."), kMenuSaveSettings, &CTorvikPanelDlg::OnSaveSettingsFile);
    add(tr("&Load Settings from File..."), kMenuLoadSettings, &CTorvikPanelDlg::OnLoadSettingsFile);
    add(tr("&Restore Backup..."), kMenuRestoreBackup, &CTorvikPanelDlg::OnRestoreBackup);
    menu.addSeparator();
    add(tr("&Copy Profile from File..."), kMenuCopyProfile,
        &CTorvikPanelDlg::OnCopyProfileFromFile);
}

bool CTorvikPanelDlg::settingsMenuUsable() const {
    return session_->settingsFilesUsable();
}

// The menu is all or nothing: either every item is usable or none is.
void CTorvikPanelDlg::updateSettingsMenu() {
    const bool usable = settingsMenuUsable();
    for (const int id : kSettingsMenuIds)
        setMenuEnabled(id, usable);
}

// Every settings dialog goes through this call, so a runner that tests set can inspect and answer
// a dialog without exec().
int CTorvikPanelDlg::runSettingsDialog(QDialog& dialog) {
    if (settingsDialogRunner_)
        return settingsDialogRunner_(dialog);
    return dialog.exec();
}

// Only OK is offered, so the answer is ignored.
void CTorvikPanelDlg::settingsBox(const QString& title, const QString& text, Prompter::Icon icon) {
    (void)prompter_.ask(this, title, text, Prompter::Buttons::Ok, icon);
}

// This returns nothing when no pages are built. Otherwise it returns what settledSettings returns,
// which may itself be empty.
std::optional<SettingsBlocks> CTorvikPanelDlg::pagesBlocks() const {
    // The pages were built from blocks read in this connection and nothing has replaced them
    // since; after a profile reset the ESC restarts and its settings are read anew.
    if (!model_.hasControls())
        return std::nullopt;
    return session_->settledSettings();
}

// ---- save ----------------------------------------------------------------------------------

void CTorvikPanelDlg::OnSaveSettingsFile() {
    // Each handler checks usability again itself instead of relying on its menu item being
    // disabled.
    if (!settingsMenuUsable())
        return;
    // Blocks the pages already show are saved as they are, with no read. Otherwise the ESC's
    // settings are read first, and the file is saved from what that read returns.
    if (const std::optional<SettingsBlocks> shown = pagesBlocks()) {
        saveSettingsFrom(*shown);
        return;
    }
    (void)session_->readSettings([this](const SettingsBlocks& blocks, JobEnd end) {
        if (end != JobEnd::Done) {
            settingsBox(tr(kSaveTitle),
                        tr("The ESC's settings could not be read; no file was saved."),
                        Prompter::Icon::Warning);
            return;
        }
        saveSettingsFrom(blocks);
    });
}

void CTorvikPanelDlg::saveSettingsFrom(const SettingsBlocks& blocks) {
    const QString model = QString::fromStdU16String(session_->modelName());
    const DeviceIdentity id = identity();
    const settings::SettingsFile file =
        settings::makeSettingsFile(id, model.toStdString(), blocks.readCode, blocks.params,
                                   blocks.attribTable, settings::utcTimestampNow());
    // Example: model "Mini 35A" with short version "2.1" suggests "Mini_35A_2.1_<ISO
    // date>.tvsettings". Spaces and slashes become underscores, so a model name cannot add a
    // folder to the path.
    QString suggested = QStringLiteral("%1 %2 %3.%4")
                            .arg(model, QString::fromStdU16String(id.shortVersion()),
                                 QDate::currentDate().toString(Qt::ISODate), kSettingsSuffix);
    suggested.replace(QLatin1Char(' '), QLatin1Char('_'));
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    int filter = 0;
    QString path = prompter_.saveFile(this, tr(kSaveTitle), suggested,
                                      {tr("Torvik Settings (*.tvsettings)")}, filter);
    if (path.isEmpty())
        return;
    // The comparison ignores case: "a.TVSETTINGS" stays as it is, while "a.txt" becomes
    // "a.txt.tvsettings".
    if (!path.endsWith(QLatin1Char('.') + kSettingsSuffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + kSettingsSuffix;
    // An empty error string means the file was written.
    const std::string error = settings::saveSettingsFile(file, localPath(path));
    if (!error.empty()) {
        settingsBox(tr(kSaveTitle), tr("The settings were not saved: %1").arg(utf8(error)),
                    Prompter::Icon::Warning);
        return;
    }
    appendStatusLog(
        (QStringLiteral("Settings saved to ") + QDir::toNativeSeparators(path) + QLatin1Char('.'))
            .toStdU16String());
}

// ---- load, restore, copy -------------------------------------------------------------------

void CTorvikPanelDlg::OnLoadSettingsFile() {
    if (!settingsMenuUsable())
        return;
    const QString path = prompter_.openFile(this, tr(kLoadTitle),
                                            tr("Torvik Settings (*.tvsettings)"), kSettingsSuffix);
    if (!path.isEmpty())
        loadAndOffer(path, tr(kLoadTitle));
}

void CTorvikPanelDlg::OnRestoreBackup() {
    if (!settingsMenuUsable())
        return;
    // Without a backup folder the list is empty, and the box says which of the two reasons
    // applies.
    const std::optional<std::filesystem::path> folder = backupFolder();
    const std::vector<settings::BackupEntry> backups =
        folder ? settings::BackupStore(*folder).list(identity().modelCode)
               : std::vector<settings::BackupEntry>{};
    if (backups.empty()) {
        const QString text =
            folder ? tr("There are no backups of this ESC model in %1.").arg(pathText(*folder))
                   : tr("There are no backups of this ESC model: no folder for backups is known.");
        settingsBox(tr(kRestoreTitle), text, Prompter::Icon::Information);
        return;
    }
    BackupChoiceDialog choice(backups, this);
    // A rejected dialog or no selection (chosen() below zero) ends quietly. Otherwise chosen()
    // indexes the backups list through at().
    if (runSettingsDialog(choice) != QDialog::Accepted || choice.chosen() < 0)
        return;
    loadAndOffer(pathText(backups.at(static_cast<size_t>(choice.chosen())).path),
                 tr(kRestoreTitle));
}

std::optional<settings::SettingsFile> CTorvikPanelDlg::loadSettingsOrSay(const QString& path,
                                                                         const QString& title) {
    // On failure a box gives the path and the parser's error and the result is empty. Every caller
    // stops there, which is why the box says that nothing was written.
    settings::ParseResult loaded = settings::loadSettingsFile(localPath(path));
    if (!loaded.file)
        settingsBox(title,
                    QStringLiteral("%1 cannot be loaded: %2\n\nNothing was written to the ESC.")
                        .arg(QDir::toNativeSeparators(path), utf8(loaded.error)),
                    Prompter::Icon::Warning);
    return std::move(loaded.file);
}

// One settings file into the ESC through the session's settings flow: its texts, the file (the
// restore offer's once taken) and what a restore by row made of it.
struct CTorvikPanelDlg::FileWrite {
    // FileWrite is held by shared_ptr because the builder, ask and end lambdas of the settings
    // flow all capture it and run after the handler has returned.
    QString title;
    QString question;
    // Start the box of a file that does not fit, and of a block that cannot be made of it.
    QString misfit;
    QString notBuilt;
    std::optional<settings::SettingsFile> file;
    // byRow fills this report. A plan in it makes askToWrite show the row-restore dialog and makes
    // the Written ending log a row summary.
    std::shared_ptr<RowRestoreReport> report = std::make_shared<RowRestoreReport>();
    // The restore offer: where the backup is kept.
    std::optional<std::filesystem::path> backup;
    // For the restore offer, several endings go to the status log, and a failed read takes the
    // offer instead of showing a box.
    bool restoreOffer = false;
};

std::string CTorvikPanelDlg::escModelName() const {
    return QString::fromStdU16String(session_->modelName()).toStdString();
}

void CTorvikPanelDlg::loadAndOffer(const QString& path, const QString& title) {
    auto file = loadSettingsOrSay(path, title);
    if (!file)
        return;
    auto write = std::make_shared<FileWrite>();
    write->title = title;
    write->question = tr("Write these settings to the ESC?");
    write->misfit = tr("These settings do not fit the connected ESC: ");
    write->file = std::move(file);
    // byRow gets the identity and ESC model name as they are at this call, and it shares the
    // report with the FileWrite.
    BuildWanted build = byRow(*write->file, identity(), escModelName(), write->report);
    runFileWrite(write, std::move(build));
}

void CTorvikPanelDlg::OnCopyProfileFromFile() {
    if (!settingsMenuUsable())
        return;
    const QString path = prompter_.openFile(this, tr(kCopyTitle),
                                            tr("Torvik Settings (*.tvsettings)"), kSettingsSuffix);
    if (path.isEmpty())
        return;
    auto loaded = loadSettingsOrSay(path, tr(kCopyTitle));
    if (!loaded)
        return;
    auto write = std::make_shared<FileWrite>();
    write->title = tr(kCopyTitle);
    write->misfit = tr("This file does not fit the connected ESC: ");
    write->notBuilt = tr("The profile cannot be copied: ");
    write->file = std::move(loaded);
    const DeviceIdentity device = identity();
    // The connection number is captured so a reconnect during the modal profile dialog can be
    // noticed. If the number has changed, the choice is answered as Declined rather than building
    // a block.
    const unsigned connection = session_->connection();
    // The profiles are chosen once the file is known to fit the ESC's settings as read.
    BuildWanted build = [this, write, device, connection](const SettingsBlocks& current) {
        // First the whole file must fit the ESC's settings as read. If it does not, that result
        // (and its reason) is returned before any dialog is shown.
        Wanted fit = wholeFile(*write->file, device)(current);
        if (!fit.block)
            return fit;
        const QStringList fileProfiles = profileTexts(write->file->block);
        const QStringList escProfiles = profileTexts(current.params);
        // The active profile comes from the params when the block is long enough, and is 0
        // otherwise.
        const int active = current.params.size() > ParamBlock::kActiveProfile
                               ? current.params[ParamBlock::kActiveProfile]
                               : 0;
        ProfileCopyDialog choice(fileProfiles, escProfiles, active, this);
        const bool chosen = runSettingsDialog(choice) == QDialog::Accepted &&
                            choice.source() >= 0 && choice.target() >= 0;
        if (!chosen || connection != session_->connection())
            return Wanted{std::nullopt, SettingsFlowEnd::Declined};
        // The question can only be written once the profiles are chosen. askToWrite runs later in
        // the flow and reads it from the shared FileWrite.
        write->question =
            tr("Copy %1 of the file into %2 of the ESC?")
                .arg(fileProfiles.value(choice.source()), escProfiles.value(choice.target()));
        // The chosen indices are checked to be non-negative before these casts.
        return profileOfFile(*write->file, device, static_cast<unsigned>(choice.source()),
                             static_cast<unsigned>(choice.target()))(current);
    };
    runFileWrite(write, std::move(build));
}

void CTorvikPanelDlg::runFileWrite(const std::shared_ptr<FileWrite>& write, BuildWanted build) {
    // The flow hands over an answer callback, which gets true only when the dialog was accepted.
    const auto ask = [this, write](const SettingsProposal& proposal, const SettingsAnswer& answer) {
        answer(askToWrite(*write, proposal));
    };
    // The captured shared_ptr keeps the FileWrite alive until the end callback has run.
    runSettingsFlow(
        session_->settingsLink(), std::move(build), ask,
        [this, write](const SettingsFlowResult& result) { fileWriteEnded(*write, result); });
}

bool CTorvikPanelDlg::askToWrite(const FileWrite& write, const SettingsProposal& proposal) {
    const settings::SettingsFile& file = *write.file;
    // A row plan means byRow did not take the file whole, so its plan and reason are shown.
    // Otherwise the flow's comparison of current and wanted settings is shown.
    if (write.report->plan) {
        RowRestoreDialog plan(file.source, file.savedAt, *write.report->plan,
                              write.report->decision.reason, write.title, write.question, this);
        return runSettingsDialog(plan) == QDialog::Accepted;
    }
    SettingsCompareDialog compare(file.source, file.savedAt, proposal.comparison, write.title,
                                  write.question, this);
    return runSettingsDialog(compare) == QDialog::Accepted;
}

void CTorvikPanelDlg::fileWriteEnded(const FileWrite& write, const SettingsFlowResult& result) {
    using End = SettingsFlowEnd;
    // A step the session refused or a link that went away: the session says so.
    const bool refused = result.linkEnd == JobEnd::Cancelled || result.linkLost();
    const QString nothingWritten = QStringLiteral("\n\nNothing was written to the ESC.");
    const std::optional<settings::RowRestorePlan>& plan = write.report->plan;
    switch (result.end) {
        case End::NotRead:
            // A read that failed for any other reason takes the offer, so it is not offered again,
            // and the log says where the backup stays.
            if (write.restoreOffer) {
                // A lost or refused read keeps the offer for later.
                if (refused)
                    return;
                const std::optional<EscSession::TakenBackup> backup = session_->takeRestoreOffer();
                if (!backup)
                    return;
                appendStatusLog((QStringLiteral("The settings backup was not offered for restore: "
                                                "the ESC's settings could not be read. It is kept "
                                                "in ") +
                                 pathText(backup->path) + QLatin1Char('.'))
                                    .toStdU16String());
            } else if (!refused) {
                settingsBox(write.title, tr(kNotReadText), Prompter::Icon::Warning);
            }
            return;
        // For the offer, the reason goes to the log and to an information box with the backup's
        // path; the path is empty if the offer was never taken.
        case End::DoesNotFit:
            if (write.restoreOffer) {
                const QString where = write.backup ? pathText(*write.backup) : QString();
                appendStatusLog((QStringLiteral("The settings backup cannot be restored: ") +
                                 utf8(result.why) + QStringLiteral(". It is kept in ") + where +
                                 QLatin1Char('.'))
                                    .toStdU16String());
                settingsBox(write.title,
                            tr("The settings saved before the firmware update cannot be restored: "
                               "%1.\n\nThe backup is kept in\n%2")
                                .arg(utf8(result.why), where),
                            Prompter::Icon::Information);
                return;
            }
            settingsBox(write.title, write.misfit + utf8(result.why) + nothingWritten,
                        Prompter::Icon::Warning);
            return;
        // This ending is reached only from the profile copy's builder, the one place that sets
        // notBuilt.
        case End::NotBuilt:
            settingsBox(write.title, write.notBuilt + utf8(result.why) + nothingWritten,
                        Prompter::Icon::Warning);
            return;
        // Both endings are quiet; Declined also covers a taken offer that was gone and a profile
        // choice that was cancelled.
        case End::Compared:
        case End::Declined:
            return;
        case End::AlreadyHeld:
            if (write.restoreOffer) {
                appendStatusLog(
                    u"The ESC still holds the settings saved before the firmware update.");
                return;
            }
            settingsBox(write.title,
                        tr("The ESC already holds these settings; nothing was written."),
                        Prompter::Icon::Information);
            return;
        // A refused link means the write was not attempted; any other NotWritten means it failed.
        case End::NotWritten:
            appendStatusLog(refused ? u"The ESC is not ready for its settings; nothing was written."
                                    : u"The settings could not be written to the ESC.");
            return;
        case End::NotReadBack:
            appendStatusLog(
                u"The settings were written, but could not be read back to check them.");
            return;
        // Read-back differences are both logged and shown, since the ESC may now hold settings
        // that nobody chose.
        case End::ReadBackDiffers:
            appendStatusLog(u"The settings were written, but the ESC reads back other settings.");
            settingsBox(write.title,
                        tr("The settings were written, but the ESC reads back other settings "
                           "than were written. Check them under ESC Setup."),
                        Prompter::Icon::Warning);
            return;
        // A row restore logs its summary; a whole write only confirms it.
        case End::Written:
            if (plan) {
                appendStatusLog((QStringLiteral("Settings restored by row and read back: ") +
                                 utf8(settings::summarizeRowRestore(*plan)))
                                    .toStdU16String());
            } else {
                appendStatusLog(u"Settings written and read back: the ESC holds them.");
            }
            return;
    }
}

// ---- the restore offer ---------------------------------------------------------------------

void CTorvikPanelDlg::offerRestore() {
    // An offer is run only while settings files are usable; otherwise it stays with the session
    // for a later call.
    if (!session_->hasRestoreOffer() || !settingsMenuUsable())
        return;
    auto write = std::make_shared<FileWrite>();
    write->title = tr(kRestoreOfferTitle);
    write->question = tr(kRestoreQuestion);
    write->restoreOffer = true;
    // The offer is taken once the ESC's settings are read; a lost link keeps it for the next
    // identification.
    BuildWanted build = [this, write](const SettingsBlocks& current) {
        std::optional<EscSession::TakenBackup> backup = session_->takeRestoreOffer();
        if (!backup)
            return Wanted{std::nullopt, SettingsFlowEnd::Declined};
        write->file = std::move(backup->file);
        write->backup = std::move(backup->path);
        return byRow(*write->file, identity(), escModelName(), write->report)(current);
    };
    runFileWrite(write, std::move(build));
}

}  // namespace torvik
