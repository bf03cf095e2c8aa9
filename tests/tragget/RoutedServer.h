#pragma once

#include "servers/ScriptedHttpServer.h"

#include <QHash>
#include <QUrl>

#include <memory>

// A scripted HTTP server that answers by request path; unknown paths get a plain 404
// without the not-found title, so a test sees when it asked for the wrong thing.
class RoutedServer {
public:
    RoutedServer()
        : m_routes(std::make_shared<QHash<QByteArray, ScriptedResponse>>())
        , m_server([routes = m_routes](const QByteArray &request) {
            const QByteArray path = request.split(' ').value(1);
            if (routes->contains(path))
                return routes->value(path);
            ScriptedResponse none;
            none.pieces << ScriptedResponse::response("HTTP/1.1 404 Not Found", { "Content-Length: 0" }, {});
            return none;
        })
    {
    }

    void route(const QByteArray &path, ScriptedResponse response)
    {
        m_routes->insert(path, std::move(response));
    }
    // A whole response in one piece.
    void route(const QByteArray &path, const QByteArray &statusLine, const QList<QByteArray> &headers,
        const QByteArray &body)
    {
        ScriptedResponse r;
        r.pieces << ScriptedResponse::response(statusLine, headers, body);
        route(path, r);
    }
    // 200 with Content-Length and the given body.
    void page(const QByteArray &path, const QByteArray &body, const QByteArray &type = "text/html")
    {
        route(path, "HTTP/1.1 200 OK",
            { "Content-Type: " + type, "Content-Length: " + QByteArray::number(body.size()) }, body);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://%1%2").arg(m_server.hostAndPort(), path);
    }
    quint16 port() const { return m_server.port(); }
    const QList<QByteArray> &requests() const { return m_server.requests(); }

private:
    std::shared_ptr<QHash<QByteArray, ScriptedResponse>> m_routes;
    ScriptedHttpServer m_server;
};
