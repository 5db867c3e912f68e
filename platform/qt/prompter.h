#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace torvik {

// Message boxes and the open- and save-file dialogs, behind an interface so that tests answer them.
class Prompter {
  public:
    enum class Buttons { Ok, OkCancel, YesNoCancel, YesNo };
    enum class Icon { Information, Question, Warning, Error };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompter() = default;

    // A box shown without waiting for it. Destroying the handle takes the box away unanswered.
    class OpenBox {
      public:
        virtual ~OpenBox() = default;
    };
    using Answered = std::function<void(Answer)>;

    // Shows a modal message box owned by `parent` and returns at once; `answered` runs once, on
    // this thread, with the button pressed (Cancel for the close button or Escape), unless the
    // handle is destroyed first. `defaultNo` makes No the default button.
    [[nodiscard]] virtual std::unique_ptr<OpenBox> open(QWidget* parent, const QString& title,
                                                        const QString& text, Buttons buttons,
                                                        Icon icon, Answered answered,
                                                        bool defaultNo = false) = 0;
    // Shows a modal message box owned by `parent`; returns the button pressed.
    [[nodiscard]] virtual Answer ask(QWidget* parent, const QString& title, const QString& text,
                                     Buttons buttons, Icon icon) = 0;
    // Shows the open-file dialog for an existing file, with no initial folder; `defaultSuffix`
    // (may be empty) is added to a name typed without one. Returns the chosen path, or an empty
    // string when cancelled.
    [[nodiscard]] virtual QString openFile(QWidget* parent, const QString& caption,
                                           const QString& filter, const QString& defaultSuffix) = 0;
    // Shows the save-file dialog starting at `suggested` (may be empty) with a choice of name
    // filters; returns the chosen path, or an empty string when cancelled, and the index of the
    // filter chosen in `chosenFilter`.
    [[nodiscard]] virtual QString saveFile(QWidget* parent, const QString& caption,
                                           const QString& suggested, const QStringList& filters,
                                           int& chosenFilter) = 0;
};

// The real boxes: QMessageBox and QFileDialog.
class QtPrompter final : public Prompter {
  public:
    [[nodiscard]] std::unique_ptr<OpenBox> open(QWidget* parent, const QString& title,
                                                const QString& text, Buttons buttons, Icon icon,
                                                Answered answered, bool defaultNo) override;
    [[nodiscard]] Answer ask(QWidget* parent, const QString& title, const QString& text,
                             Buttons buttons, Icon icon) override;
    [[nodiscard]] QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& defaultSuffix) override;
    [[nodiscard]] QString saveFile(QWidget* parent, const QString& caption,
                                   const QString& suggested, const QStringList& filters,
                                   int& chosenFilter) override;
};

// Answers from a script and records every question; for tests.
class ScriptedPrompter final : public Prompter {
  public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;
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

    // Queues the answer of the next box. A box without a queued answer gets Cancel, unless boxes
    // are held: an opened box then stays open until answerOpen() or its handle goes.
    void answerNext(Answer answer) { answers_.push_back(answer); }
    void holdUnanswered(bool hold) { hold_ = hold; }
    // Answers the oldest box still open (opened with open()); false when none is.
    bool answerOpen(Answer answer);
    // Boxes opened with open() and still open, oldest first (their titles).
    [[nodiscard]] std::vector<QString> openTitles() const;
    // Queues the path the next open-file dialog returns; without one it is cancelled.
    void answerNextFile(const QString& path) { files_.push_back(path); }
    // The next save dialog chooses `path` with the name filter at `filter`.
    void answerNextSave(const QString& path, int filter) { saves_.push_back({path, filter}); }
    void answerNextSaveFile(const QString& path) { answerNextSave(path, 0); }

    [[nodiscard]] std::unique_ptr<OpenBox> open(QWidget* parent, const QString& title,
                                                const QString& text, Buttons buttons, Icon icon,
                                                Answered answered, bool defaultNo) override;
    [[nodiscard]] Answer ask(QWidget* parent, const QString& title, const QString& text,
                             Buttons buttons, Icon icon) override;
    [[nodiscard]] QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& defaultSuffix) override;

    [[nodiscard]] QString saveFile(QWidget* parent, const QString& caption,
                                   const QString& suggested, const QStringList& filters,
                                   int& chosenFilter) override;

    [[nodiscard]] const std::vector<Question>& questions() const { return questions_; }
    // The name filters each save dialog offered.
    [[nodiscard]] const std::vector<QStringList>& saveFilters() const { return saveFilters_; }
    [[nodiscard]] const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    void clear() {
        questions_.clear();
        fileRequests_.clear();
    }

    struct Pending;

  private:
    std::deque<Answer> answers_;
    bool hold_ = false;
    // Boxes opened and not yet answered or taken away.
    std::deque<std::shared_ptr<Pending>> open_;
    std::deque<QString> files_;
    std::deque<std::pair<QString, int>> saves_;
    std::vector<QStringList> saveFilters_;
    std::vector<Question> questions_;
    std::vector<FileRequest> fileRequests_;
};

}  // namespace torvik
