#pragma once

#include "inet/InternetSession.h"
#include "inet/UrlRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class ScriptedHttpServer;

namespace inettest {

// The six options as the control sets them; 0 means no limit.
struct Options {
    quint32 connectTimeout = 0;
    quint32 receiveTimeout = 0;
    quint32 sendTimeout = 0;
    quint32 connectRetries = 0;
    quint32 dataSendTimeout = 0;
    quint32 dataReceiveTimeout = 0;
};

std::unique_ptr<platform::inet::InternetSession> openSession(
    const Options &options = {}, const QString &agent = QStringLiteral("VORNA UserAgent"));

// Everything read until the end of the body or a failure.
struct ReadResult {
    QByteArray body;
    QList<quint32> counts; // each successful read's count, the final 0 included
    bool ok = true;
    int error = 0; // lastError() of the failed read
};
ReadResult readAll(platform::inet::UrlRequest &request, quint32 chunkSize);

QString urlOf(const ScriptedHttpServer &server, const QString &path);

// The value of one header query with the control's 1024-byte buffer, or "<none>".
QByteArray header(const platform::inet::UrlRequest &request, quint32 level);

} // namespace inettest
