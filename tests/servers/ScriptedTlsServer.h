#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryFile>

// An HTTPS server on loopback (a Python process with the ssl module) that answers every
// request with one file and ends the TLS session as the test asks. Its certificate is the
// real_https fixture's "good" one: trust RealServers::httpsCaFile() to reach it.
class ScriptedTlsServer {
public:
    enum class Ending {
        CloseNotifyThenClose, // a clean end of TLS, then the TCP close
        CloseWithoutNotify, // the TCP close alone: the end of the body cannot be proved
        CloseNotifyThenWait, // close_notify, then the connection waits for the client's
    };

    ScriptedTlsServer(const QByteArray &body, Ending ending, bool tellLength = false);
    ~ScriptedTlsServer();
    ScriptedTlsServer(const ScriptedTlsServer &) = delete;
    ScriptedTlsServer &operator=(const ScriptedTlsServer &) = delete;

    // 0 when the server did not start.
    quint16 port() const { return m_port; }
    QString url(const QString &path = QStringLiteral("/file.bin")) const;

private:
    QTemporaryFile m_body;
    QProcess m_process;
    quint16 m_port = 0;
};
