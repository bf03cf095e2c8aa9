#pragma once

#include "net/SocketControl.h"

#include <QObject>

// The two sockets of one FTP client: the control connection and the data connection.
// It finishes the peer's close of either: a socket the peer closed is closed here, so the
// client sees it in the closed state.
class FtpSocketContainer : public QObject {
    Q_OBJECT

public:
    explicit FtpSocketContainer(QObject *parent = nullptr);

    platform::net::SocketControl &sckControl() { return m_control; }
    platform::net::SocketControl &sckData() { return m_data; }

    // Bounds what the disk has not taken yet. Each piece read yields to the event loop
    // once, so pieces far smaller than this cost more in events than they save in copies.
    static constexpr qint64 kDataReadBufferSize = 1024 * 1024;

private:
    static void closeAfterPeer(platform::net::SocketControl &socket);

    platform::net::SocketControl m_control;
    platform::net::SocketControl m_data;
};
