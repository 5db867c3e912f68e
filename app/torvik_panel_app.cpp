#include "app/torvik_panel_app.h"

#include <QGuiApplication>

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
    dialog.exec();
    return 0;
}

}  // namespace torvik
