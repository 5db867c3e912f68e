#pragma once

#include <QTabBar>
#include <QWidget>

namespace torvik {

// A tab control as the templates know it: a strip of tabs over a framed display area, with no
// page of its own per tab. The settings page dialog is placed into the display area by its owner.
class TabControl final : public QWidget {
    Q_OBJECT
  public:
    explicit TabControl(QWidget* parent = nullptr);

    [[nodiscard]] QTabBar& tabBar() { return *tabBar_; }
    [[nodiscard]] const QTabBar& tabBar() const { return *tabBar_; }
    // Rectangle of tab item i in the control's coordinates; empty when there is no such tab.
    [[nodiscard]] QRect itemRect(int i) const;
    // Fits the tab strip to the control and its tabs; run after the tabs changed.
    void placeTabBar();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QTabBar* tabBar_;
};

}  // namespace torvik
