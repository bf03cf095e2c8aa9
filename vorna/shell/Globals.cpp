/*
 * Small desktop helpers: paths in the application folder, a visible-file test, a logged delete,
 * the start-up entry and the file search, mostly passed on to the platform shell layer.
 */
#include "Globals.h"

#include "EventLog.h"
#include "shell/FindFiles.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace Globals {

QString AppFilePath(const QString &folder, const QString &name)
{
    // A separator is added only when folder lacks a trailing one, so "dir/" and "dir" both give
    // "dir/name".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString AppFilePath(const QString &name)
{
    return AppFilePath(QCoreApplication::applicationDirPath(), name);
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

void DeleteFileLogged(const QString &path, EventLog &log)
{
    if (!QFile::remove(path))
        log.addText(QStringLiteral("Error deleteing file: ") + path);
}

bool AddToStartup()
{
    return platform::shell::AddToStartup(AppFilePath(QStringLiteral("VORNA")));
}

void RemoveFromStartup(EventLog &log)
{
    const QString path = platform::shell::StartupEntryPath();
    // An entry that is absent or hidden is not deleted and logs nothing.
    if (FileExists(path))
        DeleteFileLogged(path, log);
}

bool ShowFindFiles(const QString &lastFolder)
{
    return platform::shell::ShowFindFiles(lastFolder);
}

} // namespace Globals
