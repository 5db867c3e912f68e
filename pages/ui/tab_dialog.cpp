/*
 * Creates the page dialog hidden; BuildPages shows it once it is placed under the tabs.
 */
#include "pages/ui/tab_dialog.h"

namespace torvik {

CTabDialog::CTabDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CTabDialog"));
    hide();
}

}  // namespace torvik
