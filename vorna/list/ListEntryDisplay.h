#pragma once

#include <QObject>

#include <functional>

class DownloadList;
class DownloadView;

// Shows one entry of the list in the main window's view: its address, file, figures and
// state, following it as it changes. The window's own transfer comes first: while one
// runs, nothing is shown here, and once it starts the entry is no longer followed.
class ListEntryDisplay : public QObject {
    Q_OBJECT

public:
    // windowBusy: whether the window's own transfer runs (or is paused).
    ListEntryDisplay(
        DownloadList &list, DownloadView &view, std::function<bool()> windowBusy, QObject *parent = nullptr);

    void show(qint64 id);
    qint64 shownId() const { return m_id; }

private:
    void refresh();

    DownloadList &m_list;
    DownloadView &m_view;
    std::function<bool()> m_windowBusy;
    qint64 m_id = 0;
};
