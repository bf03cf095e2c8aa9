#include "FtpSocketContainer.h"

using namespace platform::net;

FtpSocketContainer::FtpSocketContainer(QObject *parent)
    : QObject(parent)
{
    connect(&m_control, &SocketControl::Closed, this, [this] { closeAfterPeer(m_control); });
    connect(&m_data, &SocketControl::Closed, this, [this] { closeAfterPeer(m_data); });
}

void FtpSocketContainer::closeAfterPeer(SocketControl &socket)
{
    if (socket.State() != sckClosed)
        socket.Close();
}
