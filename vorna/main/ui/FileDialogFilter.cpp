/*
 * Turns a bar-separated list of descriptions and patterns into the file dialog's filter string,
 * one filter for each pair.
 */
#include "FileDialogFilter.h"

#include <QStringList>

QString FileDialogFilter(const QString &barSeparated)
{
    const QStringList parts = barSeparated.split(QLatin1Char('|'));
    QStringList filters;
    // Walks the parts in pairs, and a last part without a partner is dropped: "Zip|*.zip;
    // *.7z|All|*.*" gives "Zip (*.zip *.7z);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(), patterns.join(QLatin1Char(' ')));
    }
    // No complete pair, as with an empty string, gives the all-files filter.
    if (filters.isEmpty())
        return QStringLiteral("All Files (*)");
    return filters.join(QStringLiteral(";;"));
}
