// tragget-host: a command-line container for the tragget control. It registers the
// library when asked, creates the control by ProgID through its registration, and runs
// commands from its arguments or, without any, from standard input.
#include "ControlHost.h"

#include <automation/AutomationError.h>
#include <automation/ObjectCreation.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace platform::automation;

// The offscreen platform must be chosen before QApplication is built, because Qt picks its
// platform plugin then. Any display variable, or an explicit QT_QPA_PLATFORM, leaves the choice to
// Qt.
int main(int argc, char **argv)
{
    // A container without a screen still hosts the control's window and pages.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tragget-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Hosts the tragget control and drives it by name or DISPID.\n"
                       "Commands: get MEMBER | put MEMBER VALUE | call MEMBER [ARG...] | images | links |\n"
                       "save [FILE] | typeinfo | pages. Without commands, one command per line is read\n"
                       "from standard input. Values are literals: \"text\", 12, 12%, True, False, Empty."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("register"), QStringLiteral("Registers the library first."),
        QStringLiteral("library") });
    parser.addOption({ QStringLiteral("unregister"),
        QStringLiteral("Removes the library's registration and exits."), QStringLiteral("library") });
    parser.addOption(
        { QStringLiteral("progid"), QStringLiteral("ProgID or {CLSID} to create (tragget.ctlLumbro)."),
            QStringLiteral("progid"), QStringLiteral("tragget.ctlLumbro") });
    parser.addOption({ QStringLiteral("bag"), QStringLiteral("Property-bag file to load from and save into."),
        QStringLiteral("file") });
    parser.addOption(
        { QStringLiteral("design"), QStringLiteral("Hosts the control in design mode (UserMode False).") });
    parser.addOption(
        { QStringLiteral("quiet"), QStringLiteral("Does not print events (for measurements).") });
    parser.addOption({ QStringLiteral("timing"), QStringLiteral("Prints the time each command took.") });
    parser.addPositionalArgument(
        QStringLiteral("commands"), QStringLiteral("Commands to run."), QStringLiteral("[command ...]"));
    // process exits on --help or on a parse error, before anything is registered or created.
    parser.process(app);

    QTextStream out(stdout);
    // Loads the library named by the option's value and registers or unregisters it. Only a result
    // of 0 counts as success, and a load or call failure prints a failure line and yields false.
    const auto library = [&](const QString &option, bool doRegister) {
        try {
            const ServerLibrary server = ServerLibrary::load(parser.value(option));
            const long result = doRegister ? server.registerServer() : server.unregisterServer();
            out << (doRegister ? "registered " : "unregistered ") << server.path() << " (" << result << ')'
                << Qt::endl;
            return result == 0;
        } catch (const AutomationError &e) {
            out << "failure " << e.number() << " source \"" << e.source() << "\": " << e.description()
                << Qt::endl;
            return false;
        }
    };
    // --unregister takes precedence over every other option and exits with its outcome. --register
    // goes on to hosting only when it succeeded.
    if (parser.isSet(QStringLiteral("unregister")))
        return library(QStringLiteral("unregister"), false) ? 0 : 1;
    if (parser.isSet(QStringLiteral("register")) && !library(QStringLiteral("register"), true))
        return 1;

    // Without a screen nobody can close the about box or the pages: close them at once.
    QTimer closeModals;
    // Only offscreen, every 200 ms, the active modal widget is closed, so an about box or the
    // pages frame never blocks a script.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QObject::connect(&closeModals, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closeModals.start(200);
    }

    // UserMode is true unless --design is given. A failed create ends the run with status 1 before
    // any command runs.
    ControlHost host(out, !parser.isSet(QStringLiteral("design")));
    host.setQuiet(parser.isSet(QStringLiteral("quiet")));
    host.setTiming(parser.isSet(QStringLiteral("timing")));
    if (!host.create(parser.value(QStringLiteral("progid")), parser.value(QStringLiteral("bag"))))
        return 1;

    bool allSucceeded = true;
    const QStringList words = parser.positionalArguments();
    if (!words.isEmpty()) {
        // run is called before && is evaluated, so every command runs even after an earlier one
        // failed. The status becomes 1 if any command failed.
        for (const QStringList &command : ControlHost::splitCommands(words))
            allSucceeded = host.run(command) && allSucceeded;
    } else {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line)) {
            const QString trimmed = line.trimmed();
            // Blank lines and lines starting with # are skipped. Every other line is echoed after
            // "> ", so each result follows its command.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            out << "> " << trimmed << Qt::endl;
            allSucceeded = host.run(ControlHost::splitLine(trimmed)) && allSucceeded;
        }
    }
    // Status 0 only when every command succeeded.
    return allSucceeded ? 0 : 1;
}
