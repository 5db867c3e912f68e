#include "app/torvik_panel_app.h"

#include <QGuiApplication>
#include <QTimer>

#include "platform/hid/hid_hidraw.h"
#include "platform/http/http_client.h"
#include "platform/qt/prompter.h"
#include "torvik/build_config.h"
#include "window/ui/torvik_panel_dlg.h"

namespace torvik {

CTorvikPanelApp::CTorvikPanelApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kApplicationName));
    setOrganizationName(QString::fromLatin1(kOrganisationName));
    setApplicationVersion(QString::fromLatin1(build::kVersionText));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    translations_.install(QLocale::system());
}

int CTorvikPanelApp::InitInstance(const PanelOptions& options) {
    QtPrompter prompter;
    FirmwareDbSource firmwareSource{std::make_unique<CurlHttpClient>(),
                                    options.firmwareDbUrl.value_or(build::kFirmwareDbUrl)};
    CTorvikPanelDlg dialog(HidrawTransport::instance(), prompter, SteadyClock::instance(),
                           ScaleFactor(), nullptr, options.tcpAdapter, std::move(firmwareSource));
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
    // Without quitAfterStart the result is 0 whatever the dialog returned; with it, 1 means the
    // dialog was not visible when the timer fired.
    return options.quitAfterStart && !shown ? 1 : 0;
}

}  // namespace torvik
