#pragma once

#include <QWidget>

namespace torvik {

// The settings page dialog: an empty child inside the tab control that holds the rows of every
// page. Its one handler forwards the sliders' horizontal scrolls to the main window.
class CTabDialog final : public QWidget {
    Q_OBJECT
  public:
    explicit CTabDialog(QWidget* parent = nullptr);

    // Called by a slider whose position changed, by the user or by its own keyboard handling.
    void forwardScroll(int controlId, int position) {
        Q_EMIT horizontalScroll(controlId, position);
    }

  Q_SIGNALS:
    void horizontalScroll(int controlId, int position);
};

}  // namespace torvik
