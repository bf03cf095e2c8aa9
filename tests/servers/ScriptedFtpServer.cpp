/*
 * Serves a scripted FTP dialogue on loopback. Each complete command line on the control connection
 * selects a script, and each script runs as its own Run through sends, pauses, passive and active
 * data setup, data transfers and closes. A step that must wait for the client polls on a timer and
 * resumes the same Run later, so several scripts can be in progress at once. All of them share the
 * one current control socket and the one current data socket. The server keeps raw control bytes,
 * parsed commands, uploaded data, and counts of data connections and refused active connections
 * for the test.
 */
#include "ScriptedFtpServer.h"

#include "SocketFaults.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <memory>

namespace {
// How long a waiting step waits for the client before it goes on regardless.
constexpr int kStepWaitMs = 10000;
// The interval between polls of a waiting step.
constexpr int kPollMs = 5;
} // namespace

// Per-run state: a copy of the script, the index of the next step, and the deadline of the wait in
// progress, which waiting marks as started.
struct ScriptedFtpServer::Run {
    FtpScript script;
    qsizetype next = 0;
    QDeadlineTimer waitDeadline;
    bool waiting = false;
};

ScriptedFtpServer::ScriptedFtpServer(FtpScript greeting, QObject *parent)
    : QObject(parent)
    , m_greeting(std::move(greeting))
{
    // Port 0 picks a free port; the greeting script is started for each accepted control
    // connection.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedFtpServer::onNewConnection);
}

bool ScriptedFtpServer::listenOnIPv6()
{
    // Closing and listening again picks a new port on ::1, so the port must be read after this
    // call.
    m_server.close();
    return m_server.listen(QHostAddress::LocalHostIPv6, 0);
}

void ScriptedFtpServer::on(const QByteArray &verb, const FtpScript &script)
{
    // A standing script, used for every command with that verb unless a line script or a queued
    // script takes it.
    m_scripts.insert(verb, script);
}

void ScriptedFtpServer::onNext(const QByteArray &verb, const FtpScript &script)
{
    // Queued one-shot scripts run in the order they were added, one for each matching command.
    m_nextScripts[verb].append(script);
}

void ScriptedFtpServer::onLine(const QByteArray &line, const FtpScript &script)
{
    // Matched against the whole line without its CRLF, exactly as sent and before the verb is
    // uppercased.
    m_lineScripts.insert(line, script);
}

void ScriptedFtpServer::acceptLogin()
{
    on("USER", { FtpStep::send("331 Password required.\r\n") });
    on("PASS", { FtpStep::send("230 Logged in.\r\n") });
    on("PWD", { FtpStep::send("257 \"/\" is the current directory.\r\n") });
    on("TYPE", { FtpStep::send("200 Type set.\r\n") });
    on("CWD", { FtpStep::send("250 Directory changed.\r\n") });
    on("QUIT", { FtpStep::send("221 Goodbye.\r\n") });
}

bool ScriptedFtpServer::controlConnected() const
{
    return m_control && m_control->state() == QAbstractSocket::ConnectedState;
}

void ScriptedFtpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Only one control connection is served; a new one aborts the previous one.
        if (m_control)
            m_control->abort();
        m_control = socket;
        // A partial line left by the old connection must not join the new connection's first
        // command.
        m_lineBuffer.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedFtpServer::onControlReadyRead);
        start(m_greeting);
    }
}

void ScriptedFtpServer::onControlReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // A late readyRead from a replaced control socket is ignored.
    if (socket != m_control)
        return;
    const QByteArray bytes = socket->readAll();
    m_received += bytes;
    m_lineBuffer += bytes;
    // Only complete CRLF lines are dispatched, in order; a partial line stays in the buffer until
    // the next read completes it.
    for (qsizetype end; (end = m_lineBuffer.indexOf("\r\n")) >= 0;) {
        const QByteArray line = m_lineBuffer.left(end + 2);
        m_lineBuffer.remove(0, end + 2);
        m_commands << line;
        dispatch(line);
    }
}

void ScriptedFtpServer::dispatch(const QByteArray &line)
{
    const QByteArray text = line.chopped(2);
    const qsizetype blank = text.indexOf(' ');
    // The verb is the text before the first space, uppercased, so "pasv" and "PASV" select the
    // same script.
    const QByteArray verb = (blank < 0 ? text : text.left(blank)).toUpper();
    if (verb == "EPRT") {
        // |2|::1|port| (or |1|a.b.c.d|port|): the delimiter is the first character.
        const QByteArray argument = text.mid(blank + 1);
        const QList<QByteArray> parts
            = argument.isEmpty() ? QList<QByteArray>() : argument.split(argument[0]);
        if (parts.size() == 5) {
            m_activeHost = QHostAddress(QString::fromLatin1(parts[2]));
            m_activePort = quint16(parts[3].toInt());
        }
    }
    if (verb == "PORT") {
        const QList<QByteArray> parts = text.mid(blank + 1).split(',');
        if (parts.size() == 6) {
            m_activeHost = QHostAddress(QString::fromLatin1(parts.mid(0, 4).join('.')));
            m_activePort = quint16(parts[4].toInt() * 256 + parts[5].toInt());
        }
    }
    // Order of precedence: an exact line script, then the next queued script for the verb, then
    // the standing script, then 502.
    if (m_lineScripts.contains(text)) {
        start(m_lineScripts.value(text));
        return;
    }
    if (!m_nextScripts.value(verb).isEmpty()) {
        start(m_nextScripts[verb].takeFirst());
        return;
    }
    if (m_scripts.contains(verb))
        start(m_scripts.value(verb));
    else
        start({ FtpStep::send("502 Command not implemented.\r\n") });
}

void ScriptedFtpServer::start(const FtpScript &script)
{
    // A fresh Run for each start, so one script can still be in progress while another command
    // starts its own.
    auto run = std::make_shared<Run>();
    run->script = script;
    step(run);
}

void ScriptedFtpServer::adoptData(QTcpSocket *socket)
{
    // A newer data connection replaces the previous one, which is aborted.
    if (m_data)
        m_data->abort();
    m_data = socket;
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_uploaded += socket->readAll(); });
}

void ScriptedFtpServer::step(std::shared_ptr<Run> run)
{
    // Re-enters step with the same Run after ms milliseconds; the timer is bound to this server.
    const auto later = [this, run](int ms) { QTimer::singleShot(ms, this, [this, run] { step(run); }); };
    // A waiting step polls its condition and gives up after a bound, so a test never hangs.
    const auto waitUntil = [&](bool holds) {
        if (holds) {
            run->waiting = false;
            return true;
        }
        if (!run->waiting) {
            run->waiting = true;
            run->waitDeadline = QDeadlineTimer(kStepWaitMs);
        }
        if (run->waitDeadline.hasExpired()) {
            run->waiting = false;
            return true;
        }
        later(kPollMs);
        return false;
    };

    // Steps run back to back within one call until the script ends, a Pause is reached, or a wait
    // has to poll.
    while (run->next < run->script.size()) {
        const FtpStep &current = run->script[run->next];
        switch (current.kind) {
        case FtpStep::Kind::Send:
            if (m_control) {
                m_control->write(current.bytes);
                m_control->flush();
            }
            break;
        case FtpStep::Kind::Pause:
            // The index advances before returning, so the timer resumes with the step after the
            // pause.
            ++run->next;
            later(current.ms);
            return;
        case FtpStep::Kind::Passive:
        case FtpStep::Kind::ExtendedPassive: {
            if (m_passive)
                m_passive->deleteLater();
            m_passive = new QTcpServer(this);
            // PASV listens on IPv4 loopback but advertises the step's address text as given; EPSV
            // listens on the control server's address, which is ::1 after listenOnIPv6.
            m_passive->listen(current.kind == FtpStep::Kind::Passive ? QHostAddress(QHostAddress::LocalHost)
                                                                     : m_server.serverAddress(),
                0);
            m_passivePort = m_passive->serverPort();
            connect(m_passive, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket *socket = m_passive->nextPendingConnection()) {
                    ++m_dataConnections;
                    adoptData(socket);
                }
            });
            // The 227 reply splits the port into high and low parts, so 50000 becomes 195,80; the
            // 229 reply gives the port whole.
            const QByteArray reply = current.kind == FtpStep::Kind::Passive
                ? "227 Entering Passive Mode (" + current.address.toLatin1() + ","
                    + QByteArray::number(m_passivePort / 256) + "," + QByteArray::number(m_passivePort % 256)
                    + ").\r\n"
                : "229 Entering Extended Passive Mode (|||" + QByteArray::number(m_passivePort) + "|)\r\n";
            if (m_control) {
                m_control->write(reply);
                m_control->flush();
            }
            break;
        }
        case FtpStep::Kind::ConnectActive: {
            auto *socket = new QTcpSocket(this);
            // Binds to the step's address, so the client sees the connection come from it.
            socket->bind(QHostAddress(current.address), 0);
            connect(socket, &QTcpSocket::connected, this, [this, socket] {
                ++m_dataConnections;
                adoptData(socket);
            });
            // The client refusing the connection closes it before the server does.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (!socket->property("closedByServer").toBool())
                    ++m_refusedActive;
            });
            socket->connectToHost(m_activeHost, m_activePort);
            break;
        }
        case FtpStep::Kind::AwaitData:
            // If the wait times out, the script goes on without a data connection.
            if (!waitUntil(m_data && m_data->state() == QAbstractSocket::ConnectedState))
                return;
            break;
        case FtpStep::Kind::SendData:
            if (!waitUntil(m_data && m_data->state() == QAbstractSocket::ConnectedState))
                return;
            m_data->write(current.bytes);
            m_data->flush();
            break;
        case FtpStep::Kind::CloseData:
            if (m_data) {
                m_data->setProperty("closedByServer", true);
                m_data->disconnectFromHost();
            }
            break;
        case FtpStep::Kind::ResetData:
            if (m_data) {
                // SocketFaults::delivered is polled before the reset is applied.
                if (!waitUntil(SocketFaults::delivered(m_data)))
                    return;
                if (m_data) {
                    m_data->setProperty("closedByServer", true);
                    SocketFaults::resetNow(m_data);
                }
            }
            break;
        case FtpStep::Kind::AwaitDataClosed:
            if (!waitUntil(!m_data || m_data->state() == QAbstractSocket::UnconnectedState))
                return;
            // Bytes still unread when the data connection closed are added to the upload.
            if (m_data)
                m_uploaded += m_data->readAll();
            break;
        case FtpStep::Kind::CloseControl:
            if (m_control)
                m_control->disconnectFromHost();
            break;
        }
        // Reached by every step that did not return, including waits that timed out.
        ++run->next;
    }
}
