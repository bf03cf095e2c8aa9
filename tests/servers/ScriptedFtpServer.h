#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// One thing the scripted FTP server does in answer to a command (or as its greeting).
struct FtpStep {
    enum class Kind {
        Send, // write bytes on the control connection
        Pause, // wait ms before the next step
        Passive, // open a data listener and send the 227 reply naming it
        ExtendedPassive, // open a data listener and send the 229 reply naming its port
        ConnectActive, // connect to the address of the client's last PORT
        AwaitData, // wait until a data connection stands
        SendData, // write bytes on the data connection
        CloseData, // close the data connection
        ResetData, // end the data connection with a TCP reset, once its bytes arrived
        AwaitDataClosed, // wait until the client has closed the data connection
        CloseControl, // close the control connection
    };
    Kind kind = Kind::Send;
    QByteArray bytes;
    int ms = 0;
    QString address;

    static FtpStep send(const QByteArray &bytes) { return { Kind::Send, bytes, 0, {} }; }
    static FtpStep pause(int ms) { return { Kind::Pause, {}, ms, {} }; }
    // The 227 reply names advertisedHost ("h1,h2,h3,h4"); the listener is on 127.0.0.1.
    static FtpStep passive(const QString &advertisedHost = QStringLiteral("127,0,0,1"))
    {
        return { Kind::Passive, {}, 0, advertisedHost };
    }
    // The 229 reply of EPSV; the listener is on the server's own address.
    static FtpStep extendedPassive() { return { Kind::ExtendedPassive, {}, 0, {} }; }
    // Connects from the given local address (any 127.x.y.z works on loopback).
    static FtpStep connectActive(const QString &from = QStringLiteral("127.0.0.1"))
    {
        return { Kind::ConnectActive, {}, 0, from };
    }
    static FtpStep awaitData() { return { Kind::AwaitData, {}, 0, {} }; }
    static FtpStep sendData(const QByteArray &bytes) { return { Kind::SendData, bytes, 0, {} }; }
    static FtpStep closeData() { return { Kind::CloseData, {}, 0, {} }; }
    // A reset (RST) instead of closeData's clean close. It waits (bounded) until the
    // client has every byte sent on the data connection, as a reset drops what is queued.
    static FtpStep resetData() { return { Kind::ResetData, {}, 0, {} }; }
    static FtpStep awaitDataClosed() { return { Kind::AwaitDataClosed, {}, 0, {} }; }
    static FtpStep closeControl() { return { Kind::CloseControl, {}, 0, {} }; }
};
using FtpScript = QList<FtpStep>;
// A transfer that stalls is a script that stops after its data, without closeData and
// without a final reply, e.g. {send("150 ..."), sendData(prefix)}: both connections stay
// open and silent until the client gives up.

// An FTP server on loopback, on the test's own thread, whose every answer the test
// states. It records the exact bytes of each command line the client sent, answers each
// command with the script set for its verb, and can open data connections both ways.
// Scripts run as soon as their command arrives, so an ABOR is answered while a RETR's
// script still runs. A verb without a script gets "502 Command not implemented.".
class ScriptedFtpServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedFtpServer(
        FtpScript greeting = { FtpStep::send("220 Scripted server ready.\r\n") }, QObject *parent = nullptr);
    // Listens on the IPv6 loopback (::1) instead, for the whole life of the server.
    // False when this host has none.
    bool listenOnIPv6();

    // What the server does when a client connects.
    void setGreeting(const FtpScript &greeting) { m_greeting = greeting; }
    // The script for every command with this verb (upper case, as "RETR").
    void on(const QByteArray &verb, const FtpScript &script);
    // A script for the next command with this verb only; queued ones come first.
    void onNext(const QByteArray &verb, const FtpScript &script);
    // The script for a command line exactly as given (without CR LF); it comes before the
    // scripts for its verb.
    void onLine(const QByteArray &line, const FtpScript &script);
    // USER 331, PASS 230, PWD 257 "/", TYPE 200, CWD 250, QUIT 221.
    void acceptLogin();

    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    // Each command line as its bytes arrived, CR LF included.
    const QList<QByteArray> &commands() const { return m_commands; }
    // Every byte received on the control connection.
    const QByteArray &received() const { return m_received; }
    // Every byte received on data connections.
    const QByteArray &uploaded() const { return m_uploaded; }
    // Data connections that stood (accepted passive ones and active ones the client took).
    int dataConnections() const { return m_dataConnections; }
    // Active connections the client closed before the server did: refused ones, and
    // the end of an upload.
    int refusedActiveConnections() const { return m_refusedActive; }
    // The port the last passive listener used.
    quint16 passivePort() const { return m_passivePort; }
    bool controlConnected() const;

private:
    struct Run;
    void onNewConnection();
    void onControlReadyRead();
    void dispatch(const QByteArray &line);
    void start(const FtpScript &script);
    void step(std::shared_ptr<Run> run);
    void adoptData(QTcpSocket *socket);

    QTcpServer m_server;
    FtpScript m_greeting;
    QMap<QByteArray, FtpScript> m_scripts;
    QMap<QByteArray, QList<FtpScript>> m_nextScripts;
    QMap<QByteArray, FtpScript> m_lineScripts;
    QPointer<QTcpSocket> m_control;
    QByteArray m_lineBuffer;
    QList<QByteArray> m_commands;
    QByteArray m_received;

    QPointer<QTcpServer> m_passive;
    quint16 m_passivePort = 0;
    QPointer<QTcpSocket> m_data;
    QHostAddress m_activeHost;
    quint16 m_activePort = 0;
    QByteArray m_uploaded;
    int m_dataConnections = 0;
    int m_refusedActive = 0;
};
