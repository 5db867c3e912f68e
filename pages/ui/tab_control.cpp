/*
 * Draws a tab strip across the top of the widget and a style-drawn tab-widget frame beneath it.
 * resizeEvent and placeTabBar keep the strip at the widget's full width and its preferred height.
 */
#include "pages/ui/tab_control.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>

namespace torvik {

TabControl::TabControl(QWidget* parent) : QWidget(parent), tabBar_(new QTabBar(this)) {
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setUsesScrollButtons(true);
}

QRect TabControl::itemRect(int i) const {
    if (i < 0 || i >= tabBar_->count())
        return {};
    return tabBar_->tabRect(i).translated(tabBar_->pos());
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTabBar();
}

void TabControl::placeTabBar() {
    tabBar_->setGeometry(0, 0, width(), tabBar_->sizeHint().height());
    update();
}

void TabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts one pixel above the strip's bottom, so the two overlap; without tabs the
    // frame covers the whole widget.
    const int top = tabBar_->count() > 0 ? tabBar_->sizeHint().height() - 1 : 0;
    frame.rect = rect().adjusted(0, top, 0, 0);
    frame.tabBarSize = tabBar_->sizeHint();
    frame.shape = QTabBar::RoundedNorth;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace torvik
