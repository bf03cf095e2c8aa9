#pragma once

#include <QAbstractSocket>

namespace platform::net {

// The socket control's error number for one of Qt's socket errors.
int winsockErrorNumber(QAbstractSocket::SocketError error);

} // namespace platform::net
