/*
 * Installs the panel's embedded translation and Qt's own qtbase translation on the application,
 * and removes them again. install always calls remove first and sets the default QLocale. qtbase
 * is only looked for once the panel's translation has loaded, and in the panel's language, so Qt's
 * own texts never end up in a language the panel is not shown in.
 */
#include "translations/panel_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace torvik {

namespace {

Q_LOGGING_CATEGORY(i18nLog, "torvik.i18n", QtWarningMsg)

const QString kPanelFolder = QStringLiteral(":/i18n");
const QString kPanelName = QStringLiteral("torvik-panel");

// "de" from ":/i18n/torvik-panel_de.qm".
QString languageOf(const QString& file) {
    // completeBaseName gives "torvik-panel_de"; dropping the name and the separator leaves "de",
    // or "zh_CN" for that file.
    return QFileInfo(file).completeBaseName().mid(kPanelName.size() + 1);
}

}  // namespace

const QStringList& PanelTranslations::locales() {
    static const QStringList list = {QStringLiteral("de"), QStringLiteral("fr"),
                                     QStringLiteral("es"), QStringLiteral("ja"),
                                     QStringLiteral("zh_CN")};
    return list;
}

PanelTranslations::PanelTranslations() = default;

PanelTranslations::~PanelTranslations() {
    remove();
}

void PanelTranslations::remove() {
    // Each translator is removed from the application before it is freed, so QCoreApplication
    // keeps no pointer to a deleted translator.
    for (auto* translator : {&panel_, &qt_}) {
        if (*translator)
            QCoreApplication::removeTranslator(translator->get());
        translator->reset();
    }
    panelLanguage_.clear();
    qtInstalled_ = false;
}

void PanelTranslations::install(const QLocale& locale, const QString& qtFolder) {
    remove();
    QLocale::setDefault(locale);
    auto panel = std::make_unique<QTranslator>();
    // Loading by locale tries the locale's UI languages in order. If none matches, panel_ stays
    // empty and the texts stay English.
    if (panel->load(locale, kPanelName, QStringLiteral("_"), kPanelFolder)) {
        panelLanguage_ = languageOf(panel->filePath());
        QCoreApplication::installTranslator(panel.get());
        panel_ = std::move(panel);
    }
    // Qt's own texts follow the panel's language, so that a box never mixes two languages.
    if (panel_) {
        const QString folder =
            qtFolder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : qtFolder;
        auto qt = std::make_unique<QTranslator>();
        // The file name uses the panel's language, not the locale's. With LANGUAGE=fr:de and only
        // German found, qtbase_de is the file looked for.
        if (qt->load(QStringLiteral("qtbase_") + panelLanguage_, folder)) {
            QCoreApplication::installTranslator(qt.get());
            qt_ = std::move(qt);
            qtInstalled_ = true;
        }
    }
    qCDebug(i18nLog).noquote() << "locale" << locale.name() << "UI languages"
                               << locale.uiLanguages().join(QLatin1Char(':')) << "panel"
                               << (panelLanguage_.isEmpty() ? QStringLiteral("-") : panelLanguage_)
                               << "qtbase" << (qtInstalled_ ? panelLanguage_ : QStringLiteral("-"));
}

}  // namespace torvik
