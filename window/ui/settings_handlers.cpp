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
#include "settings/model/backup_store.h"
#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

const QString kSettingsSuffix = QStringLiteral("tvsettings");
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

constexpr std::array<int, 4> kSettingsMenuIds = {kMenuSaveSettings, kMenuLoadSettings,
                                                 kMenuRestoreBackup, kMenuCopyProfile};

// A message about a file or the ESC, which may name what it read: kept to its line.
QString utf8(const std::string& text) {
    return QString::fromStdString(oneLineText(text));
}

QString pathText(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

uint8_t writeCodeFor(uint8_t readCode) {
    return readCode == CmdReadParamsExt ? CmdWriteParamsExt : CmdWriteParams;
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

void CTorvikPanelDlg::buildSettingsMenu(QMenu& menu) {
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

void CTorvikPanelDlg::updateSettingsMenu() {
    const bool usable = settingsMenuUsable();
    for (const int id : kSettingsMenuIds)
        setMenuEnabled(id, usable);
}

int CTorvikPanelDlg::runSettingsDialog(QDialog& dialog) {
    if (settingsDialogRunner_)
        return settingsDialogRunner_(dialog);
    return dialog.exec();
}

void CTorvikPanelDlg::settingsBox(const QString& title, const QString& text, Prompter::Icon icon) {
    (void)prompter_.ask(this, title, text, Prompter::Buttons::Ok, icon);
}

std::optional<SettingsBlocks> CTorvikPanelDlg::pagesBlocks() const {
    // The pages were built from blocks read in this connection and nothing has replaced them
    // since; after a profile reset the ESC restarts and its settings are read anew.
    if (!model_.hasControls())
        return std::nullopt;
    return session_->settledSettings();
}

// ---- save ----------------------------------------------------------------------------------

void CTorvikPanelDlg::OnSaveSettingsFile() {
    if (!settingsMenuUsable())
        return;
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
    if (!path.endsWith(QLatin1Char('.') + kSettingsSuffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + kSettingsSuffix;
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
    if (runSettingsDialog(choice) != QDialog::Accepted || choice.chosen() < 0)
        return;
    loadAndOffer(pathText(backups.at(static_cast<size_t>(choice.chosen())).path),
                 tr(kRestoreTitle));
}

std::optional<settings::SettingsFile> CTorvikPanelDlg::loadSettingsOrSay(const QString& path,
                                                                         const QString& title) {
    settings::ParseResult loaded = settings::loadSettingsFile(localPath(path));
    if (!loaded.file)
        settingsBox(title,
                    tr("%1 cannot be loaded: %2\n\nNothing was written to the ESC.")
                        .arg(QDir::toNativeSeparators(path), utf8(loaded.error)),
                    Prompter::Icon::Warning);
    return std::move(loaded.file);
}

void CTorvikPanelDlg::readAndCheckFit(const settings::SettingsFile& file, const QString& title,
                                      const QString& misfit,
                                      std::function<void(const SettingsBlocks&)> then) {
    (void)session_->readSettings([this, file, title, misfit, then = std::move(then)](
                                     const SettingsBlocks& blocks, JobEnd end) {
        if (end != JobEnd::Done) {
            settingsBox(title, tr(kNotReadText), Prompter::Icon::Warning);
            return;
        }
        const std::string why =
            settings::checkAgainstDevice(file, identity(), blocks.params, blocks.attribTable);
        if (!why.empty()) {
            settingsBox(title, misfit + utf8(why) + tr("\n\nNothing was written to the ESC."),
                        Prompter::Icon::Warning);
            return;
        }
        then(blocks);
    });
}

void CTorvikPanelDlg::loadAndOffer(const QString& path, const QString& title) {
    const auto file = loadSettingsOrSay(path, title);
    if (!file)
        return;
    readAndCheckFit(*file, title, tr("These settings do not fit the connected ESC: "),
                    [this, file = *file, title](const SettingsBlocks& current) {
                        offerBlockWrite(file, current, file.block, file.writeCode(), title,
                                        tr("Write these settings to the ESC?"));
                    });
}

void CTorvikPanelDlg::OnCopyProfileFromFile() {
    if (!settingsMenuUsable())
        return;
    const QString path = prompter_.openFile(this, tr(kCopyTitle),
                                            tr("Torvik Settings (*.tvsettings)"), kSettingsSuffix);
    if (path.isEmpty())
        return;
    const auto loaded = loadSettingsOrSay(path, tr(kCopyTitle));
    if (!loaded)
        return;
    const unsigned connection = session_->connection();
    readAndCheckFit(
        *loaded, tr(kCopyTitle), tr("This file does not fit the connected ESC: "),
        [this, connection, file = *loaded](const SettingsBlocks& current) {
            const uint8_t writeCode = writeCodeFor(current.readCode);
            const QStringList fileProfiles = profileTexts(file.block);
            const QStringList escProfiles = profileTexts(current.params);
            const int active = current.params.size() > ParamBlock::kActiveProfile
                                   ? current.params[ParamBlock::kActiveProfile]
                                   : 0;
            ProfileCopyDialog choice(fileProfiles, escProfiles, active, this);
            if (runSettingsDialog(choice) != QDialog::Accepted ||
                connection != session_->connection())
                return;
            const int from = choice.source();
            const int to = choice.target();
            const auto block =
                from < 0 || to < 0
                    ? std::nullopt
                    : settings::copyProfile(current.params, file.block, static_cast<unsigned>(from),
                                            static_cast<unsigned>(to));
            if (!block) {
                settingsBox(
                    tr(kCopyTitle),
                    tr("The profile cannot be copied: the file's profiles and the ESC's are "
                       "laid out differently.\n\nNothing was written to the ESC."),
                    Prompter::Icon::Warning);
                return;
            }
            offerBlockWrite(file, current, *block, writeCode, tr(kCopyTitle),
                            tr("Copy %1 of the file into %2 of the ESC?")
                                .arg(fileProfiles.value(from), escProfiles.value(to)));
        });
}

void CTorvikPanelDlg::offerBlockWrite(const settings::SettingsFile& file,
                                      const SettingsBlocks& current,
                                      const std::vector<uint8_t>& newBlock, uint8_t writeCode,
                                      const QString& title, const QString& question) {
    const settings::Comparison changes =
        settings::compareBlocks(current.params, newBlock, current.attribTable);
    if (changes.empty()) {
        settingsBox(title, tr("The ESC already holds these settings; nothing was written."),
                    Prompter::Icon::Information);
        return;
    }
    const std::vector<uint8_t> block = newBlock;
    const unsigned connection = session_->connection();
    SettingsCompareDialog compare(file.source, file.savedAt, changes, title, question, this);
    if (runSettingsDialog(compare) != QDialog::Accepted)
        return;
    if (connection != session_->connection() || !settingsMenuUsable()) {
        appendStatusLog(u"The ESC is not ready for its settings; nothing was written.");
        return;
    }
    // The usual write of the parameter block; the pages then show what the ESC holds, read back
    // with the code that matches the write, as after ESC Setup.
    (void)session_->writeSettings(block, writeCode, {.showPages = true});
}

// ---- the restore offer ---------------------------------------------------------------------

void CTorvikPanelDlg::offerRestore() {
    if (!session_->hasRestoreOffer() || !settingsMenuUsable())
        return;
    // A lost link keeps the offer for the next identification.
    (void)session_->readSettings([this](const SettingsBlocks& current, JobEnd end) {
        const std::optional<EscSession::TakenBackup> backup = session_->takeRestoreOffer();
        if (!backup)
            return;
        const QString where = pathText(backup->path);
        if (end != JobEnd::Done) {
            appendStatusLog((QStringLiteral("The settings backup was not offered for restore: the "
                                            "ESC's settings could not be read. It is kept in ") +
                             where + QLatin1Char('.'))
                                .toStdU16String());
            return;
        }
        const std::string why = settings::checkAgainstDevice(backup->file, identity(),
                                                             current.params, current.attribTable);
        if (!why.empty()) {
            appendStatusLog((QStringLiteral("The settings backup cannot be restored: ") +
                             utf8(why) + QStringLiteral(". It is kept in ") + where +
                             QLatin1Char('.'))
                                .toStdU16String());
            settingsBox(tr(kRestoreOfferTitle),
                        tr("The settings saved before the firmware update cannot be restored: "
                           "%1.\n\nThe backup is kept in\n%2")
                            .arg(utf8(why), where),
                        Prompter::Icon::Information);
            return;
        }
        if (settings::compareBlocks(current.params, backup->file.block, current.attribTable)
                .empty()) {
            appendStatusLog(u"The ESC still holds the settings saved before the firmware update.");
            return;
        }
        offerBlockWrite(backup->file, current, backup->file.block, backup->file.writeCode(),
                        tr(kRestoreOfferTitle), tr(kRestoreQuestion));
    });
}

}  // namespace torvik
