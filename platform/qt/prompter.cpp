#include "platform/qt/prompter.h"

#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>

namespace torvik {

namespace {

QMessageBox::StandardButtons toButtons(Prompter::Buttons buttons) {
    switch (buttons) {
        case Prompter::Buttons::Ok:
            return QMessageBox::Ok;
        case Prompter::Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Prompter::Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Prompter::Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toIcon(Prompter::Icon icon) {
    switch (icon) {
        case Prompter::Icon::Information:
            return QMessageBox::Information;
        case Prompter::Icon::Question:
            return QMessageBox::Question;
        case Prompter::Icon::Warning:
            return QMessageBox::Warning;
        case Prompter::Icon::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Prompter::Answer QtPrompter::ask(QWidget* parent, const QString& title, const QString& text,
                                 Buttons buttons, Icon icon) {
    QMessageBox box(toIcon(icon), title, text, toButtons(buttons), parent);
    // Texts name models, files and rows from outside: never read as markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

QString QtPrompter::openFile(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& defaultSuffix) {
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtPrompter::saveFile(QWidget* parent, const QString& caption, const QString& suggested,
                             const QStringList& filters, int& chosenFilter) {
    QString selected = filters.value(0);
    const QString path = QFileDialog::getSaveFileName(
        parent, caption, suggested, filters.join(QStringLiteral(";;")), &selected);
    chosenFilter = std::max(0, static_cast<int>(filters.indexOf(selected)));
    return path;
}

Prompter::Answer ScriptedPrompter::ask(QWidget*, const QString& title, const QString& text,
                                       Buttons buttons, Icon icon) {
    questions_.push_back({title, text, buttons, icon});
    if (answers_.empty())
        return Answer::Cancel;
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

QString ScriptedPrompter::openFile(QWidget*, const QString&, const QString& filter,
                                   const QString& defaultSuffix) {
    fileRequests_.push_back({filter, defaultSuffix});
    if (files_.empty())
        return {};
    QString path = files_.front();
    files_.pop_front();
    return path;
}

QString ScriptedPrompter::saveFile(QWidget*, const QString&, const QString&,
                                   const QStringList& filters, int& chosenFilter) {
    saveFilters_.push_back(filters);
    chosenFilter = 0;
    if (saves_.empty())
        return {};
    auto [path, filter] = saves_.front();
    saves_.pop_front();
    chosenFilter = filter;
    return path;
}

}  // namespace torvik
