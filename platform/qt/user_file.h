#pragma once

#include <QString>

#include <string_view>

class QWidget;

namespace torvik {

class Prompter;

// Writes a file the user chose in a save dialog through writeFileAtomically, as torvik-cli writes
// its files: replaced whole, never through a symbolic link, never onto a FIFO, a device or a
// folder; an existing file keeps its mode. When it cannot, an error box owned by `parent` and
// titled `title` says `failure` ("Cannot write run.csv") and why; false then.
bool saveChosenFile(QWidget* parent, Prompter& prompter, const QString& title, const QString& path,
                    std::string_view content, const QString& failure);

}  // namespace torvik
