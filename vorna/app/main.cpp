// VORNA: the download manager's window.

#include "DownloadController.h"
#include "EventLogWindow.h"
#include "FtpDownloadDriver.h"
#include "LumbroUrlCleaner.h"
#include "MainWindowPrompts.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(settings::kApplicationTitle);
    QApplication::setApplicationDisplayName(settings::kApplicationTitle);
    // Hidden in the tray, the program still runs; it ends with its main window.
    QApplication::setQuitOnLastWindowClosed(false);

    frmMain window;
    MainWindowPrompts prompts(&window);
    EventLogWindow log(&window);
    const RegistrySettings settings;
    DownloadController controller(window, prompts, log, settings);
    LumbroUrlCleaner urlCleaner(settings);
    if (urlCleaner.isAvailable())
        controller.setUrlCleaner(&urlCleaner);
    FtpDownloadDriver ftpDriver(controller.session(), prompts, log, settings);
    controller.setFtpDriver(&ftpDriver);
    window.attach(controller);
    window.attachEventLog(log);
    QObject::connect(&window, &frmMain::exitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);

    window.show();
    return app.exec();
}
