#pragma once

#include <QApplication>

#include "app/command_line.h"
#include "translations/panel_translations.h"

namespace torvik {

// The application object: the program's identity and the modal run of the main window.
class CTorvikPanelApp final : public QApplication {
    Q_OBJECT
  public:
    static constexpr const char* kApplicationName = "Torvik Panel";
    static constexpr const char* kOrganisationName = "Torvik Racing";
    static constexpr const char* kDesktopFileName = "com.torvikracing.TorvikPanel";

    CTorvikPanelApp(int& argc, char** argv);

    // Runs the main window modally; the program ends when it closes. With quitAfterStart, 1 when
    // the window was not shown.
    int InitInstance(const PanelOptions& options = {});

    [[nodiscard]] const PanelTranslations& translations() const { return translations_; }

  private:
    // The desktop's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), installed from the start.
    PanelTranslations translations_;
};

}  // namespace torvik
