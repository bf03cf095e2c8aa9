#pragma once

class QObject;
class QTcpSocket;

// Ways for the scripted servers to end a connection badly, on purpose.
namespace SocketFaults {

// True once every byte written to the socket has reached the peer: Qt's write buffer is
// empty and the kernel holds nothing unsent or unacknowledged.
bool delivered(QTcpSocket *socket);

// Ends the connection at once with a TCP reset (RST) instead of a clean close: SO_LINGER
// with a zero time-out, then close. Whatever the kernel still holds to send is dropped.
void resetNow(QTcpSocket *socket);

// resetNow once delivered() holds, so the peer gets every byte written before the reset;
// gives up waiting after waitMs (a peer that stopped reading) and resets regardless.
// Polls on the event loop of context's thread and returns at once.
void resetWhenDelivered(QTcpSocket *socket, QObject *context, int waitMs = 10000);

} // namespace SocketFaults
