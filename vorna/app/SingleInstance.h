#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

// One running program a user: a second start hands its addresses to the first over a
// local socket that only this user can reach, and ends. The first start listens.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The most a second start may send; more is cut off, so no sender makes it grow.
    static constexpr qint64 kMostBytes = 1 << 20;

    explicit SingleInstance(QObject *parent = nullptr);

    // Where the socket is: in XDG_RUNTIME_DIR, or the temporary folder with the user's id.
    static QString socketPath();

    // Hands the addresses to a running program; true when one took them. Otherwise
    // this one listens from now on, and false is returned.
    bool handOffOrListen(const QStringList &urls);

signals:
    // A second start handed these addresses over (none: it only asked to be shown).
    void received(const QStringList &urls);

private:
    bool handOff(const QStringList &urls);
    void onConnection();

    QLocalServer m_server;
};
