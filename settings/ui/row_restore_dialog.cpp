/*
 * Builds the confirmation dialog shown before settings are restored row by row instead of byte for
 * byte. The constructor stacks plain-text labels for the question, the source and the reason,
 * fills a four-column tree from the RowRestorePlan through fillTree, adds a counts line and a
 * Restore/Cancel box, and calls fitToContents last. fillTree counts each heading and row it adds
 * in lines_. fitToContents reads that count and all four labels to size the window, so they must
 * exist before it runs. fateText turns one row's fate into the text of the What happens column.
 */
#include "settings/ui/row_restore_dialog.h"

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
#include "settings/ui/settings_compare_dialog.h"

namespace torvik {

namespace {

using settings::ProfileFate;
using settings::RowFate;

// The tree opens showing this many lines at most; more scroll.
constexpr int kMaxShownLines = 24;
// The tree is never sized narrower than this. Half of it is the smallest width the user can drag
// the tree down to.
constexpr int kMinTreeWidth = 560;

// A name or text from a file or the ESC, kept to its one line.
QString utf8(const std::string& text) {
    return QString::fromStdString(oneLineText(text));
}

QString pageText(const std::optional<std::string>& page) {
    // A row without a page reads "no page", so the moved-from-to sentence always has two parts.
    return page ? utf8(*page) : RowRestoreDialog::tr("no page");
}

// A value's text; its byte where it has none; a dash for a side without the row.
QString valueText(const std::string& text, std::optional<uint8_t> raw) {
    if (!text.empty())
        return utf8(text);
    // The text wins over the byte: a row with text "Off" and byte 3 shows "Off", one with no text
    // and byte 3 shows "(byte 3)".
    return raw ? RowRestoreDialog::tr("(byte %1)").arg(*raw) : QStringLiteral("\u2014");
}

// The profile's name as its list shows it; its slot number when it has none.
QString profileTitle(const std::string& name, unsigned index) {
    if (!name.empty())
        return utf8(name);
    // The slot number is one-based and padded to two digits, so index 0 reads "Profile #01" and
    // index 11 reads "Profile #12".
    return RowRestoreDialog::tr("Profile #%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// The rows worth a line: those the write changes, the file's rows not carried over and the
// ESC's rows the file does not have.
bool listed(const settings::RowRestore& row) {
    // A carried row that changes nothing is the only kind left out. It is counted instead in the
    // "already hold the old value" sentence.
    return row.changes() || row.fate != RowFate::Carried;
}

}  // namespace

// Each fate maps to one fixed sentence. Only a carried row's text can vary, and only when the row
// moved pages.
QString RowRestoreDialog::fateText(const settings::RowRestore& row) {
    switch (row.fate) {
        case RowFate::Carried:
            // The move is reported only for carried rows, naming the file's page first and the
            // ESC's page second.
            if (row.moved()) {
                return tr("carried over; moved from %1 to %2")
                    .arg(pageText(row.filePage), pageText(row.escPage));
            }
            return tr("carried over");
        case RowFate::ValueGone:
            return tr("not carried over: this value no longer exists; the ESC's stays");
        case RowFate::NoText:
            return tr("not carried over: the file's row has no value text");
        case RowFate::NotOnEsc:
            return tr("not carried over: no row of this name on the ESC");
        case RowFate::Ambiguous:
            return tr("not carried over: several rows of this name on the ESC");
        case RowFate::NoProfile:
            return tr("not carried over");
        case RowFate::EscOnly:
            return tr("not in the file; left as it is");
    }
    // Reached only for a fate value outside the cases above; the column is then left empty.
    return {};
}

RowRestoreDialog::RowRestoreDialog(const settings::SettingsSource& source,
                                   const std::string& savedAt, const settings::RowRestorePlan& plan,
                                   const std::string& reason, const QString& title,
                                   const QString& question, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setSizeGripEnabled(true);
    // The dialog takes its parent's font, so its text matches the window it opens from.
    if (parent)
        setFont(parent->font());

    auto* layout = new QVBoxLayout(this);
    // Every text here may come from a file: shown as it is, never as markup.
    const auto label = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        layout->addWidget(l);
        return l;
    };
    // Each label is kept in a member because fitToContents measures all four. None of them may be
    // null when it runs.
    question_ = label(question);
    QFont bold = font();
    bold.setBold(true);
    question_->setFont(bold);
    source_ = label(tr("From: %1").arg(SettingsCompareDialog::sourceText(source, savedAt)));
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reason_ = label(tr("The settings do not fit this ESC byte for byte (%1). They are restored "
                       "row by row: each row by its name, each value by its text.")
                        .arg(utf8(reason)));

    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(kColumnCount);
    tree_->setHeaderLabels({tr("Row"), tr("Old value"), tr("New value"), tr("What happens")});
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::NoFocus);
    tree_->setAlternatingRowColors(true);
    tree_->header()->setStretchLastSection(true);
    tree_->header()->setSectionsMovable(false);
    // Must run before fitToContents, which sizes the tree from the lines_ this call counts.
    fillTree(plan);
    layout->addWidget(tree_, 1);

    // Counts the carried rows that change nothing in restored profiles. Profiles with any other
    // fate list no rows, so their rows are not counted here.
    size_t unlisted = 0;
    for (const settings::ProfileRestore& p : plan.profiles) {
        if (p.fate == ProfileFate::Restored)
            unlisted += size_t(std::count_if(p.rows.begin(), p.rows.end(),
                                             [](const auto& r) { return !listed(r); }));
    }
    QString counts = tr("%1 rows carried over, %2 not carried over, %3 rows of the ESC left as "
                        "they are.")
                         .arg(plan.carried())
                         .arg(plan.notCarried())
                         .arg(plan.escOnly());
    // The extra sentence appears only when some row was left out, so the counts never mention zero
    // hidden rows.
    if (unlisted != 0)
        counts +=
            QLatin1Char(' ') + tr("%1 rows already hold the old value (not listed).").arg(unlisted);
    counts_ = label(counts);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(tr("Restore"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    // Nothing is written unless Restore is chosen on purpose.
    cancel_->setDefault(true);
    cancel_->setAutoDefault(true);
    restore_->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Called last, after every label, the tree and the buttons are in the layout, so sizeHint
    // covers the whole dialog.
    fitToContents();
}

// Adds one bold heading per profile, spanning all columns. Only restored profiles get child lines
// for their listed rows.
void RowRestoreDialog::fillTree(const settings::RowRestorePlan& plan) {
    QFont bold = font();
    bold.setBold(true);
    const auto head = [&](const QString& text) {
        auto* item = new QTreeWidgetItem(tree_, {text});
        item->setFirstColumnSpanned(true);
        item->setFont(kRowColumn, bold);
        ++lines_;
        return item;
    };
    // A profile that is not on the ESC, repeated, or not in the file gets a heading with its
    // reason and no rows. The continue skips the row loop.
    for (const settings::ProfileRestore& p : plan.profiles) {
        switch (p.fate) {
            case ProfileFate::Restored:
                break;
            case ProfileFate::NotOnEsc:
                head(tr("%1: not on this ESC; its %2 rows are not carried over")
                         .arg(profileTitle(p.fileName, p.index))
                         .arg(p.rows.size()));
                continue;
            case ProfileFate::Repeated:
                head(tr("%1: listed again in the file; this entry is not carried over")
                         .arg(profileTitle(p.fileName, p.index)));
                continue;
            case ProfileFate::NotInFile:
                head(
                    tr("%1: not in the file; left as it is").arg(profileTitle(p.escName, p.index)));
                continue;
        }
        // A restored profile whose rows all change nothing is left out entirely, heading included.
        if (std::none_of(p.rows.begin(), p.rows.end(), listed))
            continue;
        QString title = profileTitle(p.fileName, p.index);
        // When the slot's name differs between the file and the ESC, both are shown, for example
        // "Race (on the ESC: Sport)".
        if (p.escName != p.fileName)
            title += QLatin1Char(' ') + tr("(on the ESC: %1)").arg(utf8(p.escName));
        QTreeWidgetItem* profile = head(title);
        for (const settings::RowRestore& r : p.rows) {
            if (!listed(r))
                continue;
            // The ESC has no single row for these fates, so the New column shows a dash. An
            // ESC-only row shows a dash in the Old column instead, as the file has no value.
            const bool onEsc = r.fate != RowFate::NotOnEsc && r.fate != RowFate::Ambiguous &&
                               r.fate != RowFate::NoProfile;
            auto* item = new QTreeWidgetItem(
                profile, {utf8(r.label),
                          r.fate == RowFate::EscOnly ? valueText({}, std::nullopt)
                                                     : valueText(r.oldText, r.oldRaw),
                          onEsc ? valueText(r.newText, r.newRaw) : valueText({}, std::nullopt),
                          fateText(r)});
            // Rows that are not carried over get a bold What happens text.
            if (r.notCarried())
                item->setFont(kWhatColumn, bold);
            ++lines_;
        }
    }
    tree_->expandAll();
}

void RowRestoreDialog::fitToContents() {
    // Room between the columns, so one text never runs into the next.
    const int gap = fontMetrics().horizontalAdvance(QStringLiteral("MMM"));
    int columns = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        tree_->resizeColumnToContents(c);
        tree_->setColumnWidth(c, tree_->columnWidth(c) + gap);
        columns += tree_->columnWidth(c);
    }
    auto* layout = this->layout();
    const int frame = 2 * tree_->frameWidth() + tree_->verticalScrollBar()->sizeHint().width();
    // Column widths plus both frame edges, room for a vertical scroll bar and a small margin.
    // Example: columns of 500 with frames of 2 and a 16-wide bar give 526, raised to 560.
    const int treeWidth = std::max(kMinTreeWidth, columns + frame + 8);
    int lineHeight = fontMetrics().height() + 4;
    // A real item's height is used when it is taller than the font line, for example with a larger
    // icon or style padding.
    if (QTreeWidgetItem* first = tree_->topLevelItem(0))
        lineHeight = std::max(lineHeight, tree_->visualItemRect(first).height());
    // The visible rows are clamped to 3 to 24: 40 lines open showing 24 and scroll, 1 line still
    // opens 3 lines tall.
    const int treeHeight = tree_->header()->sizeHint().height() +
                           lineHeight * std::clamp(lines_, 3, kMaxShownLines) +
                           2 * tree_->frameWidth();
    tree_->setMinimumSize(kMinTreeWidth / 2, lineHeight * 3);
    const int width =
        treeWidth + layout->contentsMargins().left() + layout->contentsMargins().right();
    // The wrapped labels' height at that width.
    int labels = 0;
    // Each wrapped label is measured at the tree's width, plus the layout spacing below it.
    for (QLabel* l : {question_, source_, reason_, counts_})
        labels += l->heightForWidth(treeWidth) + layout->spacing();
    QSize wanted(width, sizeHint().height() - tree_->sizeHint().height() + treeHeight);
    // The height is at least the labels, the tree and 80 for the buttons and margins, in case
    // sizeHint underestimates the wrapped labels.
    wanted.setHeight(std::max(wanted.height(), labels + treeHeight + 80));
    const QWidget* owner = parentWidget();
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() * 9 / 10);
    // The minimum size hint wins over the screen cap, so the dialog is never smaller than its
    // layout allows.
    resize(wanted.expandedTo(minimumSizeHint()));
}

}  // namespace torvik
