/*
 * Maps entry states to the words kept in the database and back, gives the address and request
 * fields with their secrets left out, and gives the state as the user reads it.
 */
#include "ListEntry.h"

#include <QFileInfo>
#include <QUrl>

#include <array>
#include <utility>

namespace {

// Both stateName and stateNamed scan this table, so a state without a row here would be stored as
// 'waiting'.
const std::array<std::pair<EntryState, const char *>, 6> kNames { {
    { EntryState::Waiting, "waiting" },
    { EntryState::Running, "running" },
    { EntryState::Paused, "paused" },
    { EntryState::Stopped, "stopped" },
    { EntryState::Done, "done" },
    { EntryState::Failed, "failed" },
} };

} // namespace

QString stateName(EntryState state)
{
    for (const auto &[known, name] : kNames)
        if (known == state)
            return QString::fromLatin1(name);
    return QStringLiteral("waiting");
}

EntryState stateNamed(const QString &name)
{
    for (const auto &[state, known] : kNames)
        if (name == QLatin1String(known))
            return state;
    return EntryState::Waiting;
}

QString ListEntry::shownUrl() const
{
    const QUrl parsed(url);
    // QUrl rewrites the address only when it holds a password, so an address without one comes
    // back exactly as typed.
    return parsed.password().isEmpty() ? url : parsed.toString(QUrl::RemovePassword);
}

QList<RequestField> DownloadOptions::keptFields() const
{
    QList<RequestField> kept;
    for (const RequestField &field : fields)
        if (!requestfield::carriesCredentials(field.name))
            kept.append(field);
    return kept;
}

QString ListEntry::fileName() const
{
    return QFileInfo(targetFile).fileName();
}

QString stateText(const ListEntry &entry)
{
    switch (entry.state) {
    case EntryState::Waiting:
        return QStringLiteral("Waiting");
    case EntryState::Running:
        return QStringLiteral("Running");
    case EntryState::Paused:
        return QStringLiteral("Paused");
    case EntryState::Stopped:
        return QStringLiteral("Stopped");
    case EntryState::Done:
        return QStringLiteral("Done");
    case EntryState::Failed:
        // The cause follows 'Failed: ' only when there is one.
        return entry.cause.isEmpty() ? QStringLiteral("Failed") : QStringLiteral("Failed: ") + entry.cause;
    }
    return {};
}
