#pragma once

// Texts and tree columns shared by the Runs window's files.
#include <QString>
#include <QTreeWidget>

#include <string>

#include "platform/utf8_text.h"

namespace torvik::runs_ui {

inline QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A name, text or message from a run file or the file system, kept to its one line.
inline QString outside(const std::string& text) {
    return utf8(oneLineText(text));
}

inline void fitColumns(QTreeWidget* tree, const QString& gapText = QStringLiteral("MM")) {
    const int gap = tree->fontMetrics().horizontalAdvance(gapText);
    for (int c = 0; c < tree->columnCount(); ++c) {
        tree->resizeColumnToContents(c);
        tree->setColumnWidth(c, tree->columnWidth(c) + gap);
    }
}

}  // namespace torvik::runs_ui
