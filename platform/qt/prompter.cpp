/*
 * Implements Prompter twice. QtPrompter shows real QMessageBox and QFileDialog windows,
 * translating the Prompter enums to Qt's and back. ScriptedPrompter answers from queues a test
 * fills, and it records every question and file request. A non-blocking open() returns a handle
 * whose destruction withdraws the box, and each implementation then keeps the callback from
 * running. Both deliver open()'s answer from a zero-delay timer, so it arrives after open() has
 * returned and only while the event loop runs.
 */
#include "platform/qt/prompter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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

// Ok, Yes and No map directly; anything else, Cancel and NoButton included, becomes Cancel.
Prompter::Answer toAnswer(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return Prompter::Answer::Ok;
        case QMessageBox::Yes:
            return Prompter::Answer::Yes;
        case QMessageBox::No:
            return Prompter::Answer::No;
        default:
            return Prompter::Answer::Cancel;
    }
}

// The open QMessageBox: closing the handle takes it away without an answer.
class QtOpenBox final : public Prompter::OpenBox {
  public:
    explicit QtOpenBox(QMessageBox* box) : box_(box) {}
    // box_ is a QPointer, so it is null once the box has closed and deleted itself, and the handle
    // then does nothing. Otherwise, disconnecting first keeps anything the box still emits from
    // reaching answered.
    ~QtOpenBox() override {
        if (!box_)
            return;
        QObject::disconnect(box_, nullptr, nullptr, nullptr);
        box_->hide();
        box_->deleteLater();
    }

  private:
    QPointer<QMessageBox> box_;
};

}  // namespace

std::unique_ptr<Prompter::OpenBox> QtPrompter::open(QWidget* parent, const QString& title,
                                                    const QString& text, Buttons buttons, Icon icon,
                                                    Answered answered, bool defaultNo) {
    // The box is heap-allocated because it outlives this call; WA_DeleteOnClose frees it when it
    // closes, and the handle only watches it.
    auto* box = new QMessageBox(toIcon(icon), title, text, toButtons(buttons), parent);
    // Texts name models, files and rows from outside: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (defaultNo)
        box->setDefaultButton(QMessageBox::No);
    // The answer is handed on after the box is gone, so the owner may open the next one.
    QObject* context = parent ? static_cast<QObject*>(parent) : QCoreApplication::instance();
    // The button is read while the box still exists. The answer is posted to context, the parent
    // or else the application, so it is dropped if the parent dies first.
    QObject::connect(
        box, &QMessageBox::finished, box,
        [box, context = QPointer<QObject>(context), answered = std::move(answered)] {
            const Prompter::Answer answer = toAnswer(box->standardButton(box->clickedButton()));
            if (context)
                QTimer::singleShot(0, context.data(), [answered, answer] { answered(answer); });
        });
    box->show();
    return std::make_unique<QtOpenBox>(box);
}

Prompter::Answer QtPrompter::ask(QWidget* parent, const QString& title, const QString& text,
                                 Buttons buttons, Icon icon) {
    QMessageBox box(toIcon(icon), title, text, toButtons(buttons), parent);
    // Texts name models, files and rows from outside: never read as markup.
    box.setTextFormat(Qt::PlainText);
    // exec blocks in a nested event loop; any result other than Ok, Yes or No is Cancel.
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
    // The dialog starts on the first filter; indexOf gives -1 for a filter not in the list, and
    // that is clamped to 0.
    QString selected = filters.value(0);
    const QString path = QFileDialog::getSaveFileName(
        parent, caption, suggested, filters.join(QStringLiteral(";;")), &selected);
    chosenFilter = std::max(0, static_cast<int>(filters.indexOf(selected)));
    return path;
}

// The handle, open_ and a posted answer all share this; done keeps answered from running twice and
// marks a box that was taken away.
struct ScriptedPrompter::Pending {
    QString title;
    Answered answered;
    bool done = false;
};

namespace {

class ScriptedOpenBox final : public Prompter::OpenBox {
  public:
    explicit ScriptedOpenBox(std::shared_ptr<ScriptedPrompter::Pending> pending)
        : pending_(std::move(pending)) {}
    ~ScriptedOpenBox() override { pending_->done = true; }

  private:
    std::shared_ptr<ScriptedPrompter::Pending> pending_;
};

}  // namespace

ScriptedPrompter::ScriptedPrompter() = default;
ScriptedPrompter::~ScriptedPrompter() = default;

std::unique_ptr<Prompter::OpenBox> ScriptedPrompter::open(QWidget*, const QString& title,
                                                          const QString& text, Buttons buttons,
                                                          Icon icon, Answered answered, bool) {
    questions_.push_back({title, text, buttons, icon});
    auto pending = std::make_shared<Pending>(Pending{title, std::move(answered)});
    // A box is held only when holding is on and no answer is queued. Otherwise its answer is taken
    // now, so queued answers go to boxes in the order they were opened.
    if (hold_ && answers_.empty()) {
        open_.push_back(pending);
    } else {
        // A user answers after the box has shown.
        const Answer answer = answers_.empty() ? Answer::Cancel : answers_.front();
        if (!answers_.empty())
            answers_.pop_front();
        // The lambda's copy of pending keeps it alive; exchange checks and sets done, so a handle
        // destroyed before the timer fires suppresses the answer.
        QTimer::singleShot(0, [pending, answer] {
            if (!std::exchange(pending->done, true))
                pending->answered(answer);
        });
    }
    return std::make_unique<ScriptedOpenBox>(pending);
}

bool ScriptedPrompter::answerOpen(Answer answer) {
    // Boxes whose handles were destroyed are pruned first, so the oldest box still open is the one
    // answered.
    std::erase_if(open_, [](const std::shared_ptr<Pending>& p) { return p->done; });
    if (open_.empty())
        return false;
    const std::shared_ptr<Pending> pending = open_.front();
    open_.pop_front();
    // Unlike open()'s answers, this one is delivered synchronously, with done set before answered
    // runs.
    pending->done = true;
    pending->answered(answer);
    return true;
}

std::vector<QString> ScriptedPrompter::openTitles() const {
    std::vector<QString> titles;
    // Done entries stay in open_ until answerOpen prunes them, so they are skipped here.
    for (const auto& pending : open_)
        if (!pending->done)
            titles.push_back(pending->title);
    return titles;
}

Prompter::Answer ScriptedPrompter::ask(QWidget*, const QString& title, const QString& text,
                                       Buttons buttons, Icon icon) {
    // Shares the answer queue with open() but never holds: with nothing queued it answers Cancel.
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
    // A save with nothing queued reports filter 0 and an empty path.
    chosenFilter = 0;
    if (saves_.empty())
        return {};
    auto [path, filter] = saves_.front();
    saves_.pop_front();
    chosenFilter = filter;
    return path;
}

}  // namespace torvik
