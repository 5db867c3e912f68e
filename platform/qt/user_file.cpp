/*
 * Writes content the user chose to save and reports a failure in an error box. The writer's error
 * has the path prefix trimmed and is folded onto one line before it follows `failure` and a colon.
 */
#include "platform/qt/user_file.h"

#include <QFile>

#include <string>

#include "platform/file_io.h"
#include "platform/qt/prompter.h"
#include "platform/utf8_text.h"

namespace torvik {

bool saveChosenFile(QWidget* parent, Prompter& prompter, const QString& title, const QString& path,
                    std::string_view content, const QString& failure) {
    // The path goes to the writer in its local file-system form, which is also the form the prefix
    // check below compares against.
    const std::string local = QFile::encodeName(path).toStdString();
    std::string error = writeFileAtomically(local, content);
    if (error.empty())
        return true;
    // The box names the file already; the writer's line starts with its path.
    const std::string prefix = local + ": ";
    if (error.starts_with(prefix))
        error.erase(0, prefix.size());
    (void)prompter.ask(parent, title,
                       failure + QStringLiteral(": ") + QString::fromStdString(oneLineText(error)),
                       Prompter::Buttons::Ok, Prompter::Icon::Error);
    return false;
}

}  // namespace torvik
