#pragma once

#include "EventLog.h"
#include "frmEventLog.h"

#include <QObject>
#include <QPointer>

class QPlainTextEdit;
class QWidget;

// The program's event log on its window. The window is a single instance created on
// first use, hidden when a writer comes first, and forgotten when the user closes it:
// its text goes with it, and the next writer or show starts an empty one.
class EventLogWindow : public QObject, public EventLog {
    Q_OBJECT

public:
    // owner: the window that owns the log window (the main window), or none.
    explicit EventLogWindow(QWidget *owner = nullptr, QObject *parent = nullptr);
    ~EventLogWindow() override;

    // EventLog: append at the end, or replace all; either way the end is in view.
    void addText(const QString &text) override;
    void replaceAll(const QString &text) override;

    // Shows the window modeless, creating it if needed.
    void show();
    // The window while it exists, else none.
    frmEventLog *window() const { return m_window; }

private:
    frmEventLog *ensureWindow();
    QPlainTextEdit *txtHeader();
    void followEnd(QPlainTextEdit &box);

    QPointer<QWidget> m_owner;
    QPointer<frmEventLog> m_window;
    bool m_followEnd = true;
};
