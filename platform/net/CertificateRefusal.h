#pragma once

#include <QList>
#include <QSslError>
#include <QString>

namespace platform::net {

// Why a server's certificate was refused, in words a user can act on: the socket
// control's error number and a description that names every reason found (expired, an
// unknown issuer, another host's name, ...). The first reason in that order gives the number.
struct CertificateRefusal {
    int number = 0;
    QString description;
};

// hostName is the name the connection asked for.
CertificateRefusal describeCertificateErrors(const QList<QSslError> &errors, const QString &hostName);

} // namespace platform::net
