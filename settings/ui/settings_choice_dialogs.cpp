/*
 * Two small pickers that come before a compare. BackupChoiceDialog lists backups one line each and
 * reports the selected row. ProfileCopyDialog pairs a profile of a file with a slot on the ESC
 * through two combo boxes. Both get their button box from okCancel, whose OK button is the default
 * and accepts the dialog. The choice is read afterwards through chosen(), source() and target(),
 * which return the current indices.
 */
#include "settings/ui/settings_choice_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include "settings/ui/settings_compare_dialog.h"

namespace torvik {

namespace {

// The backup list is never narrower than this, however short its lines are.
constexpr int kMinListWidth = 360;

// OK is added with the accept role and made the default, so Enter accepts. Cancel rejects.
QDialogButtonBox* okCancel(QDialog& dialog, const QString& okText) {
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

QString BackupChoiceDialog::entryText(const settings::BackupEntry& entry) {
    // Passing an empty savedAt keeps sourceText from adding its own ", saved" part; the time is
    // already at the front. Three spaces separate the two.
    return savedAtText(entry.savedAt) + QStringLiteral("   ") +
           SettingsCompareDialog::sourceText(entry.source, {});
}

BackupChoiceDialog::BackupChoiceDialog(const std::vector<settings::BackupEntry>& backups,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Restore Backup"));
    setSizeGripEnabled(true);
    if (parent)
        setFont(parent->font());
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        tr("&Backups taken before firmware updates of this ESC model, newest first:"), this);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    label->setBuddy(list_);
    list_->setAccessibleName(tr("Backups"));
    for (const settings::BackupEntry& entry : backups) {
        // Items are added in the vector's order, so a row index equals the index in backups.
        auto* item = new QListWidgetItem(entryText(entry), list_);
        // Tool tips take markup; a file name is shown as it is.
        item->setToolTip(Qt::convertFromPlainText(QString::fromStdString(entry.path.string())));
    }
    // The first backup is preselected, so OK works right away. An empty list has no current row
    // and chosen() returns -1.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    // The list is wide enough for its longest line plus 40 for frame and scroll bar, but at least
    // kMinListWidth.
    list_->setMinimumWidth(std::max(kMinListWidth, list_->sizeHintForColumn(0) + 40));
    layout->addWidget(list_, 1);
    QDialogButtonBox* buttons = okCancel(*this, tr("&Compare..."));
    ok_ = static_cast<QPushButton*>(buttons->buttons().constFirst());
    // A double-click makes the clicked item current and then accepts, like choosing it and
    // pressing the default button.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

int BackupChoiceDialog::chosen() const {
    return list_->currentRow();
}

ProfileCopyDialog::ProfileCopyDialog(const QStringList& fileProfiles,
                                     const QStringList& escProfiles, int initialTarget,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Copy Profile from File"));
    if (parent)
        setFont(parent->font());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    source_ = new QComboBox(this);
    source_->addItems(fileProfiles);
    target_ = new QComboBox(this);
    target_->addItems(escProfiles);
    // An out-of-range initialTarget is ignored and the combo box keeps its first entry.
    if (initialTarget >= 0 && initialTarget < target_->count())
        target_->setCurrentIndex(initialTarget);
    form->addRow(tr("&Profile of the file:"), source_);
    form->addRow(tr("&Into profile of the ESC:"), target_);
    layout->addLayout(form);
    layout->addWidget(okCancel(*this, tr("&Compare...")));
}

int ProfileCopyDialog::source() const {
    // -1 when the file gave no profiles.
    return source_->currentIndex();
}

int ProfileCopyDialog::target() const {
    return target_->currentIndex();
}

}  // namespace torvik
