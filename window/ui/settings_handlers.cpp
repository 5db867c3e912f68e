// The main window's Settings menu: settings files saved from and loaded into the ESC, the backup
// taken before every firmware write, the offer to restore it afterwards, and profile copies.
//
// The reads behind them fill blocks of the window's own (settingsParams_, settingsAttrib_), so
// the pages' blocks and state stay as they are; while one runs, the read events of the
// parameter block and attribute table are routed here.
#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "pages/model/settings_model.h"
#include "settings/model/backup_store.h"
#include "settings/ui/settings_choice_dialogs.h"
#include "settings/ui/settings_compare_dialog.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

using namespace panel_id;

namespace {

const QString kSettingsFilter = QStringLiteral("Torvik Settings (*.tvsettings)");
const QString kSettingsSuffix = QStringLiteral("tvsettings");
const QString kSaveTitle = QStringLiteral("Save Settings to File");
const QString kLoadTitle = QStringLiteral("Load Settings from File");
const QString kRestoreTitle = QStringLiteral("Restore Backup");
const QString kCopyTitle = QStringLiteral("Copy Profile from File");
const QString kBackupTitle = QStringLiteral("SETTINGS BACKUP");
const QString kRestoreOfferTitle = QStringLiteral("Restore Settings");
const QString kRestoreQuestion =
    QStringLiteral("Restore the settings saved before the firmware update?");
const QString kNotReadText =
    QStringLiteral("The ESC's settings could not be read; nothing was written to the ESC.");

constexpr std::array<int, 4> kSettingsMenuIds = {kMenuSaveSettings, kMenuLoadSettings,
                                                 kMenuRestoreBackup, kMenuCopyProfile};

QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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
    SettingsModel model;
    model.ParamBlockArrived(std::span<const uint8_t>(block));
    QStringList texts;
    for (const std::u16string& text : model.profileListTexts())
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
    add(QStringLiteral("Save Settings to File..."), kMenuSaveSettings,
        &CTorvikPanelDlg::OnSaveSettingsFile);
    add(QStringLiteral("Load Settings from File..."), kMenuLoadSettings,
        &CTorvikPanelDlg::OnLoadSettingsFile);
    add(QStringLiteral("Restore Backup..."), kMenuRestoreBackup, &CTorvikPanelDlg::OnRestoreBackup);
    menu.addSeparator();
    add(QStringLiteral("Copy Profile from File..."), kMenuCopyProfile,
        &CTorvikPanelDlg::OnCopyProfileFromFile);
}

bool CTorvikPanelDlg::settingsMenuUsable() const {
    // The ESC Setup button's rule (an identified ESC whose settings are offered), never in demo
    // mode, during a firmware write or while a settings read runs.
    const QWidget* setup = control(kEscSetup);
    return setup && setup->isEnabled() && flags_.deviceReady == 1 && flags_.demoMode == 0 &&
           flags_.settingsBlocked == 0 && !firmwareWriteRunning_ && !backupRunning_ &&
           !settingsReadThen_ && !queuedSettingsRead_;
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

// ---- reading the blocks --------------------------------------------------------------------

void CTorvikPanelDlg::readSettingsBlocks(SettingsReadThen then) {
    // The pages' transfer ends first; its events must not be taken for this read's.
    if (pagesTransferRunning() || linkHeld_) {
        queuedSettingsRead_ = std::move(then);
        updateSettingsMenu();
        return;
    }
    settingsReadThen_ = std::move(then);
    settingsParams_ = DataBlock{};
    settingsParams_.count = 1;
    settingsParams_.code = CmdReadParamsExt;
    settingsAttrib_ = DataBlock{};
    settingsAttrib_.count = 1;
    settingsAttrib_.code = CmdReadAttribTable;
    settingsParamsCode_ = 0;
    updateSettingsMenu();
    // A request that finds the link busy reports ReadDone with nothing read.
    (void)link_->beginRead(settingsParams_);
}

void CTorvikPanelDlg::startQueuedSettingsRead() {
    if (!queuedSettingsRead_ || settingsReadThen_ || pagesTransferRunning() || linkHeld_)
        return;
    SettingsReadThen then = std::move(queuedSettingsRead_);
    queuedSettingsRead_ = nullptr;
    readSettingsBlocks(std::move(then));
}

bool CTorvikPanelDlg::settingsReadOwns(intptr_t code) const {
    return settingsReadThen_ &&
           (code == CmdReadParams || code == CmdReadParamsExt || code == CmdReadAttribTable);
}

void CTorvikPanelDlg::onSettingsReadDone(uint8_t code) {
    if (code == CmdReadAttribTable) {
        finishSettingsRead(settingsAttrib_.data.empty() ? SettingsRead::Failed
                                                        : SettingsRead::Done);
        return;
    }
    if (settingsParams_.data.empty()) {
        finishSettingsRead(SettingsRead::Failed);
        return;
    }
    settingsParamsCode_ = code;
    (void)link_->beginRead(settingsAttrib_);
}

void CTorvikPanelDlg::onSettingsReadFailed(uint8_t code) {
    // A failed answer leaves the link reading until its silence limit; end the read now.
    (void)link_->abandonReadIf(code);
    if (code == CmdReadParamsExt) {
        // As ESC Setup does: the plain read replaces the extended one.
        settingsParams_.code = CmdReadParams;
        settingsParams_.data.clear();
        (void)link_->beginRead(settingsParams_);
        return;
    }
    finishSettingsRead(SettingsRead::Failed);
}

void CTorvikPanelDlg::onSettingsReadTimeout(intptr_t argument) {
    if (argument == CmdReadParamsExt && link_->abandonReadIf(CmdReadParamsExt)) {
        settingsParams_.code = CmdReadParams;
        settingsParams_.data.clear();
        (void)link_->beginRead(settingsParams_);
    }
}

void CTorvikPanelDlg::finishSettingsRead(SettingsRead result) {
    SettingsReadThen then = std::move(settingsReadThen_);
    settingsReadThen_ = nullptr;
    updateSettingsMenu();
    if (then)
        then(result);
}

bool CTorvikPanelDlg::pagesHoldFreshBlocks() const {
    // The pages were built from blocks read in this connection and nothing has replaced them
    // since; after a profile reset the ESC restarts and its settings are read anew.
    return model_.hasControls() && !pagesTransferRunning() && !linkHeld_ &&
           !link_->paramBlock.data.empty() && !link_->attribTableBlock.data.empty();
}

// ---- save ----------------------------------------------------------------------------------

void CTorvikPanelDlg::OnSaveSettingsFile() {
    if (!settingsMenuUsable())
        return;
    if (pagesHoldFreshBlocks()) {
        saveSettingsFrom(flags_.extendedParams ? CmdReadParamsExt : CmdReadParams,
                         link_->paramBlock.data, link_->attribTableBlock.data);
        return;
    }
    const unsigned connection = connectionSerial_;
    readSettingsBlocks([this, connection](SettingsRead result) {
        if (result == SettingsRead::LinkLost || connection != connectionSerial_)
            return;
        if (result == SettingsRead::Failed) {
            settingsBox(kSaveTitle,
                        QStringLiteral("The ESC's settings could not be read; no file was saved."),
                        Prompter::Icon::Warning);
            return;
        }
        saveSettingsFrom(settingsParamsCode_, settingsParams_.data, settingsAttrib_.data);
    });
}

void CTorvikPanelDlg::saveSettingsFrom(uint8_t readCode, const std::vector<uint8_t>& params,
                                       const std::vector<uint8_t>& attribTable) {
    const QString model = QString::fromStdU16String(modelName_);
    const settings::SettingsFile file = settings::makeSettingsFile(
        identity_, model.toStdString(), readCode, params, attribTable, settings::utcTimestampNow());
    QString suggested = QStringLiteral("%1 %2 %3.%4")
                            .arg(model, QString::fromStdU16String(identity_.shortVersion()),
                                 QDate::currentDate().toString(Qt::ISODate), kSettingsSuffix);
    suggested.replace(QLatin1Char(' '), QLatin1Char('_'));
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    int filter = 0;
    QString path = prompter_.saveFile(this, kSaveTitle, suggested, {kSettingsFilter}, filter);
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1Char('.') + kSettingsSuffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + kSettingsSuffix;
    const std::string error = settings::saveSettingsFile(file, localPath(path));
    if (!error.empty()) {
        settingsBox(kSaveTitle, QStringLiteral("The settings were not saved: ") + utf8(error),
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
    const QString path = prompter_.openFile(this, kLoadTitle, kSettingsFilter, kSettingsSuffix);
    if (!path.isEmpty())
        loadAndOffer(path, kLoadTitle);
}

void CTorvikPanelDlg::OnRestoreBackup() {
    if (!settingsMenuUsable())
        return;
    const std::optional<std::filesystem::path> folder = backupFolder();
    const std::vector<settings::BackupEntry> backups =
        folder ? settings::BackupStore(*folder).list(identity_.modelCode)
               : std::vector<settings::BackupEntry>{};
    if (backups.empty()) {
        QString text = QStringLiteral("There are no backups of this ESC model");
        text += folder ? QStringLiteral(" in ") + pathText(*folder) + QLatin1Char('.')
                       : QStringLiteral(": no folder for backups is known.");
        settingsBox(kRestoreTitle, text, Prompter::Icon::Information);
        return;
    }
    BackupChoiceDialog choice(backups, this);
    if (runSettingsDialog(choice) != QDialog::Accepted || choice.chosen() < 0)
        return;
    loadAndOffer(pathText(backups.at(static_cast<size_t>(choice.chosen())).path), kRestoreTitle);
}

std::optional<settings::SettingsFile> CTorvikPanelDlg::loadSettingsOrSay(const QString& path,
                                                                         const QString& title) {
    settings::ParseResult loaded = settings::loadSettingsFile(localPath(path));
    if (!loaded.file)
        settingsBox(title,
                    QStringLiteral("%1 cannot be loaded: %2\n\nNothing was written to the ESC.")
                        .arg(QDir::toNativeSeparators(path), utf8(loaded.error)),
                    Prompter::Icon::Warning);
    return std::move(loaded.file);
}

void CTorvikPanelDlg::readAndCheckFit(const settings::SettingsFile& file, const QString& title,
                                      const QString& misfit, std::function<void()> then) {
    const unsigned connection = connectionSerial_;
    readSettingsBlocks([this, connection, file, title, misfit,
                        then = std::move(then)](SettingsRead result) {
        if (result == SettingsRead::LinkLost || connection != connectionSerial_)
            return;
        if (result == SettingsRead::Failed) {
            settingsBox(title, kNotReadText, Prompter::Icon::Warning);
            return;
        }
        const std::string why = settings::checkAgainstDevice(file, identity_, settingsParams_.data,
                                                             settingsAttrib_.data);
        if (!why.empty()) {
            settingsBox(title,
                        misfit + utf8(why) + QStringLiteral("\n\nNothing was written to the ESC."),
                        Prompter::Icon::Warning);
            return;
        }
        then();
    });
}

void CTorvikPanelDlg::loadAndOffer(const QString& path, const QString& title) {
    const auto file = loadSettingsOrSay(path, title);
    if (!file)
        return;
    readAndCheckFit(*file, title, QStringLiteral("These settings do not fit the connected ESC: "),
                    [this, file = *file, title] {
                        offerBlockWrite(file, file.block, file.writeCode(), title,
                                        QStringLiteral("Write these settings to the ESC?"));
                    });
}

void CTorvikPanelDlg::OnCopyProfileFromFile() {
    if (!settingsMenuUsable())
        return;
    const QString path = prompter_.openFile(this, kCopyTitle, kSettingsFilter, kSettingsSuffix);
    if (path.isEmpty())
        return;
    const auto loaded = loadSettingsOrSay(path, kCopyTitle);
    if (!loaded)
        return;
    const unsigned connection = connectionSerial_;
    readAndCheckFit(
        *loaded, kCopyTitle, QStringLiteral("This file does not fit the connected ESC: "),
        [this, connection, file = *loaded] {
            // Copies: a box's event loop may start another settings read into the window's blocks.
            const std::vector<uint8_t> current = settingsParams_.data;
            const std::vector<uint8_t> attribTable = settingsAttrib_.data;
            const uint8_t writeCode = writeCodeFor(settingsParamsCode_);
            const QStringList fileProfiles = profileTexts(file.block);
            const QStringList escProfiles = profileTexts(current);
            const int active = current.size() > ParamBlock::kActiveProfile
                                   ? current[ParamBlock::kActiveProfile]
                                   : 0;
            ProfileCopyDialog choice(fileProfiles, escProfiles, active, this);
            if (runSettingsDialog(choice) != QDialog::Accepted || connection != connectionSerial_)
                return;
            const int from = choice.source();
            const int to = choice.target();
            const auto block =
                from < 0 || to < 0
                    ? std::nullopt
                    : settings::copyProfile(current, file.block, static_cast<unsigned>(from),
                                            static_cast<unsigned>(to));
            if (!block) {
                settingsBox(
                    kCopyTitle,
                    QStringLiteral("The profile cannot be copied: the file's profiles and the "
                                   "ESC's are laid out differently.\n\nNothing was written "
                                   "to the ESC."),
                    Prompter::Icon::Warning);
                return;
            }
            settingsParams_.data = current;
            settingsAttrib_.data = attribTable;
            offerBlockWrite(file, *block, writeCode, kCopyTitle,
                            QStringLiteral("Copy %1 of the file into %2 of the ESC?")
                                .arg(fileProfiles.value(from), escProfiles.value(to)));
        });
}

void CTorvikPanelDlg::offerBlockWrite(const settings::SettingsFile& file,
                                      const std::vector<uint8_t>& newBlock, uint8_t writeCode,
                                      const QString& title, const QString& question) {
    const settings::Comparison changes =
        settings::compareBlocks(settingsParams_.data, newBlock, settingsAttrib_.data);
    if (changes.empty()) {
        settingsBox(title,
                    QStringLiteral("The ESC already holds these settings; nothing was written."),
                    Prompter::Icon::Information);
        return;
    }
    const std::vector<uint8_t> block = newBlock;
    const unsigned connection = connectionSerial_;
    SettingsCompareDialog compare(file.source, file.savedAt, changes, title, question, this);
    if (runSettingsDialog(compare) != QDialog::Accepted)
        return;
    if (connection != connectionSerial_ || !settingsMenuUsable()) {
        appendStatusLog(u"The ESC is not ready for its settings; nothing was written.");
        return;
    }
    writeSettingsBlock(block, writeCode);
}

void CTorvikPanelDlg::writeSettingsBlock(const std::vector<uint8_t>& block, uint8_t writeCode) {
    if (paramBlockBusy() || linkHeld_) {
        appendStatusLog(u"The ESC is busy; nothing was written.");
        return;
    }
    // The usual write of the parameter block; its WriteDone reads the block back with the read
    // code that matches the write.
    DataBlock& params = link_->paramBlock;
    params.data = block;
    params.length = static_cast<uint16_t>(block.size());
    params.code = writeCode;
    flags_.extendedParams = writeCode == CmdWriteParamsExt ? 1 : 0;
    // The read-back opens the settings pages, as ESC Setup does, so the result is seen.
    flags_.setupActive = 1;
    paramWriteRunning_ = link_->beginWrite(params);
}

// ---- backup before a firmware write and the restore offer ----------------------------------

std::optional<std::filesystem::path> CTorvikPanelDlg::backupFolder() const {
    if (backupFolderOverride_)
        return backupFolderOverride_;
    return settings::BackupStore::defaultFolder();
}

std::optional<std::filesystem::path> CTorvikPanelDlg::lastBackup() const {
    if (backupBeforeWrite_)
        return backupBeforeWrite_->path;
    if (restoreOffer_)
        return restoreOffer_->path;
    return std::nullopt;
}

void CTorvikPanelDlg::backUpSettingsThen(std::function<void()> write) {
    backupBeforeWrite_.reset();
    // An ESC in recovery mode, a link adapter or no identified device: there are no settings to
    // read, as for ESC Setup.
    if (flags_.deviceReady == 0 || flags_.settingsBlocked != 0 || flags_.demoMode != 0) {
        write();
        return;
    }
    const unsigned connection = connectionSerial_;
    backupRunning_ = true;
    updateSettingsMenu();
    readSettingsBlocks([this, connection, write = std::move(write)](SettingsRead result) {
        backupRunning_ = false;
        if (result == SettingsRead::LinkLost || connection != connectionSerial_) {
            appendStatusLog(
                u"The ESC went away before its settings were backed up; no firmware "
                u"was written.");
            // The next identification asks again.
            flags_.updateAccepted = 0;
            updateSettingsMenu();
            return;
        }
        std::string error = "the ESC's settings could not be read";
        if (result == SettingsRead::Done) {
            const std::optional<std::filesystem::path> folder = backupFolder();
            if (folder) {
                settings::SettingsFile file = settings::makeSettingsFile(
                    identity_, QString::fromStdU16String(modelName_).toStdString(),
                    settingsParamsCode_, settingsParams_.data, settingsAttrib_.data,
                    settings::utcTimestampNow());
                error.clear();
                settings::BackupStore store(*folder);
                if (const auto path = store.save(file, error)) {
                    backupBeforeWrite_ = TakenBackup{*path, std::move(file)};
                    appendStatusLog((QStringLiteral("Settings backed up to ") + pathText(*path) +
                                     QLatin1Char('.'))
                                        .toStdU16String());
                    write();
                    return;
                }
            } else {
                error = "no folder for backups is known (neither XDG_DATA_HOME nor HOME is set)";
            }
        }
        appendStatusLog(
            (QStringLiteral("Settings backup failed: ") + utf8(error) + QLatin1Char('.'))
                .toStdU16String());
        const Prompter::Answer answer = prompter_.ask(
            this, kBackupTitle,
            QStringLiteral("The ESC's settings could not be backed up before the firmware update "
                           "(%1).\n\nFlashing the firmware resets all settings to default. "
                           "Flash anyway?")
                .arg(utf8(error)),
            Prompter::Buttons::YesNo, Prompter::Icon::Warning);
        if (connection != connectionSerial_) {
            flags_.updateAccepted = 0;
            return;
        }
        if (answer == Prompter::Answer::Yes) {
            write();
            return;
        }
        // Nothing was written: the next identification offers the update again.
        flags_.updateAccepted = 0;
        appendStatusLog(u"Firmware update cancelled; nothing was written.");
        updateSettingsMenu();
    });
}

void CTorvikPanelDlg::firmwareWriteStarted() {
    firmwareWriteRunning_ = true;
    updateSettingsMenu();
}

void CTorvikPanelDlg::firmwareWriteEnded(bool completed) {
    firmwareWriteRunning_ = false;
    if (embeddedWriteRunning_) {
        if (completed) {
            if (flags_.updateAccepted)
                acceptedUpdateWrite_ = *embeddedWriteRunning_;
            // A first stage leaves the ESC owed its second; any other image ends what was owed.
            if (firstStageRunning_)
                pendingSecondStage_ = pendingAfter(*embeddedWriteRunning_, identity_.featureLevel);
            else
                pendingSecondStage_.reset();
        } else if (firstStageRunning_) {
            // A first stage that did not complete leaves no second stage.
            flags_.secondStage = 0;
        }
        embeddedWriteRunning_.reset();
        firstStageRunning_ = false;
    }
    // The backup of a completed write is offered when the ESC is back; a failed or interrupted
    // write leaves the settings as they were (the file stays for Restore Backup).
    if (completed && backupBeforeWrite_)
        restoreOffer_ = std::move(backupBeforeWrite_);
    backupBeforeWrite_.reset();
    updateSettingsMenu();
}

void CTorvikPanelDlg::offerRestore() {
    if (!restoreOffer_ || !settingsMenuUsable())
        return;
    const unsigned connection = connectionSerial_;
    readSettingsBlocks([this, connection](SettingsRead result) {
        // A lost link keeps the offer for the next identification.
        if (result == SettingsRead::LinkLost || connection != connectionSerial_ || !restoreOffer_)
            return;
        const TakenBackup backup = std::move(*restoreOffer_);
        restoreOffer_.reset();
        const QString where = pathText(backup.path);
        if (result == SettingsRead::Failed) {
            appendStatusLog((QStringLiteral("The settings backup was not offered for restore: the "
                                            "ESC's settings could not be read. It is kept in ") +
                             where + QLatin1Char('.'))
                                .toStdU16String());
            return;
        }
        const std::string why = settings::checkAgainstDevice(
            backup.file, identity_, settingsParams_.data, settingsAttrib_.data);
        if (!why.empty()) {
            appendStatusLog((QStringLiteral("The settings backup cannot be restored: ") +
                             utf8(why) + QStringLiteral(". It is kept in ") + where +
                             QLatin1Char('.'))
                                .toStdU16String());
            settingsBox(kRestoreOfferTitle,
                        QStringLiteral("The settings saved before the firmware update cannot be "
                                       "restored: %1.\n\nThe backup is kept in\n%2")
                            .arg(utf8(why), where),
                        Prompter::Icon::Information);
            return;
        }
        if (settings::compareBlocks(settingsParams_.data, backup.file.block, settingsAttrib_.data)
                .empty()) {
            appendStatusLog(u"The ESC still holds the settings saved before the firmware update.");
            return;
        }
        offerBlockWrite(backup.file, backup.file.block, backup.file.writeCode(), kRestoreOfferTitle,
                        kRestoreQuestion);
    });
}

}  // namespace torvik
