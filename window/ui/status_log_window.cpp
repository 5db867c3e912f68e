/*
 * Keeps a timestamped status history and shows it in a non-modal window that is created on first
 * use. StatusLogHost::append adds each line to its StatusHistory and, once the window exists,
 * refreshes it. refresh compares the history's running count of appended lines with the count it
 * last showed, then appends only the new lines, or rebuilds the whole view when the history has
 * dropped lines in between. Lines on screen are translated through sessionText, while Copy All and
 * Save As take the history's own text.
 */
#include "window/ui/status_log_window.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

#include <chrono>

#include "platform/qt/user_file.h"
#include "window/ui/session_texts.h"
#include "window/ui/torvik_panel_dlg.h"  // the menu item keeps the window's translation context

namespace torvik {

namespace {

constexpr int kInitialWidth = 640;
constexpr int kInitialHeight = 360;

QString qs(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// A line as shown: in the panel's language. Copying and saving keep the English, as standard
// error does, for bug reports.
QString shownLine(const StatusHistory::Entry& entry) {
    // Only the text is replaced; format still adds the entry's own time.
    StatusHistory::Entry shown = entry;
    shown.text = sessionText(entry.text).toStdU16String();
    return qs(StatusHistory::format(shown));
}

}  // namespace

StatusLogWindow::StatusLogWindow(const StatusHistory& history, Prompter& prompter, QWidget* parent)
    : QDialog(parent), history_(history), prompter_(prompter) {
    setWindowTitle(tr("Status Log"));
    setModal(false);
    setSizeGripEnabled(true);

    view_ = new QPlainTextEdit(this);
    view_->setReadOnly(true);
    // The access notice's line is long; wrapped, it reads without scrolling sideways.
    view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The view is capped at the history's line limit, so it never keeps lines the history has
    // dropped.
    view_->setMaximumBlockCount(static_cast<int>(StatusHistory::kMaxLines));

    view_->setAccessibleName(tr("Status log lines"));
    copy_ = new QPushButton(tr("&Copy All"), this);
    save_ = new QPushButton(tr("&Save As..."), this);
    auto* close = new QPushButton(tr("Close"), this);
    // With auto-default off, pressing Enter in the window does not press whichever button has
    // focus.
    for (QPushButton* button : {copy_, save_, close})
        button->setAutoDefault(false);
    connect(copy_, &QPushButton::clicked, this, [this] { copyAll(); });
    connect(save_, &QPushButton::clicked, this, [this] { (void)saveAs(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    resize(kInitialWidth, kInitialHeight);
    refresh();
}

void StatusLogWindow::refresh() {
    // appended counts every line ever added, and shown_ holds that count as of the last refresh.
    // Example: shown_ 10 and appended 13 with 200 entries held give fresh 3, so the last three
    // entries are appended. When fresh is at least the number of entries held, as on the first
    // refresh, the view is rebuilt.
    const uint64_t appended = history_.appended();
    if (appended == shown_)
        return;
    QScrollBar* bar = view_->verticalScrollBar();
    // The view follows new lines only when it was already scrolled to the bottom, so a reader
    // scrolled up keeps their place.
    const bool follow = bar->value() == bar->maximum();
    const auto& entries = history_.entries();
    const uint64_t fresh = appended - shown_;
    if (fresh >= entries.size()) {
        // Lines were dropped from the history's front meanwhile: show what it holds.
        QStringList lines;
        for (const auto& entry : entries)
            lines << shownLine(entry);
        view_->setPlainText(lines.join(QLatin1Char('\n')));
    } else {
        for (auto it = entries.end() - static_cast<std::ptrdiff_t>(fresh); it != entries.end();
             ++it)
            view_->appendPlainText(shownLine(*it));
    }
    shown_ = appended;
    if (follow)
        bar->setValue(bar->maximum());
}

void StatusLogWindow::copyAll() {
    QGuiApplication::clipboard()->setText(qs(history_.text()));
}

bool StatusLogWindow::saveAs() {
    // The suggested file goes in the home folder and is named with the local time to the second,
    // so saves do not suggest the same name twice.
    const QString suggested = QDir::home().filePath(
        QStringLiteral("torvik-status-log-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    int filter = 0;
    const QString path =
        prompter_.saveFile(this, tr("Save Status Log"), suggested,
                           {tr("Text files (*.txt)"), tr("All files (*)")}, filter);
    if (path.isEmpty())
        return false;
    // The history's untranslated text is saved as UTF-8.
    const QByteArray bytes = qs(history_.text()).toUtf8();
    return saveChosenFile(
        this, prompter_, tr("Save Status Log"), path,
        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
        tr("The status log could not be written to %1").arg(QDir::toNativeSeparators(path)));
}

// ---- the main window's part ----------------------------------------------------------------

StatusLogHost::StatusLogHost(Prompter& prompter, QWidget& parent)
    : prompter_(prompter), parent_(parent) {}

void StatusLogHost::addMenuItem(QMenuBar& menuBar) {
    // Beside Help, which stays the item that shows the About box.
    action_ = menuBar.addAction(CTorvikPanelDlg::tr("S&tatus Log"), &parent_, [this] { show(); });
    // Ctrl+L opens the window while the main window is active. The action is also added to that
    // window so its shortcut is tied there.
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    action_->setShortcutContext(Qt::WindowShortcut);
    parent_.addAction(action_);
}

void StatusLogHost::append(std::u16string_view line) {
    history_.append(std::chrono::system_clock::now(), line);
    if (window_)
        window_->refresh();
}

void StatusLogHost::show() {
    // The window is made once, with the main window as its parent, and reused on later calls.
    if (!window_)
        window_ = new StatusLogWindow(history_, prompter_, &parent_);
    // show() brings the view up to date, then raises and activates the window even if it was
    // already open.
    window_->refresh();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace torvik
