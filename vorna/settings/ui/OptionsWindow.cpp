#include "OptionsWindow.h"

#include "ShowInFront.h"

#include <QCheckBox>

OptionsWindow::OptionsWindow(QWidget *owner, EventLog *log, QObject *parent)
    : QObject(parent)
    , m_owner(owner)
    , m_log(log)
{
}

OptionsWindow::~OptionsWindow()
{
    // Without an owner the window is ours to end.
    if (m_window && !m_window->parent())
        delete m_window;
}

OptionsForm &OptionsWindow::load()
{
    if (!m_window) {
        m_window = new OptionsForm(m_owner, m_log);
        connect(m_window, &OptionsForm::closed, this, [this] {
            // The close comes from inside the window's own event handling.
            if (OptionsForm *closing = m_window) {
                m_window = nullptr;
                closing->deleteLater();
            }
            emit closed();
        });
    }
    return *m_window;
}

void OptionsWindow::show()
{
    ShowInFront(load());
}

bool OptionsWindow::startUpBoxChecked()
{
    return load().checkBox(QStringLiteral("chkAddToStartup"))->isChecked();
}
