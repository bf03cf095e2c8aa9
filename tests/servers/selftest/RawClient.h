#pragma once

#include "common/Wait.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A plain blocking TCP client for checking what the scripted servers put on the wire,
// below anything Qt would make of it (Qt reads a reset as a clean close). It runs on a
// thread of its own while the test's thread runs the server's events.
namespace RawClient {

// How a read of a connection ended.
enum class End {
    Closed, // the peer closed cleanly (FIN)
    Reset, // the peer reset the connection (ECONNRESET)
    StillOpen, // the bytes expected arrived, then nothing at all for kQuietMs
    Failed, // anything else, the receive time-out included
};

// How long a connection must stay silent to count as stalled.
constexpr int kQuietMs = 300;

struct Read {
    QByteArray bytes;
    End end = End::Failed;
};

// A connected socket with a receive time-out, so that no test waits forever; -1 on failure.
inline int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const timeval timeout { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool sendAll(int fd, const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// True when nothing (no byte, no close, no reset) arrives on fd for kQuietMs.
inline bool staysQuiet(int fd)
{
    pollfd watched { fd, POLLIN, 0 };
    return ::poll(&watched, 1, kQuietMs) == 0;
}

// Reads until the connection ends; with stallAfter >= 0, until that many bytes arrived
// and then checks that the connection stays quiet.
inline Read readToEnd(int fd, qsizetype stallAfter = -1)
{
    Read result;
    char buffer[65536];
    for (;;) {
        if (stallAfter >= 0 && result.bytes.size() >= stallAfter) {
            result.end = staysQuiet(fd) ? End::StillOpen : End::Failed;
            return result;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            result.bytes.append(buffer, n);
            continue;
        }
        result.end = n == 0 ? End::Closed : errno == ECONNRESET ? End::Reset : End::Failed;
        return result;
    }
}

// One line (CR LF included) read byte by byte; empty when the connection ended first.
inline QByteArray readLine(int fd)
{
    QByteArray line;
    char c;
    while (!line.endsWith("\r\n") && ::recv(fd, &c, 1, 0) == 1)
        line += c;
    return line;
}

// Runs the client on a thread while the test's thread dispatches the server's events.
template <typename Client> bool runBeside(Client client, int timeoutMs = 20000)
{
    std::atomic<bool> done = false;
    std::thread thread([&] {
        client();
        done = true;
    });
    const bool finished = waitUntil([&] { return done.load(); }, timeoutMs);
    thread.join(); // every read has a time-out, so this ends
    return finished;
}

} // namespace RawClient
