/*
 * Creates the event log window lazily on first use and forgets it when it reports closed. The next
 * addText, replaceAll or show then builds a fresh, empty window. Text goes into the window's
 * header box.
 */
#include "EventLogWindow.h"

#include "frmEventLog.h"

#include <QPlainTextEdit>
#include <QTextCursor>

EventLogWindow::EventLogWindow(QWidget *owner, QObject *parent)
    : QObject(parent)
    , m_owner(owner)
{
}

EventLogWindow::~EventLogWindow()
{
    // Without an owner the window is ours to end.
    if (m_window && !m_window->parent())
        delete m_window;
}

frmEventLog *EventLogWindow::ensureWindow()
{
    if (!m_window) {
        m_window = new frmEventLog(m_owner);
        connect(m_window, &frmEventLog::closed, this, [this] {
            // The close may come from inside the window's own event handling.
            if (frmEventLog *closing = m_window) {
                // Cleared first, so any call made after the close builds a new window instead of
                // using the dying one.
                m_window = nullptr;
                closing->deleteLater();
            }
        });
    }
    return m_window;
}

QPlainTextEdit *EventLogWindow::txtHeader()
{
    return ensureWindow()->txtHeader();
}

void EventLogWindow::addText(const QString &text)
{
    QPlainTextEdit *box = txtHeader();
    // Inserts at the box's current cursor, not necessarily at the end, then puts the moved cursor
    // back so the next text follows this text.
    QTextCursor cursor = box->textCursor();
    cursor.insertText(text);
    box->setTextCursor(cursor);
}

void EventLogWindow::replaceAll(const QString &text)
{
    txtHeader()->setPlainText(text);
}

void EventLogWindow::show()
{
    // raise and activateWindow bring an already open window to the front as well.
    frmEventLog *window = ensureWindow();
    window->show();
    window->raise();
    window->activateWindow();
}
