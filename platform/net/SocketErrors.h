#pragma once

#include <QAbstractSocket>
#include <QString>

#include <stdexcept>

namespace platform::net {

// An error raised with a number from a component's error table and a description: the
// socket control's errors and those of the clients built on it. A caller that handles
// them all catches this one type.
class NumberedError : public std::runtime_error {
public:
    NumberedError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Thrown by a method of the socket control that fails, as the socket control raises its
// errors.
class SocketError : public NumberedError {
public:
    using NumberedError::NumberedError;
};

// The socket control's error number for one of Qt's socket errors.
int winsockErrorNumber(QAbstractSocket::SocketError error);

} // namespace platform::net
