/*
 * Starts a Python helper that serves body over TLS with the fixture's good certificate and key,
 * and learns its port from the first line the helper prints. The body goes into a temporary file
 * whose name is passed to the helper, with the ending as a mode word and an optional --length
 * flag. Every failure leaves m_port at 0.
 */
#include "ScriptedTlsServer.h"

#include "RealServers.h"

#include <QFileInfo>

ScriptedTlsServer::ScriptedTlsServer(const QByteArray &body, Ending ending, bool tellLength)
{
    const QString ca = RealServers::httpsCaFile();
    if (ca.isEmpty() || !m_body.open())
        return;
    m_body.write(body);
    // Flushing makes sure the helper finds the whole body in the file.
    m_body.flush();
    const QString pki = QFileInfo(ca).absolutePath();
    const char *mode = ending == Ending::CloseNotifyThenClose ? "notify-close"
        : ending == Ending::CloseWithoutNotify                ? "abrupt"
                                                              : "notify-wait";
    QStringList arguments { QStringLiteral(VORNA_TEST_SERVERS_DIR "/scripted-tls-server.py"),
        pki + QStringLiteral("/good.crt"), pki + QStringLiteral("/good.key"), m_body.fileName(),
        QString::fromLatin1(mode) };
    if (tellLength)
        arguments << QStringLiteral("--length");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000))
        return;
    // The loop waits for a full line, or gives up after 10 s without output; an empty line then
    // parses as port 0.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
    m_port = quint16(m_process.readLine().trimmed().toUInt());
}

ScriptedTlsServer::~ScriptedTlsServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QString ScriptedTlsServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}
