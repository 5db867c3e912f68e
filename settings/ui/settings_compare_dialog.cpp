/*
 * Builds the dialog that lists what writing a settings block would change, and provides the text
 * helpers that the restore and backup dialogs reuse: versionText, savedAtText and sourceText. The
 * constructor stacks a bold question, the source line, a three-column tree with one bold heading
 * per profile and one line per changed row, a note shown only when other bytes differ, and a
 * Write/Cancel box. It counts the tree's lines while filling it, then sizes the columns and the
 * window from that count, within the screen.
 */
#include "settings/ui/settings_compare_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/utf8_text.h"

namespace torvik {

namespace {

enum Column { kLabelColumn, kCurrentColumn, kNewColumn, kColumnCount };

// The tree opens showing this many lines at most; more scroll.
constexpr int kMaxShownLines = 24;
// The tree is never sized narrower than this. Half of it is its smallest width while resizing.
constexpr int kMinTreeWidth = 480;

// A name or text from a file or the ESC, kept to its one line.
QString utf8(const std::string& text) {
    return QString::fromStdString(oneLineText(text));
}

QString profileTitle(const settings::ProfileChanges& profile) {
    if (!profile.name.empty())
        return utf8(profile.name);
    // One-based and padded to two digits: index 0 reads "Profile #01".
    return SettingsCompareDialog::tr("Profile #%1").arg(profile.index + 1, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString versionText(uint8_t letter, uint8_t number) {
    // The number is split into tens and units: letter 'V' and number 21 give "V2.1", and number
    // 123 gives "V12.3".
    return QStringLiteral("%1%2.%3").arg(QChar(letter)).arg(number / 10).arg(number % 10);
}

QString savedAtText(const std::string& savedAt) {
    // "2026-12-16T17:59:25Z"
    const QString text = utf8(savedAt);
    // Only a 20-character stamp of the form YYYY-MM-DDThh:mm:ssZ is reformatted, into the date, a
    // space, the time and " UTC". Any other text is returned unchanged.
    if (text.size() == 20 && text[10] == QLatin1Char('T') && text.endsWith(QLatin1Char('Z')))
        return text.left(10) + QLatin1Char(' ') + text.mid(11, 8) + QStringLiteral(" UTC");
    return text;
}

QString SettingsCompareDialog::sourceText(const settings::SettingsSource& source,
                                          const std::string& savedAt) {
    QString text = utf8(source.modelName);
    // A source without a model name falls back to its model code.
    if (text.isEmpty())
        text = tr("Model %1").arg(source.modelCode);
    text += QLatin1Char(' ') + versionText(source.versionLetter, source.versionNumber);
    if (!savedAt.empty())
        text += tr(", saved %1").arg(savedAtText(savedAt));
    return text;
}

SettingsCompareDialog::SettingsCompareDialog(const settings::SettingsSource& source,
                                             const std::string& savedAt,
                                             const settings::Comparison& changes,
                                             const QString& title, const QString& question,
                                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setSizeGripEnabled(true);
    if (parent)
        setFont(parent->font());

    auto* layout = new QVBoxLayout(this);
    // Every text here may come from a file: shown as it is, never as markup.
    question_ = new QLabel(question, this);
    question_->setTextFormat(Qt::PlainText);
    QFont bold = font();
    bold.setBold(true);
    // The question label is bold so it stands out as the heading of the dialog.
    question_->setFont(bold);
    question_->setWordWrap(true);
    layout->addWidget(question_);

    source_ = new QLabel(tr("From: %1").arg(sourceText(source, savedAt)), this);
    source_->setTextFormat(Qt::PlainText);
    source_->setWordWrap(true);
    // The source line can be selected and copied, but not edited.
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(source_);

    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(kColumnCount);
    tree_->setHeaderLabels({tr("Setting"), tr("Current"), tr("New")});
    tree_->setAccessibleName(tr("Changes"));
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::NoFocus);
    tree_->setAlternatingRowColors(true);
    tree_->header()->setStretchLastSection(true);
    tree_->header()->setSectionsMovable(false);
    int lines = 0;
    for (const settings::ProfileChanges& profile : changes.profiles) {
        // Every profile in the comparison gets a heading, even one with no rows.
        auto* head = new QTreeWidgetItem(tree_, {profileTitle(profile)});
        head->setFirstColumnSpanned(true);
        head->setFont(kLabelColumn, bold);
        ++lines;
        for (const settings::RowChange& row : profile.rows) {
            auto* item =
                new QTreeWidgetItem(head, {utf8(row.label), utf8(row.oldText), utf8(row.newText)});
            // The new value is bold so the change is the first thing read on each line.
            item->setFont(kNewColumn, bold);
            ++lines;
        }
    }
    tree_->expandAll();
    // Room between the columns, so a current text never runs into the new one.
    const int gap = fontMetrics().horizontalAdvance(QStringLiteral("MMM"));
    for (int c = 0; c < kColumnCount; ++c) {
        tree_->resizeColumnToContents(c);
        tree_->setColumnWidth(c, tree_->columnWidth(c) + gap);
    }
    layout->addWidget(tree_, 1);

    note_ = new QLabel(tr("Other bytes of the block differ as well (profile names, the active "
                          "profile or reserved bytes); they are written too."),
                       this);
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    // The note stays in the layout but is hidden unless bytes outside the rows differ.
    note_->setVisible(changes.otherBytesDiffer);
    layout->addWidget(note_);

    auto* buttons = new QDialogButtonBox(this);
    write_ = buttons->addButton(tr("Write to ESC"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    // Unlike the row restore dialog, Write is the default here, so Enter writes.
    write_->setDefault(true);
    write_->setAutoDefault(true);
    cancel_->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Wide enough for every column and tall enough for the rows, within the screen.
    int columns = 0;
    for (int c = 0; c < kColumnCount; ++c)
        columns += tree_->columnWidth(c);
    const int frame = 2 * tree_->frameWidth() + tree_->verticalScrollBar()->sizeHint().width();
    // Column widths plus frame, scroll bar room and a small margin, but at least kMinTreeWidth.
    const int treeWidth = std::max(kMinTreeWidth, columns + frame + 8);
    int lineHeight = fontMetrics().height() + 4;
    if (QTreeWidgetItem* first = tree_->topLevelItem(0))
        lineHeight = std::max(lineHeight, tree_->visualItemRect(first).height());
    // The visible lines are clamped to 3 to 24, so a long list opens 24 lines tall and scrolls.
    const int treeHeight = tree_->header()->sizeHint().height() +
                           lineHeight * std::clamp(lines, 3, kMaxShownLines) +
                           2 * tree_->frameWidth();
    tree_->setMinimumSize(kMinTreeWidth / 2, lineHeight * 3);
    QSize wanted(treeWidth + layout->contentsMargins().left() + layout->contentsMargins().right(),
                 sizeHint().height() - tree_->sizeHint().height() + treeHeight);
    // Capped at 90% of the parent's screen, or of the primary screen without a parent. The minimum
    // size hint still wins below.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    resize(wanted.expandedTo(minimumSizeHint()));
}

}  // namespace torvik
