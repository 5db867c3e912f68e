#pragma once

#include <QDialog>

#include <cstdint>
#include <string_view>

#include "platform/qt/prompter.h"
#include "window/model/status_history.h"

class QAction;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace torvik {

// Every status log line with its time, newest at the bottom, for a user who wants to see (or
// send) what the link did. Non-modal; shows the main window's history, which outlives it.
class StatusLogWindow final : public QDialog {
    Q_OBJECT
  public:
    StatusLogWindow(const StatusHistory& history, Prompter& prompter, QWidget* parent = nullptr);

    // Takes in the lines appended since the last call. The view follows the newest line unless
    // the user has scrolled away from the bottom.
    void refresh();
    // The whole log as text, to the clipboard.
    void copyAll();
    // Asks for a file and writes the whole log to it; false when cancelled or not written.
    bool saveAs();

    [[nodiscard]] QPlainTextEdit* view() const { return view_; }
    [[nodiscard]] QPushButton* copyButton() const { return copy_; }
    [[nodiscard]] QPushButton* saveButton() const { return save_; }

  private:
    const StatusHistory& history_;
    Prompter& prompter_;
    QPlainTextEdit* view_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* save_ = nullptr;
    // history_.appended() when the view last took lines in.
    uint64_t shown_ = 0;
};

// The main window's status log history and its Status Log window, opened from the menu bar.
class StatusLogHost {
  public:
    StatusLogHost(Prompter& prompter, QWidget& parent);

    // Adds "Status Log" (Ctrl+L) to the menu bar.
    void addMenuItem(QMenuBar& menuBar);
    // Keeps a line with its time; an open window takes it in.
    void append(std::u16string_view line);
    // Opens (first creating) the Status Log window.
    void show();

    // Every status log line with its time, kept across clearing.
    [[nodiscard]] const StatusHistory& history() const { return history_; }
    // The Status Log window; null until it was first opened.
    [[nodiscard]] StatusLogWindow* window() const { return window_; }
    [[nodiscard]] QAction* menuItem() const { return action_; }

  private:
    Prompter& prompter_;
    QWidget& parent_;
    StatusHistory history_;
    StatusLogWindow* window_ = nullptr;
    QAction* action_ = nullptr;
};

}  // namespace torvik
