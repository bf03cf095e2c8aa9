/*
 * Presents the download list as a table whose rows follow a private copy of the entry ids, kept in
 * step by the list's added, removed, moved and changed signals. Each cell looks its entry up by id
 * when it is asked for, so a row whose entry cannot be found gives an empty value. Display text
 * comes from text(), except in the Progress column, which gives a whole-number percentage for the
 * window's delegate to draw.
 */
#include "DownloadListModel.h"

#include "Download.h"
#include "DownloadList.h"
#include "TextFormats.h"

#include <QDir>

DownloadListModel::DownloadListModel(DownloadList &list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    // The ids are copied in list order before the signals are connected, so row n of the model is
    // entry n of the list from the start.
    for (const ListEntry &entry : list.entries())
        m_ids.append(entry.id);
    // The list has already inserted the entry when it signals, so entries()[row] is the new one
    // and its id goes in at the same row.
    connect(&list, &DownloadList::entryAdded, this, [this](int row) {
        beginInsertRows({}, row, row);
        m_ids.insert(row, m_list.entries()[row].id);
        endInsertRows();
    });
    connect(&list, &DownloadList::entryRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        m_ids.removeAt(row);
        endRemoveRows();
    });
    connect(&list, &DownloadList::entryMoved, this, [this](int from, int to) {
        // Qt counts the destination before the move: one further down when moving down.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        // QList::move takes the final index, unlike Qt's destination: moving row 1 to 3 tells Qt 4
        // above, but puts the id at index 3.
        m_ids.move(from, to);
        endMoveRows();
    });
    // The whole row is marked changed, from Name to TimeLeft, because a change to one entry can
    // alter its size, progress, speed, state and time left together.
    connect(&list, &DownloadList::entryChanged, this,
        [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int DownloadListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DownloadListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("Name");
    case Size:
        return QStringLiteral("Size");
    case Progress:
        return QStringLiteral("Progress");
    case Speed:
        return QStringLiteral("Speed");
    case State:
        return QStringLiteral("State");
    case TimeLeft:
        return QStringLiteral("Time Left");
    default:
        return {};
    }
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const
{
    // A row beyond the known ids, or an id the list no longer has, gives an empty value rather
    // than a lookup of a missing entry.
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const ListEntry *entry = m_list.entry(m_ids[index.row()]);
    if (!entry)
        return {};
    switch (role) {
    case IdRole:
        return entry->id;
    // Only a download the list is running has piece text; any other entry gives an empty string.
    case PiecesRole: {
        const Download *running = m_list.download(entry->id);
        return running ? running->pieceState() : QString();
    }
    case Qt::DisplayRole:
        // Progress is returned as a number, not text, so the delegate can read it with toInt() and
        // draw the bar itself.
        if (index.column() == Progress)
            return int(textformats::PercentOf(entry->bytesReceived, entry->totalSize));
        return text(index.row(), index.column());
    case Qt::ToolTipRole:
        return QStringLiteral("%1\n%2\n%3")
            .arg(entry->shownUrl(), QDir::toNativeSeparators(entry->targetFile), stateText(*entry));
    case Qt::TextAlignmentRole:
        if (index.column() == Size || index.column() == Speed || index.column() == TimeLeft)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QString DownloadListModel::text(int row, int column) const
{
    // Called only from data(), which has already found the entry for this row, so the pointer is
    // not checked again.
    const ListEntry &entry = *m_list.entry(m_ids[row]);
    const bool running = entry.state == EntryState::Running;
    // An entry that does not run counts as speed 0, which is what TimeLeftText receives for every
    // idle entry.
    const double speed = running ? m_list.speedOf(entry.id) : 0;
    switch (column) {
    case Name:
        return entry.fileName();
    case Size:
        // With no known total the size falls back to the bytes received so far: total 0 and 300
        // received shows 300's size; both 0 shows nothing.
        if (entry.totalSize > 0)
            return textformats::SizeText(entry.totalSize);
        return entry.bytesReceived > 0 ? textformats::SizeText(entry.bytesReceived) : QString();
    case Speed:
        return running ? textformats::SpeedText(speed) : QString();
    case State:
        return stateText(entry);
    case TimeLeft:
        return textformats::TimeLeftText(entry.totalSize, entry.bytesReceived, speed);
    default:
        return {};
    }
}
