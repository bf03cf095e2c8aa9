/*
 * Defines the exception that carries a socket control error number with its text, and the table
 * from Qt's socket errors to those numbers. NumberedError keeps the description both as a QString
 * and, converted to UTF-8, as what().
 */
#include "SocketErrors.h"

#include "SocketControl.h"

namespace platform::net {

NumberedError::NumberedError(int number, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
{
}

// Proxy failures take the numbers of the same failure at the host, so a refused proxy reads as a
// refused connection. Every SSL failure here is the generic secure-channel error; the finer
// certificate numbers come from describeCertificateErrors.
int winsockErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return sckConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
        return sckConnectionReset;
    case QAbstractSocket::HostNotFoundError:
        return sckHostNotFound;
    case QAbstractSocket::SocketAccessError:
        return sckAccessDenied;
    case QAbstractSocket::SocketResourceError:
        return sckNoBufferSpace;
    case QAbstractSocket::SocketTimeoutError:
        return sckTimedout;
    case QAbstractSocket::DatagramTooLargeError:
        return sckMsgTooBig;
    case QAbstractSocket::NetworkError:
        return sckNetworkUnreachable;
    case QAbstractSocket::AddressInUseError:
        return sckAddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return sckAddressNotAvailable;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return sckPortNotSupported;
    case QAbstractSocket::UnfinishedSocketOperationError:
        return sckInProgress;
    case QAbstractSocket::OperationError:
        return sckInvalidOp;
    case QAbstractSocket::TemporaryError:
        return sckWouldBlock;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return sckSecureChannelError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return sckConnectionRefused;
    case QAbstractSocket::ProxyNotFoundError:
        return sckHostNotFound;
    case QAbstractSocket::ProxyConnectionClosedError:
        return sckConnectAborted;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return sckTimedout;
    // Any error not listed, UnknownSocketError among them, reports the network subsystem as
    // failed.
    default:
        return sckNetworkSubsystemFailed;
    }
}

} // namespace platform::net
