/*
 * Runs the settings-file menu: saving the ESC's settings to a file, loading a file or a backup and
 * writing it, copying one profile out of a file, and the offer to restore the backup taken before
 * a firmware update. build adds the four actions disabled, and update enables or disables them all
 * together from the session. Each write path fills a shared FileWrite and a BuildWanted that turns
 * the ESC's settings, as read, into what to write. runFileWrite hands both to the session's
 * settings flow. The flow calls askToWrite for a yes or no and fileWriteEnded with its result,
 * which the FileWrite's texts and restoreOffer flag turn into a box or a status log line.
 */
#include "window/ui/settings_files_menu.h"

#include <QAction>
#include <QCoreApplication>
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
#include "window/ui/torvik_panel_dlg.h"  // the texts keep the window's translation context

namespace torvik {

using namespace panel_id;

namespace {

// Kept without the dot: it serves as the dialogs' default suffix and, with a dot added, as the
// ending a saved path must have.
const QString kSettingsSuffix = QStringLiteral("tvsettings");
// These titles and texts are only marked here; translated() looks them up in the window's context
// when a box or dialog uses them.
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

// A text marked above, in the window's translation context.
QString translated(const char* text) {
    // The context must equal the one in the QT_TRANSLATE_NOOP marks above, or the English text is
    // returned.
    return QCoreApplication::translate("torvik::CTorvikPanelDlg", text);
}

// A message about a file or the ESC, which may name what it read: kept to its line.
QString utf8(const std::string& text) {
    return QString::fromStdString(oneLineText(text));
}

// This and localPath below convert through QFile's local 8-bit file name encoding, one the reverse
// of the other, for paths passed between Qt and the settings code.
QString pathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The profile list's texts of a block, as the pages show them.
QStringList profileTexts(const std::vector<uint8_t>& block) {
    QStringList texts;
    for (const std::u16string& text : profileListTexts(ParamBlock(block)))
        texts.push_back(QString::fromStdU16String(text));
    return texts;
}

}  // namespace

// ---- the menu ------------------------------------------------------------------------------

SettingsFilesMenu::SettingsFilesMenu(EscSession& session, const SettingsModel& model,
                                     Prompter& prompter, QWidget& parent, StatusLog log)
    : session_(session),
      model_(model),
      prompter_(prompter),
      parent_(parent),
      log_(std::move(log)) {}

void SettingsFilesMenu::build(QMenu& menu, std::map<int, QAction*>& items) {
    size_t next = 0;
    const auto add = [&](const QString& text, int id, void (SettingsFilesMenu::*handler)()) {
        // The parent window is the connection's context object, so the action stops calling the
        // handler once the window is gone. The handler itself runs as a member pointer on this
        // menu.
        QAction* action = menu.addAction(text, &parent_, [this, handler] { (this->*handler)(); });
        action->setData(id);
        // Every action starts disabled and stays so until update finds the settings files usable.
        action->setEnabled(false);
        items[id] = action;
        // items_ keeps the same actions in the order they are added, for update to switch.
        items_.at(next++) = action;
    };
    add(CTorvikPanelDlg::tr("&Save Settings to File..."), kMenuSaveSettings,
        &SettingsFilesMenu::OnSaveSettingsFile);
    add(CTorvikPanelDlg::tr("&Load Settings from File..."), kMenuLoadSettings,
        &SettingsFilesMenu::OnLoadSettingsFile);
    add(CTorvikPanelDlg::tr("&Restore Backup..."), kMenuRestoreBackup,
        &SettingsFilesMenu::OnRestoreBackup);
    menu.addSeparator();
    add(CTorvikPanelDlg::tr("&Copy Profile from File..."), kMenuCopyProfile,
        &SettingsFilesMenu::OnCopyProfileFromFile);
}

bool SettingsFilesMenu::usable() const {
    return session_.settingsFilesUsable();
}

void SettingsFilesMenu::update() {
    const bool enabled = usable();
    // Slots that build has not filled are skipped, so update may run before build.
    for (QAction* item : items_)
        if (item)
            item->setEnabled(enabled);
}

int SettingsFilesMenu::runDialog(QDialog& dialog) {
    // When runner_ is set it stands in for the modal exec and must return the dialog's result code
    // in the same way, since callers compare it with QDialog::Accepted.
    if (runner_)
        return runner_(dialog);
    return dialog.exec();
}

void SettingsFilesMenu::box(const QString& title, const QString& text, Prompter::Icon icon) {
    (void)prompter_.ask(&parent_, title, text, Prompter::Buttons::Ok, icon);
}

std::optional<SettingsBlocks> SettingsFilesMenu::pagesBlocks() const {
    // The pages were built from blocks read in this connection and nothing has replaced them
    // since; after a profile reset the ESC restarts and its settings are read anew.
    if (!model_.hasControls())
        return std::nullopt;
    // With no controls on the pages there is nothing to save from, and the caller reads the ESC
    // instead.
    return session_.settledSettings();
}

// ---- save ----------------------------------------------------------------------------------

void SettingsFilesMenu::OnSaveSettingsFile() {
    // Each handler checks again, since the menu state may be stale when an action fires.
    if (!usable())
        return;
    // When the pages show settings read on this connection they are saved directly; otherwise the
    // ESC is read first, and the file is saved only if that read ended Done.
    if (const std::optional<SettingsBlocks> shown = pagesBlocks()) {
        saveFrom(*shown);
        return;
    }
    (void)session_.readSettings([this](const SettingsBlocks& blocks, JobEnd end) {
        if (end != JobEnd::Done) {
            box(translated(kSaveTitle),
                CTorvikPanelDlg::tr("The ESC's settings could not be read; no file was saved."),
                Prompter::Icon::Warning);
            return;
        }
        saveFrom(blocks);
    });
}

void SettingsFilesMenu::saveFrom(const SettingsBlocks& blocks) {
    const QString model = QString::fromStdU16String(session_.modelName());
    const DeviceIdentity id = session_.identity();
    const settings::SettingsFile file =
        settings::makeSettingsFile(id, model.toStdString(), blocks.readCode, blocks.params,
                                   blocks.attribTable, settings::utcTimestampNow());
    QString suggested = QStringLiteral("%1 %2 %3.%4")
                            .arg(model, QString::fromStdU16String(id.shortVersion()),
                                 QDate::currentDate().toString(Qt::ISODate), kSettingsSuffix);
    // Spaces and slashes become underscores, so a model name such as "A/B" does not turn the
    // suggestion into a folder path, giving for example "A_B_<version>_<date>.tvsettings".
    suggested.replace(QLatin1Char(' '), QLatin1Char('_'));
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    int filter = 0;
    QString path =
        prompter_.saveFile(&parent_, translated(kSaveTitle), suggested,
                           {CTorvikPanelDlg::tr("Torvik Settings (*.tvsettings)")}, filter);
    if (path.isEmpty())
        return;
    // The suffix is compared without regard to case: "x.TVSETTINGS" stays as it is, while "x"
    // becomes "x.tvsettings".
    if (!path.endsWith(QLatin1Char('.') + kSettingsSuffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + kSettingsSuffix;
    // An empty error string means the file was written.
    const std::string error = settings::saveSettingsFile(file, localPath(path));
    if (!error.empty()) {
        box(translated(kSaveTitle),
            CTorvikPanelDlg::tr("The settings were not saved: %1").arg(utf8(error)),
            Prompter::Icon::Warning);
        return;
    }
    // The English wording matches the "Settings saved to %1." pattern of the session text table.
    log_((QStringLiteral("Settings saved to ") + QDir::toNativeSeparators(path) + QLatin1Char('.'))
             .toStdU16String());
}

// ---- load, restore, copy -------------------------------------------------------------------

void SettingsFilesMenu::OnLoadSettingsFile() {
    if (!usable())
        return;
    const QString path =
        prompter_.openFile(&parent_, translated(kLoadTitle),
                           CTorvikPanelDlg::tr("Torvik Settings (*.tvsettings)"), kSettingsSuffix);
    if (!path.isEmpty())
        loadAndOffer(path, translated(kLoadTitle));
}

void SettingsFilesMenu::OnRestoreBackup() {
    if (!usable())
        return;
    // Without a known backup folder the list stays empty, and the box below says that no folder is
    // known.
    const std::optional<std::filesystem::path> folder = session_.firmware().backupFolder();
    const std::vector<settings::BackupEntry> backups =
        folder ? settings::BackupStore(*folder).list(session_.identity().modelCode)
               : std::vector<settings::BackupEntry>{};
    if (backups.empty()) {
        const QString text =
            folder ? CTorvikPanelDlg::tr("There are no backups of this ESC model in %1.")
                         .arg(pathText(*folder))
                   : CTorvikPanelDlg::tr(
                         "There are no backups of this ESC model: no folder for backups is known.");
        box(translated(kRestoreTitle), text, Prompter::Icon::Information);
        return;
    }
    BackupChoiceDialog choice(backups, &parent_);
    // A negative choice means no row was picked; otherwise it indexes the list the dialog was
    // given.
    if (runDialog(choice) != QDialog::Accepted || choice.chosen() < 0)
        return;
    loadAndOffer(pathText(backups.at(static_cast<size_t>(choice.chosen())).path),
                 translated(kRestoreTitle));
}

std::optional<settings::SettingsFile> SettingsFilesMenu::loadOrSay(const QString& path,
                                                                   const QString& title) {
    settings::ParseResult loaded = settings::loadSettingsFile(localPath(path));
    // On failure the user has already been told, so callers only return on an empty result.
    if (!loaded.file)
        box(title,
            QStringLiteral("%1 cannot be loaded: %2\n\nNothing was written to the ESC.")
                .arg(QDir::toNativeSeparators(path), utf8(loaded.error)),
            Prompter::Icon::Warning);
    return std::move(loaded.file);
}

// One settings file into the ESC through the session's settings flow: its texts, the file (the
// restore offer's once taken) and what a restore by row made of it.
struct SettingsFilesMenu::FileWrite {
    // Used as the title of every dialog and box this write opens.
    QString title;
    // Empty for a profile copy until build has learned the two profile names.
    QString question;
    // Start the box of a file that does not fit, and of a block that cannot be made of it.
    QString misfit;
    // Set only for a profile copy; for the other writes a NotBuilt box begins with the reason
    // itself.
    QString notBuilt;
    // Load and copy set it before the flow starts; the restore offer sets it only inside build,
    // once the offer is taken.
    std::optional<settings::SettingsFile> file;
    // Shared with byRow, which may fill in a row plan. With a plan, askToWrite shows the row
    // restore dialog and a Written end logs the plan's summary.
    std::shared_ptr<RowRestoreReport> report = std::make_shared<RowRestoreReport>();
    // The restore offer: where the backup is kept.
    std::optional<std::filesystem::path> backup;
    // Makes fileWriteEnded log rather than box in several ends, and leave the offer in place after
    // a refused or lost read.
    bool restoreOffer = false;
};

std::string SettingsFilesMenu::escModelName() const {
    return QString::fromStdU16String(session_.modelName()).toStdString();
}

void SettingsFilesMenu::loadAndOffer(const QString& path, const QString& title) {
    auto file = loadOrSay(path, title);
    if (!file)
        return;
    // Shared because the build, ask and end callbacks all hold it, and they can run after this
    // method has returned.
    auto write = std::make_shared<FileWrite>();
    write->title = title;
    write->question = CTorvikPanelDlg::tr("Write these settings to the ESC?");
    write->misfit = CTorvikPanelDlg::tr("These settings do not fit the connected ESC: ");
    write->file = std::move(file);
    BuildWanted build = byRow(*write->file, session_.identity(), escModelName(), write->report);
    runFileWrite(write, std::move(build));
}

void SettingsFilesMenu::OnCopyProfileFromFile() {
    if (!usable())
        return;
    const QString path =
        prompter_.openFile(&parent_, translated(kCopyTitle),
                           CTorvikPanelDlg::tr("Torvik Settings (*.tvsettings)"), kSettingsSuffix);
    if (path.isEmpty())
        return;
    auto loaded = loadOrSay(path, translated(kCopyTitle));
    if (!loaded)
        return;
    auto write = std::make_shared<FileWrite>();
    write->title = translated(kCopyTitle);
    write->misfit = CTorvikPanelDlg::tr("This file does not fit the connected ESC: ");
    write->notBuilt = CTorvikPanelDlg::tr("The profile cannot be copied: ");
    write->file = std::move(loaded);
    const DeviceIdentity device = session_.identity();
    // The connection is noted here, so that a choice made after the ESC changed is dropped.
    const unsigned connection = session_.connection();
    // The profiles are chosen once the file is known to fit the ESC's settings as read.
    BuildWanted build = [this, write, device, connection](const SettingsBlocks& current) {
        // The whole file must fit the ESC's settings before any profile is offered; a misfit
        // returns its end without the dialog opening.
        Wanted fit = wholeFile(*write->file, device)(current);
        if (!fit.block)
            return fit;
        const QStringList fileProfiles = profileTexts(write->file->block);
        const QStringList escProfiles = profileTexts(current.params);
        // The ESC's active profile pre-selects the target when the block is long enough to hold
        // it; otherwise profile 0 does.
        const int active = current.params.size() > ParamBlock::kActiveProfile
                               ? current.params[ParamBlock::kActiveProfile]
                               : 0;
        ProfileCopyDialog choice(fileProfiles, escProfiles, active, &parent_);
        const bool chosen =
            runDialog(choice) == QDialog::Accepted && choice.source() >= 0 && choice.target() >= 0;
        // A cancelled dialog, a missing index or a new connection since build started ends the
        // flow as Declined.
        if (!chosen || connection != session_.connection())
            return Wanted{std::nullopt, SettingsFlowEnd::Declined};
        // Set only now, because the profile names are known only after the dialog; askToWrite
        // reads the question later.
        write->question =
            CTorvikPanelDlg::tr("Copy %1 of the file into %2 of the ESC?")
                .arg(fileProfiles.value(choice.source()), escProfiles.value(choice.target()));
        // Both indices were checked to be non-negative above, so the casts keep their values.
        return profileOfFile(*write->file, device, static_cast<unsigned>(choice.source()),
                             static_cast<unsigned>(choice.target()))(current);
    };
    runFileWrite(write, std::move(build));
}

void SettingsFilesMenu::runFileWrite(const std::shared_ptr<FileWrite>& write, BuildWanted build) {
    const auto ask = [this, write](const SettingsProposal& proposal, const SettingsAnswer& answer) {
        // The callback passes the user's yes or no straight back to the flow.
        answer(askToWrite(*write, proposal));
    };
    runSettingsFlow(
        session_.settingsLink(), std::move(build), ask,
        [this, write](const SettingsFlowResult& result) { fileWriteEnded(*write, result); });
}

bool SettingsFilesMenu::askToWrite(const FileWrite& write, const SettingsProposal& proposal) {
    const settings::SettingsFile& file = *write.file;
    // A plan from a restore by row gets its own dialog; otherwise the flow's comparison of current
    // and wanted settings is shown.
    if (write.report->plan) {
        RowRestoreDialog plan(file.source, file.savedAt, *write.report->plan,
                              write.report->decision.reason, write.title, write.question, &parent_);
        return runDialog(plan) == QDialog::Accepted;
    }
    SettingsCompareDialog compare(file.source, file.savedAt, proposal.comparison, write.title,
                                  write.question, &parent_);
    return runDialog(compare) == QDialog::Accepted;
}

void SettingsFilesMenu::fileWriteEnded(const FileWrite& write, const SettingsFlowResult& result) {
    using End = SettingsFlowEnd;
    // A step the session refused or a link that went away: the session says so.
    const bool refused = result.linkEnd == JobEnd::Cancelled || result.linkLost();
    const QString nothingWritten = QStringLiteral("\n\nNothing was written to the ESC.");
    const std::optional<settings::RowRestorePlan>& plan = write.report->plan;
    switch (result.end) {
        case End::NotRead:
            if (write.restoreOffer) {
                // A lost or refused read keeps the offer for later.
                if (refused)
                    return;
                // A read that failed for other reasons ends the offer: it is taken here and the
                // log says where the backup stays.
                const std::optional<TakenBackup> backup = session_.firmware().takeRestoreOffer();
                if (!backup)
                    return;
                log_((QStringLiteral("The settings backup was not offered for restore: "
                                     "the ESC's settings could not be read. It is kept "
                                     "in ") +
                      pathText(backup->path) + QLatin1Char('.'))
                         .toStdU16String());
            } else if (!refused) {
                // A read the session refused or lost needs no box, because the session reports it.
                box(write.title, translated(kNotReadText), Prompter::Icon::Warning);
            }
            return;
        case End::DoesNotFit:
            if (write.restoreOffer) {
                // Without a recorded backup path the message names an empty place.
                const QString where = write.backup ? pathText(*write.backup) : QString();
                log_((QStringLiteral("The settings backup cannot be restored: ") +
                      utf8(result.why) + QStringLiteral(". It is kept in ") + where +
                      QLatin1Char('.'))
                         .toStdU16String());
                box(write.title,
                    CTorvikPanelDlg::tr(
                        "The settings saved before the firmware update cannot be restored: "
                        "%1.\n\nThe backup is kept in\n%2")
                        .arg(utf8(result.why), where),
                    Prompter::Icon::Information);
                return;
            }
            box(write.title, write.misfit + utf8(result.why) + nothingWritten,
                Prompter::Icon::Warning);
            return;
        case End::NotBuilt:
            box(write.title, write.notBuilt + utf8(result.why) + nothingWritten,
                Prompter::Icon::Warning);
            return;
        // A declined write, or one that ended after comparing, says nothing further.
        case End::Compared:
        case End::Declined:
            return;
        case End::AlreadyHeld:
            if (write.restoreOffer) {
                log_(u"The ESC still holds the settings saved before the firmware update.");
                return;
            }
            box(write.title,
                CTorvikPanelDlg::tr("The ESC already holds these settings; nothing was written."),
                Prompter::Icon::Information);
            return;
        case End::NotWritten:
            // Refusal means the session refused the step or the link went away; any other
            // NotWritten is a failed write.
            log_(refused ? u"The ESC is not ready for its settings; nothing was written."
                         : u"The settings could not be written to the ESC.");
            return;
        case End::NotReadBack:
            log_(u"The settings were written, but could not be read back to check them.");
            return;
        case End::ReadBackDiffers:
            log_(u"The settings were written, but the ESC reads back other settings.");
            box(write.title,
                CTorvikPanelDlg::tr(
                    "The settings were written, but the ESC reads back other settings "
                    "than were written. Check them under ESC Setup."),
                Prompter::Icon::Warning);
            return;
        case End::Written:
            // After a restore by row the log also carries the plan's summary.
            if (plan) {
                log_((QStringLiteral("Settings restored by row and read back: ") +
                      utf8(settings::summarizeRowRestore(*plan)))
                         .toStdU16String());
            } else {
                log_(u"Settings written and read back: the ESC holds them.");
            }
            return;
    }
}

// ---- the restore offer ---------------------------------------------------------------------

void SettingsFilesMenu::offerRestore() {
    // Nothing happens while there is no offer or while the settings files cannot be used; the
    // offer stays for a later call.
    if (!session_.firmware().hasRestoreOffer() || !usable())
        return;
    auto write = std::make_shared<FileWrite>();
    write->title = translated(kRestoreOfferTitle);
    write->question = translated(kRestoreQuestion);
    write->restoreOffer = true;
    // The offer is taken once the ESC's settings are read; a lost link keeps it for the next
    // identification.
    BuildWanted build = [this, write](const SettingsBlocks& current) {
        // The offer is taken here, after the read, so a lost link before then leaves it untouched.
        // An offer already gone ends the flow as Declined, without a box.
        std::optional<TakenBackup> backup = session_.firmware().takeRestoreOffer();
        if (!backup)
            return Wanted{std::nullopt, SettingsFlowEnd::Declined};
        write->file = std::move(backup->file);
        write->backup = std::move(backup->path);
        return byRow(*write->file, session_.identity(), escModelName(), write->report)(current);
    };
    runFileWrite(write, std::move(build));
}

}  // namespace torvik
