/*
 * Wraps a QSystemTrayIcon that this object owns and turns its activation reasons into the two
 * signals. The icon is visible exactly while intray is set. Availability comes from the test probe
 * when one is set, otherwise from the toolkit on each call.
 */
#include "SysTray.h"

#include <QSystemTrayIcon>

namespace platform::tray {

SysTray::SysTray(QObject *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this))
{
    // No context menu of the toolkit's own: the right button raises event 11 like the
    // others, and the window decides which popup it shows.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit trayEvent11(kLeftButton);
            break;
        case QSystemTrayIcon::Context:
            emit trayEvent11(kRightButton);
            break;
        case QSystemTrayIcon::MiddleClick:
            emit trayEvent11(kMiddleButton);
            break;
        case QSystemTrayIcon::DoubleClick:
            emit trayEvent12();
            break;
        // Unknown activations raise nothing.
        case QSystemTrayIcon::Unknown:
            break;
        }
    });
}

SysTray::~SysTray() = default;

void SysTray::setIcon(const QIcon &icon)
{
    m_icon->setIcon(icon);
}

void SysTray::setToolTip(const QString &tip)
{
    m_icon->setToolTip(tip);
}

QString SysTray::toolTip() const
{
    return m_icon->toolTip();
}

void SysTray::setIntray(bool intray)
{
    m_intray = intray;
    // Turning intray off hides the icon; the object and its settings remain.
    m_icon->setVisible(intray);
}

bool SysTray::isAvailable() const
{
    // Only an empty probe falls back to the toolkit.
    return m_probe ? m_probe() : QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace platform::tray
