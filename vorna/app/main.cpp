// VORNA: the download manager's window.

#include "FocusMarkStyle.h"
#include "Program.h"
#include "ProgramIcon.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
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

    // The addresses the start was given (a launcher's %U, a browser's link).
    QStringList urls = QCoreApplication::arguments().mid(1);
    urls.removeIf([](const QString &argument) { return argument.startsWith(QLatin1Char('-')); });
    SingleInstance instance;
    if (instance.handOffOrListen(urls))
        return 0;

    const RegistrySettings settings;
    Program::Options options;
    options.listFile = DownloadStore::defaultPath();
    Program program(settings, options);
    QObject::connect(&instance, &SingleInstance::received, &program.window(),
        [&](const QStringList &handed) { program.addToList(handed); });
    frmMain &window = program.window();
    // The program ends at once: every loop, a dialog's included, stops.
    QObject::connect(&window, &frmMain::exitRequested, &app, [] { QCoreApplication::exit(0); });

    window.Form_Load();
    // Started by the session (the start-up entry): minimized, without taking the focus.
    if (QCoreApplication::arguments().contains(platform::shell::kStartMinimizedArgument))
        window.showMinimizedAtStart();
    else
        window.show();
    program.restoreList();
    if (!urls.isEmpty())
        program.addToList(urls);
    return app.exec();
}
