#pragma once

#include <QObject>
#include <QPointer>

#include "OptionsForm.h"

class EventLog;
class QWidget;

// The settings window as one instance: loaded on first use (hidden when only its start-up
// box is looked at), shown without reloading while loaded, and forgotten when it closes,
// so the next opening loads the stored values afresh.
class OptionsWindow : public QObject {
    Q_OBJECT

public:
    // owner: the window that owns the settings window (the main window), or none.
    explicit OptionsWindow(QWidget *owner = nullptr, EventLog *log = nullptr, QObject *parent = nullptr);
    ~OptionsWindow() override;

    // Loads the window hidden if it is not loaded.
    OptionsForm &load();
    // Shows the window modeless, loading it if needed.
    void show();
    // Whether the start-up box is checked; loads the window hidden if needed.
    bool startUpBoxChecked();
    // The window while it is loaded, else none.
    OptionsForm *window() const { return m_window; }

signals:
    // The window closed, saved or not: what reads the settings once may read them again.
    void closed();

private:
    QPointer<QWidget> m_owner;
    EventLog *m_log;
    QPointer<OptionsForm> m_window;
};
