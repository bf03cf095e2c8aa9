/*
 * Starts the first installed search program from FileSearchPrograms, without passing it the
 * folder. When none is found or none starts, it opens the folder through ShellOpen, or the home
 * folder when folder is empty or not a directory.
 */
#include "FindFiles.h"

#include "ShellOpen.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform::shell {

QStringList FileSearchPrograms()
{
    return { QStringLiteral("catfish"), QStringLiteral("kfind"), QStringLiteral("gnome-search-tool"),
        QStringLiteral("mate-search-tool"), QStringLiteral("searchmonkey"), QStringLiteral("fsearch") };
}

bool ShowFindFiles(const QString &folder)
{
    for (const QString &name : FileSearchPrograms()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty() && QProcess::startDetached(program, {}))
            return true;
    }
    const QFileInfo info(folder);
    const QString start = !folder.isEmpty() && info.isDir() ? info.absoluteFilePath() : QDir::homePath();
    return ShellOpen(start);
}

} // namespace platform::shell
