// The real message box behind the prompter, on the offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/qt/prompter.h"

namespace torvik {
namespace {

// Texts of boxes name models, files and rows from outside: a tag in them stays a tag.
TEST(QtPrompter, MessageBoxTextIsPlainText) {
    const QString text =
        QStringLiteral("<b><font color=red size=7>Zentra</font></b><img src=\"file:///x.png\">");
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = box->text();
                format = box->textFormat();
                box->button(QMessageBox::Ok)->click();
            }
        }
    });
    QtPrompter prompter;
    EXPECT_EQ(prompter.ask(nullptr, QStringLiteral("UPDATE NOTICE"), text,
                           Prompter::Buttons::OkCancel, Prompter::Icon::Information),
              Prompter::Answer::Ok);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

}  // namespace
}  // namespace torvik
