/*
 * Shows one list entry in the window's view. show sets the id and the address, and each
 * entryChanged for that entry's row redraws the figures through refresh, which gives way whenever
 * the window's own transfer is busy.
 */
#include "ListEntryDisplay.h"

#include "DownloadList.h"
#include "DownloadView.h"
#include "TextFormats.h"

#include <QDir>

ListEntryDisplay::ListEntryDisplay(
    DownloadList &list, DownloadView &view, std::function<bool()> windowBusy, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_view(view)
    , m_windowBusy(std::move(windowBusy))
{
    connect(&list, &DownloadList::entryChanged, this, [this](int row) {
        // The row is bounds-checked and the entry at it compared by id, since rows shift as
        // entries are added, removed or moved.
        if (m_id != 0 && row < m_list.entries().size() && m_list.entries()[row].id == m_id)
            refresh();
    });
    connect(&list, &DownloadList::entryRemoved, this, [this] {
        // After any removal the id is looked up again; an entry that is gone is no longer
        // followed, so refresh never runs for it.
        if (m_id != 0 && !m_list.entry(m_id))
            m_id = 0;
    });
}

void ListEntryDisplay::show(qint64 id)
{
    // While the window's own transfer is busy, show does nothing and the entry followed before
    // stays followed.
    if (m_windowBusy())
        return;
    m_id = id;
    if (const ListEntry *entry = m_list.entry(id))
        m_view.setUrlText(entry->shownUrl());
    refresh();
}

void ListEntryDisplay::refresh()
{
    const ListEntry *entry = m_list.entry(m_id);
    if (!entry)
        return;
    if (m_windowBusy()) {
        m_id = 0; // the window shows its own transfer now
        return;
    }
    const bool running = entry->state == EntryState::Running;
    // Speed is asked only of a running entry; every other entry shows 0 and passes 0 to the time
    // left.
    const double speed = running ? m_list.speedOf(m_id) : 0;
    m_view.setLabelText(DownloadView::Label::SavingTo, QDir::toNativeSeparators(entry->targetFile));
    m_view.setLabelText(DownloadView::Label::Received, textformats::SizeText(entry->bytesReceived));
    m_view.setLabelText(DownloadView::Label::Size,
        entry->totalSize > 0 ? textformats::SizeText(entry->totalSize) : QStringLiteral("Unknown"));
    m_view.setLabelText(
        DownloadView::Label::Speed, running ? textformats::SpeedText(speed) : QStringLiteral("0"));
    m_view.setLabelText(DownloadView::Label::Remaining,
        textformats::TimeLeftText(entry->totalSize, entry->bytesReceived, speed));
    // The list keeps no elapsed time, so that label is cleared.
    m_view.setLabelText(DownloadView::Label::Elapsed, QString());
    m_view.showProgressBar();
    m_view.drawProgressBar(textformats::PercentOf(entry->bytesReceived, entry->totalSize));
    m_view.setStatusBarText(QStringLiteral("List: ") + stateText(*entry));
}
