#include "EventLogWindow.h"

#include "ShowInFront.h"
#include "frmEventLog.h"

#include <QPlainTextEdit>
#include <QScrollBar>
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
        QScrollBar *bar = m_window->txtHeader()->verticalScrollBar();
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
            if (m_followEnd)
                bar->setValue(maximum);
        });
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_followEnd = false; });
        connect(m_window, &frmEventLog::closed, this, [this] {
            // The close may come from inside the window's own event handling.
            if (frmEventLog *closing = m_window) {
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
    // Always after what is there, whatever the user clicked or selected, and in view.
    QPlainTextEdit *box = txtHeader();
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    box->setTextCursor(cursor);
    followEnd(*box);
}

void EventLogWindow::replaceAll(const QString &text)
{
    QPlainTextEdit *box = txtHeader();
    box->setPlainText(text);
    box->moveCursor(QTextCursor::End);
    followEnd(*box);
}

void EventLogWindow::followEnd(QPlainTextEdit &box)
{
    // The text's height is known only once it is laid out, which may come later: the bar
    // follows its range to the end until the user moves it.
    m_followEnd = true;
    QScrollBar *bar = box.verticalScrollBar();
    bar->setValue(bar->maximum());
}

void EventLogWindow::show()
{
    ShowInFront(*ensureWindow());
}
