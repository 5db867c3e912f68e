#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

namespace torvik {

// The panel's translation for a locale (embedded) and Qt's own for its standard buttons and
// dialogs (qtbase_<locale> from Qt's translations folder), installed on the application while the
// object lives. A locale without a translation of the panel leaves the texts in English.
class PanelTranslations {
  public:
    // The languages the panel is translated into, as in the .ts file names.
    [[nodiscard]] static const QStringList& locales();

    PanelTranslations();
    ~PanelTranslations();
    PanelTranslations(const PanelTranslations&) = delete;
    PanelTranslations& operator=(const PanelTranslations&) = delete;

    // Removes what was installed, then installs the translations of `locale` (its UI languages in
    // order, so LANGUAGE=fr:de falls back to German). `qtFolder`: where qtbase_*.qm is looked
    // for; empty: Qt's translations folder. Sets QLocale's default to `locale` as well, so that
    // numbers and dates the panel formats itself follow it.
    void install(const QLocale& locale, const QString& qtFolder = {});
    void remove();

    // The panel's language installed ("de", "zh_CN"); empty when its texts stay English.
    [[nodiscard]] QString panelLanguage() const { return panelLanguage_; }
    // Whether Qt's own translation was found and installed as well.
    [[nodiscard]] bool qtInstalled() const { return qtInstalled_; }

  private:
    std::unique_ptr<QTranslator> panel_;
    std::unique_ptr<QTranslator> qt_;
    QString panelLanguage_;
    bool qtInstalled_ = false;
};

}  // namespace torvik
