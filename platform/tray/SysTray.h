#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

namespace platform::tray {

// The notification-area icon: "intray" puts the icon into the tray or takes it out, and a
// mouse on the icon raises event 11 with the button's number (1 left, 2 right, 4 middle)
// or, for a double click, event 12 (show or hide the window).
class SysTray : public QObject {
    Q_OBJECT

public:
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;

    explicit SysTray(QObject *parent = nullptr);
    ~SysTray() override;

    void setIcon(const QIcon &icon);
    void setToolTip(const QString &tip);
    QString toolTip() const;

    bool intray() const { return m_intray; }
    void setIntray(bool intray);

    // Whether the desktop has a tray at this moment. Many have none, and one may come or
    // go while the program runs, so it is asked each time it matters.
    bool isAvailable() const;
    // Whether an icon in the tray can bring the window back now.
    bool isShownInTray() const { return m_intray && isAvailable(); }

    // Where the headless platform has no tray, tests tell the icon what to answer.
    void setAvailabilityProbe(std::function<bool()> probe) { m_probe = std::move(probe); }

    QSystemTrayIcon *icon() const { return m_icon; }

signals:
    void trayEvent11(int button);
    void trayEvent12();

private:
    QSystemTrayIcon *m_icon;
    bool m_intray = false;
    std::function<bool()> m_probe;
};

} // namespace platform::tray
