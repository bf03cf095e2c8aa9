#include "FtpSocketContainer.h"

using namespace platform::net;

FtpSocketContainer::FtpSocketContainer(QObject *parent)
    : QObject(parent)
{
    // Bytes of a download that the client does not take yet (before the transfer is set up)
    // stay bounded: past this the server is held back.
    m_data.setReadBufferSize(kDataReadBufferSize);
    connect(&m_control, &SocketControl::Closed, this, [this] { closeAfterPeer(m_control); });
    connect(&m_data, &SocketControl::Closed, this, [this] { closeAfterPeer(m_data); });
}

void FtpSocketContainer::closeAfterPeer(SocketControl &socket)
{
    if (socket.State() != sckClosed)
        socket.Close();
}
