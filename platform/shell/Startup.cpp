#include "Startup.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform::shell {

namespace {

// An Exec argument: quoted, with the characters the desktop entry format reserves
// inside quotes escaped, then the backslashes of the string value doubled.
QString quotedExecArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A literal percent sign would be taken for a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString StartupEntryPath()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules say.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/autostart/VORNA.desktop");
}

QByteArray StartupEntryText(const QString &programPath)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=VORNA\n"
                                  "Comment=Vornafetch Download Manager\n");
    text += QStringLiteral("Exec=") + quotedExecArgument(programPath) + QLatin1Char(' ')
        + kStartMinimizedArgument + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

bool AddToStartup(const QString &programPath)
{
    const QString path = StartupEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(StartupEntryText(programPath));
    return file.commit();
}

} // namespace platform::shell
