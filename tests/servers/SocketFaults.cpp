/*
 * Implements the abortive close and the wait for delivery before it, using the Linux SIOCOUTQ
 * query and SO_LINGER. resetWhenDelivered starts a chain of 5 ms single-shot timers on context.
 * Each tick resets once the bytes are delivered or the deadline has passed, and the QPointer ends
 * the chain if the socket is gone.
 */
#include "SocketFaults.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace SocketFaults {

namespace {
constexpr int kPollMs = 5;

void pollThenReset(QPointer<QTcpSocket> socket, QObject *context, QDeadlineTimer deadline)
{
    if (!socket)
        return;
    if (delivered(socket) || deadline.hasExpired()) {
        resetNow(socket);
        return;
    }
    QTimer::singleShot(
        kPollMs, context, [socket, context, deadline] { pollThenReset(socket, context, deadline); });
}
} // namespace

bool delivered(QTcpSocket *socket)
{
    // While Qt still buffers bytes, flush pushes them to the kernel and the next poll checks
    // again.
    if (socket->bytesToWrite() > 0) {
        socket->flush();
        return false;
    }
    const qintptr descriptor = socket->socketDescriptor();
    // Without a descriptor, or when the ioctl fails, the bytes count as delivered so the reset is
    // not held back.
    if (descriptor < 0)
        return true;
    int queued = 0;
    if (::ioctl(int(descriptor), SIOCOUTQ, &queued) != 0)
        return true;
    return queued == 0;
}

void resetNow(QTcpSocket *socket)
{
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor >= 0) {
        const linger immediate { 1, 0 };
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    }
    // abort() closes the descriptor without a shutdown first, so the linger setting
    // turns the close into a reset.
    socket->abort();
}

void resetWhenDelivered(QTcpSocket *socket, QObject *context, int waitMs)
{
    pollThenReset(socket, context, QDeadlineTimer(waitMs));
}

} // namespace SocketFaults
