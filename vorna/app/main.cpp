// VORNA: the download manager's window.

#include "DownloadController.h"
#include "EventLogWindow.h"
#include "FocusMarkStyle.h"
#include "FtpTransport.h"
#include "LumbroUrlCleaner.h"
#include "MainWindowPrompts.h"
#include "OptionsWindow.h"
#include "ProgramIcon.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "VornaVersion.h"
#include "frmMain.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(settings::kApplicationTitle);
    QApplication::setApplicationVersion(QString::fromLatin1(kVornaVersion));
    // No application display name: the toolkit would append it to every window's title,
    // and the titles are the windows' own captions.
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setStyle(new FocusMarkStyle);
    // Hidden in the tray, the program still runs; it ends with its main window.
    QApplication::setQuitOnLastWindowClosed(false);

    frmMain window;
    MainWindowPrompts prompts(&window);
    EventLogWindow log(&window);
    const RegistrySettings settings;
    DownloadController controller(window, prompts, log, settings);
    // Also without a usable control: each download then says in the event log why Clean
    // URL did not run.
    LumbroUrlCleaner urlCleaner(settings);
    controller.setUrlCleaner(&urlCleaner);
    FtpTransport::attachTo(controller.download(), prompts, log, settings);
    window.attach(controller);
    window.attachEventLog(log);
    // The settings window loads hidden with the main window's load, which looks at its
    // start-up box.
    OptionsWindow options(&window, &log);
    window.attachOptions(options);
    // The program ends at once: every loop, a dialog's included, stops.
    QObject::connect(&window, &frmMain::exitRequested, &app, [] { QCoreApplication::exit(0); });

    window.Form_Load();
    // Started by the session (the start-up entry): minimized, without taking the focus.
    if (QCoreApplication::arguments().contains(platform::shell::kStartMinimizedArgument))
        window.showMinimizedAtStart();
    else
        window.show();
    return app.exec();
}
