#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

#include "settings/model/backup_store.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace torvik {

// The backups of the connected model, newest first, one line each with its time and version.
class BackupChoiceDialog final : public QDialog {
    Q_OBJECT
  public:
    BackupChoiceDialog(const std::vector<settings::BackupEntry>& backups,
                       QWidget* parent = nullptr);

    [[nodiscard]] QListWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* okButton() const { return ok_; }
    // The chosen backup's index in the list given; -1 without a choice.
    [[nodiscard]] int chosen() const;

    // "2026-12-16 17:59:25 UTC   Zentra GT V2.1"
    [[nodiscard]] static QString entryText(const settings::BackupEntry& entry);

  private:
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Which profile of a file goes into which profile slot of the ESC.
class ProfileCopyDialog final : public QDialog {
    Q_OBJECT
  public:
    // The profile names of the file and of the ESC, in slot order; `initialTarget` is selected
    // first among the ESC's (its active profile).
    ProfileCopyDialog(const QStringList& fileProfiles, const QStringList& escProfiles,
                      int initialTarget, QWidget* parent = nullptr);

    [[nodiscard]] QComboBox* sourceBox() const { return source_; }
    [[nodiscard]] QComboBox* targetBox() const { return target_; }
    [[nodiscard]] int source() const;
    [[nodiscard]] int target() const;

  private:
    QComboBox* source_ = nullptr;
    QComboBox* target_ = nullptr;
};

}  // namespace torvik
