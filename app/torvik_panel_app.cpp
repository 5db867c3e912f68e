#include "app/torvik_panel_app.h"

#include <QGuiApplication>
#include <QTimer>

#include "platform/hid_hidraw.h"
#include "platform/qt/prompter.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

CTorvikPanelApp::CTorvikPanelApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kApplicationName));
    setOrganizationName(QString::fromLatin1(kOrganisationName));
    setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
}

int CTorvikPanelApp::InitInstance(const PanelOptions& options) {
    QtPrompter prompter;
    CTorvikPanelDlg dialog(HidrawTransport::instance(), prompter, SteadyClock::instance(),
                           ScaleFactor(), nullptr, options.tcpAdapter);
    dialog.allowStandInFirmware(options.allowStandInFirmware);
    bool shown = false;
    if (options.quitAfterStart) {
        // Closes the way the user does, once the event loop runs with the window shown.
        QTimer::singleShot(0, &dialog, [&dialog, &shown] {
            shown = dialog.isVisible();
            dialog.reject();
        });
    }
    dialog.exec();
    return options.quitAfterStart && !shown ? 1 : 0;
}

}  // namespace torvik
