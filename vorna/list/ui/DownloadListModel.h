#pragma once

#include <QAbstractTableModel>
#include <QList>

class DownloadList;

// The list of downloads as a table the Downloads window shows: name, size, progress, speed,
// state and time left, a row an entry, in list order. Progress reads as a whole percentage
// (the window draws it as a bar); the state of a failed entry carries its cause.
class DownloadListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Size, Progress, Speed, State, TimeLeft, ColumnCount };
    // The entry's id, for any column.
    static constexpr int IdRole = Qt::UserRole;
    // The pieces of a running download fetched over several connections, as text a
    // PiecePlan reads; empty while it is one stream or does not run.
    static constexpr int PiecesRole = Qt::UserRole + 1;

    explicit DownloadListModel(DownloadList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    qint64 idAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids[row] : 0; }
    int rowOf(qint64 id) const { return int(m_ids.indexOf(id)); }

private:
    QString text(int row, int column) const;

    DownloadList &m_list;
    // The ids the view knows, changed only between the model's begin and end calls.
    QList<qint64> m_ids;
};
