#pragma once

#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace torvik {

// Message boxes and the open-file dialog, behind an interface so that tests answer them.
class Prompter {
  public:
    enum class Buttons { Ok, OkCancel, YesNoCancel, YesNo };
    enum class Icon { Information, Question, Warning, Error };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;

    // Shows a modal message box owned by `parent`; returns the button pressed.
    [[nodiscard]] virtual Answer ask(QWidget* parent, const QString& title, const QString& text,
                                     Buttons buttons, Icon icon) = 0;
    // Shows the open-file dialog for an existing file, with no initial folder; `defaultSuffix`
    // (may be empty) is added to a name typed without one. Returns the chosen path, or an empty
    // string when cancelled.
    [[nodiscard]] virtual QString openFile(QWidget* parent, const QString& caption,
                                           const QString& filter, const QString& defaultSuffix) = 0;
};

// The real boxes: QMessageBox and QFileDialog.
class QtPrompter final : public Prompter {
  public:
    [[nodiscard]] Answer ask(QWidget* parent, const QString& title, const QString& text,
                             Buttons buttons, Icon icon) override;
    [[nodiscard]] QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& defaultSuffix) override;
};

// Answers from a script and records every question; for tests.
class ScriptedPrompter final : public Prompter {
  public:
    struct Question {
        QString title;
        QString text;
        Buttons buttons;
        Icon icon;
    };

    struct FileRequest {
        QString filter;
        QString defaultSuffix;
    };

    // Queues the answer of the next box. A box without a queued answer gets Cancel.
    void answerNext(Answer answer) { answers_.push_back(answer); }
    // Queues the path the next open-file dialog returns; without one it is cancelled.
    void answerNextFile(const QString& path) { files_.push_back(path); }

    [[nodiscard]] Answer ask(QWidget* parent, const QString& title, const QString& text,
                             Buttons buttons, Icon icon) override;
    [[nodiscard]] QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& defaultSuffix) override;

    [[nodiscard]] const std::vector<Question>& questions() const { return questions_; }
    [[nodiscard]] const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    void clear() {
        questions_.clear();
        fileRequests_.clear();
    }

  private:
    std::deque<Answer> answers_;
    std::deque<QString> files_;
    std::vector<Question> questions_;
    std::vector<FileRequest> fileRequests_;
};

}  // namespace torvik
