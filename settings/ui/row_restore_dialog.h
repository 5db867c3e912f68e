#pragma once

#include <QDialog>
#include <QString>

#include <string>

#include "settings/model/row_restore.h"
#include "settings/model/settings_file.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace torvik {

// Shows a restore by row before anything is written: why the file does not go back byte for
// byte, and per profile each row with the file's value, the ESC's value after the write and
// what happens to it. Accepted with "Restore", rejected with "Cancel" (the default button).
class RowRestoreDialog final : public QDialog {
    Q_OBJECT
  public:
    enum Column { kRowColumn, kOldColumn, kNewColumn, kWhatColumn, kColumnCount };

    // `reason` says why the byte-exact restore does not apply (one line, from the model layer);
    // `question` heads the dialog; `title` is the window's.
    RowRestoreDialog(const settings::SettingsSource& source, const std::string& savedAt,
                     const settings::RowRestorePlan& plan, const std::string& reason,
                     const QString& title, const QString& question, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* questionLabel() const { return question_; }
    [[nodiscard]] QLabel* reasonLabel() const { return reason_; }
    // One top-level item per profile; its children are the rows listed.
    [[nodiscard]] QTreeWidget* planTree() const { return tree_; }
    // The counts of rows carried over, not carried over and left as they are.
    [[nodiscard]] QLabel* countsLabel() const { return counts_; }
    [[nodiscard]] QPushButton* restoreButton() const { return restore_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

    // What happens to one row: "carried over", "not carried over: ...".
    [[nodiscard]] static QString fateText(const settings::RowRestore& row);

  private:
    void fillTree(const settings::RowRestorePlan& plan);
    void fitToContents();

    QLabel* question_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* reason_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* counts_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int lines_ = 0;
};

}  // namespace torvik
