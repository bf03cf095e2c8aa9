/*
 * Shared helpers for the inet tests. They open a session with the six time-out and retry options,
 * drain a request's body while recording every read count, build an http URL for a scripted
 * server, and read one header through queryInfo.
 */
#include "InetTestHelpers.h"

#include "inet/LastError.h"
#include "servers/ScriptedHttpServer.h"

using namespace platform::inet;

namespace inettest {

std::unique_ptr<InternetSession> openSession(const Options &options, const QString &agent)
{
    // If the session cannot be opened, no options are set and the caller gets nullptr.
    auto session = InternetSession::open(agent);
    if (!session)
        return nullptr;
    session->setOption(option::ConnectTimeout, options.connectTimeout);
    session->setOption(option::ReceiveTimeout, options.receiveTimeout);
    session->setOption(option::SendTimeout, options.sendTimeout);
    session->setOption(option::ConnectRetries, options.connectRetries);
    session->setOption(option::DataSendTimeout, options.dataSendTimeout);
    session->setOption(option::DataReceiveTimeout, options.dataReceiveTimeout);
    return session;
}

ReadResult readAll(UrlRequest &request, quint32 chunkSize)
{
    ReadResult result;
    QByteArray buffer(qsizetype(chunkSize), '\0');
    while (true) {
        quint32 count = 0;
        // On a failed read the result keeps the body read so far, with ok false and the error
        // captured before any later call can change it.
        if (!request.readFile(buffer.data(), chunkSize, &count)) {
            result.ok = false;
            result.error = lastError();
            return result;
        }
        result.counts << count;
        // A count of 0 ends the body; it is recorded in counts before returning.
        if (count == 0)
            return result;
        result.body.append(buffer.constData(), qsizetype(count));
    }
}

QString urlOf(const ScriptedHttpServer &server, const QString &path)
{
    return QStringLiteral("http://") + server.hostAndPort() + path;
}

QByteArray header(const UrlRequest &request, quint32 level)
{
    return request.queryInfo(level, 1024).value_or("<none>");
}

} // namespace inettest
