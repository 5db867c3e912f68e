#pragma once

#include <QDialog>
#include <QString>

#include <string>

#include "settings/model/settings_file.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace torvik {

// Shows what writing a settings block would change before anything is written: where the new
// settings come from, and per profile each changed row with its current and its new text.
// Accepted with "Write to ESC" (the default button), rejected with "Cancel".
class SettingsCompareDialog final : public QDialog {
    Q_OBJECT
  public:
    // `question` heads the dialog ("Write these settings to the ESC?"); `title` is the window's.
    SettingsCompareDialog(const settings::SettingsSource& source, const std::string& savedAt,
                          const settings::Comparison& changes, const QString& title,
                          const QString& question, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* questionLabel() const { return question_; }
    [[nodiscard]] QLabel* sourceLabel() const { return source_; }
    // One top-level item per profile; its children are the rows: label, current text, new text.
    [[nodiscard]] QTreeWidget* changesTree() const { return tree_; }
    // Shown only when bytes outside every row differ as well.
    [[nodiscard]] QLabel* otherBytesNote() const { return note_; }
    [[nodiscard]] QPushButton* writeButton() const { return write_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

    // "Zentra GT V2.1, saved 2026-12-16 17:59:25 UTC"
    [[nodiscard]] static QString sourceText(const settings::SettingsSource& source,
                                            const std::string& savedAt);

  private:
    QLabel* question_ = nullptr;
    QLabel* source_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* write_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// "V2.1": the version letter and the version number divided by ten.
[[nodiscard]] QString versionText(uint8_t letter, uint8_t number);
// "2026-12-16 17:59:25 UTC" from a savedAt stamp; other texts are shown as they are.
[[nodiscard]] QString savedAtText(const std::string& savedAt);

}  // namespace torvik
