/*
 * Makes server names into single names within one folder; fromServer cuts a proposed path to its
 * last part before fitForFolder masks separators and control characters.
 */
#include "LocalFileName.h"

namespace localname {

QString fitForFolder(const QString &decoded)
{
    QString name = decoded;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return {};
    return name;
}

QString fromServer(const QString &proposed)
{
    QString path = proposed;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With no slash lastIndexOf gives -1, so the whole text stays.
    QString name = fitForFolder(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).trimmed());
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

} // namespace localname
