// VORNA: the download manager's window.

#include "FocusMarkStyle.h"
#include "Program.h"
#include "ProgramIcon.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "VornaVersion.h"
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

    const RegistrySettings settings;
    Program program(settings);
    frmMain &window = program.window();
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
