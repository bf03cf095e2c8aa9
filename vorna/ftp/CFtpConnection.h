#pragma once

#include "CFTPFiles.h"
#include "CTimeout.h"
#include "FtpError.h"
#include "FtpListing.h"
#include "FtpReply.h"
#include "FtpSettings.h"
#include "FtpSocketContainer.h"
#include "file/ByteSink.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The program's own FTP client. Every command is sent on the control connection and the
// calling method then waits for the reply in a loop that keeps dispatching events, so the
// rest of the program, including the user's Pause and Stop, runs while a method waits and
// may call into the client again.
//
// Failures: a method returns its failure result with the error code and description set
// (FtpGetLastError, GetFtpErrorDescription). An error that is not one of the socket
// control's reaches the caller as an FtpError whose number carries the re-raise offset and
// whose source names the procedure.
class CFtpConnection : public QObject {
    Q_OBJECT

public:
    // StateChanged codes.
    enum State : qint32 {
        FTP_CONNECTION_RESOLVING_HOST = 0,
        FTP_CONNECTION_HOST_RESOLVED = 1,
        FTP_CONNECTION_CONNECTED = 2,
        FTP_CONNECTION_AUTHENTICATION = 3,
        FTP_USER_LOGGED = 4,
        FTP_ESTABLISHING_DATA_CONNECTION = 5,
        FTP_DATA_CONNECTION_ESTABLISHED = 6,
        FTP_RETRIEVING_DIRECTORY_INFO = 7,
        FTP_DIRECTORY_INFO_COMPLETED = 8,
        FTP_TRANSFER_STARTING = 9,
        FTP_TRANSFER_COMLETED = 10,
    };

    explicit CFtpConnection(QObject *parent = nullptr);
    ~CFtpConnection() override;

    void DoEvents2();
    qint32 FtpGetLastError() const { return m_errorCode; }
    QString CurrentDirectory() const { return m_currentDirectory; }
    QString GetLastServerResponse() const;
    // The code of the server's last reply; 0 before the first one or when it had none.
    int LastReplyCode() const;
    qint32 TransferMode() const { return m_transferMode; }
    void setTransferMode(qint32 NewValue);
    // Both connections through a proxy (SOCKS5): the data connection then goes out in
    // passive mode, as no proxy here listens for the server on the client's behalf.
    void setTunnelProxy(const platform::net::TunnelProxy &proxy)
    {
        control().setTunnelProxy(proxy);
        data().setTunnelProxy(proxy);
        m_passiveMode = true;
    }
    bool PassiveMode() const { return m_passiveMode; }
    void setPassiveMode(bool NewValue) { m_passiveMode = NewValue; }
    bool EnumFiles(CFTPFiles &oFiles);
    bool SetCurrentDirectory(const QString &sNewDirectory);
    QString FtpServer() const { return m_ftpServer; }
    void setFtpServer(const QString &NewValue) { m_ftpServer = NewValue; }
    QString FtpServerPort() const { return m_ftpServerPort; }
    void setFtpServerPort(const QString &NewValue) { m_ftpServerPort = NewValue; }
    void setFtpServerPort(quint16 NewValue) { m_ftpServerPort = QString::number(NewValue); }
    QString Password() const { return m_password; }
    void setPassword(const QString &NewValue) { m_password = NewValue; }
    // Sent by USER/PASS for the user "anonymous" when no password is set ("FTP Anonymous
    // Password", which the caller reads).
    void setAnonymousPassword(const QString &password) { m_anonymousPassword = password; }
    QString UserName() const { return m_userName; }
    void setUserName(const QString &NewValue) { m_userName = NewValue; }
    bool Connect(const QString &sFTPServer = {}, const QString &sFTPServerPort = {});
    bool RenameFile(const QString &sOldFileName, const QString &sNewFileName);
    bool DeleteFile(const QString &sFileName);
    bool RemoveDirectory(const QString &sDirName);
    bool CreateDirectory(const QString &sDirName);
    // Downloads sFileName of the current remote directory: REST lStartPoint when it is
    // greater than 0, then RETR, and every byte of the data connection goes to
    // sink.take() in the order it came. True only when the server's final reply confirmed
    // the transfer (226 or 250) and the data connection ended cleanly. When the sink
    // refuses bytes the transfer ends at once (data connection closed, ABOR sent) with
    // error LocalWriteFailed and the sink's errorString() as the description.
    // DownloadProgress reports lStartPoint plus the bytes taken so far.
    bool DownloadFile(
        const QString &sFileName, platform::file::ByteSink &sink, qint32 vTransferMode, qint64 lStartPoint);
    // The same into the local file sLocalFileName, held open from the first byte to the
    // end: written from lStartPoint on without shortening it, or started over when
    // lStartPoint is 0; every write is checked.
    bool DownloadFile(
        const QString &sFileName, const QString &sLocalFileName, qint32 vTransferMode, qint64 lStartPoint);
    void BreakeConnection();
    // A speed limit on downloads: after each piece of a download is taken, pacing gets its
    // size on this client's thread and may wait there for the limit; it returns how many
    // bytes the data connection may hold unread from then on (TCP holds the server back
    // past that), so each read stays about as large as the limit lets pass at once.
    using DataPacing = std::function<qint64(qint64 bytesTaken)>;
    void setDataPacing(DataPacing pacing) { m_pacing = std::move(pacing); }
    // The modification time MDTM gives for sFileName (RFC 3659: "YYYYMMDDHHMMSS[.sss]"), or
    // empty when the server does not tell it: the command is optional, so a refusal is no
    // error.
    QByteArray ModificationTime(const QString &sFileName);
    // The server lists "REST STREAM" among its features (FEAT, RFC 3659): a transfer may
    // start at any offset. False when it does not tell, FEAT included.
    bool RestartsStreams();
    bool UploadFile(const QString &sLocalFileName, const QString &sRemoteFileName, qint32 vTransferMode,
        qint64 lStartPoint = 0);
    qint16 Timeout() const { return m_timeoutValue; }
    void setTimeout(qint16 NewValue);
    bool Busy() const { return m_busy; }
    QString GetCurrentDirectory();
    bool CancelTransfer();
    bool SetParentAsCurrentDirectory();
    QString GetFtpErrorDescription() const { return m_errorDescription; }
    bool CloseConnection();

    // The name a log shows for a StateChanged code; empty for any other code.
    static QString stateName(qint32 state);
    // The program-wide PORT listening port counter: 1100 first, then one more each time,
    // back to 1100 after 32767.
    static qint32 NextDataPort();

signals:
    void StateChanged(qint32 State);
    void DownloadProgress(qint64 lBytes);
    void UploadProgress(qint64 lBytes);
    void ReplyMessage(const QString &sMessage);
    // DownloadFile's listing found the file: its size, for the session's TotalSize.
    void TotalSizeFound(qint64 size);

private:
    enum class Watch { None, Control, Data };
    // Failed: the wait ended without its condition, with the error code set (58 on a
    // time-out, 60 for a reply that grew too long).
    enum class WaitResult { Ready, Failed };
    struct Exchange {
        bool answered = false; // false: refused before sending, or timed out
        QByteArray reply;
    };
    class BusyScope;

    platform::net::SocketControl &control() { return m_sockets.sckControl(); }
    platform::net::SocketControl &data() { return m_sockets.sckData(); }
    // The data socket may be closed from a handler nested inside one of its own events;
    // its close then waits until that event has been handled, and the socket reads as
    // closed meanwhile.
    void closeData();
    short dataState();
    bool dataEnded();
    // Closes the data socket at once, before a new data connection.
    void resetData();
    class DataHandlerScope;

    // Waits, dispatching events, until ready() holds or the time-out passes (error 58).
    // Errors of the watched socket, and a control connection that closed while its reply
    // is awaited, end the wait as socket errors.
    WaitResult waitFor(const std::function<bool()> &ready, Watch watch);
    bool hasCompleteReply() const;
    static QString replyTooLongText();
    // Sends one command line and echoes it (echo replaces the logged line when given).
    // False, with error 61, when the argument holds CR or LF: nothing is sent then.
    bool sendCommand(const QByteArray &verb, const QString &argument, const QByteArray &echo = {});
    // sendCommand, then waits for one complete reply and takes it from the reply buffer.
    Exchange exchange(const QByteArray &verb, const QString &argument = {}, const QByteArray &echo = {});
    // Records a negative reply's error: MapReplyCode, or error 60 for a reply without a code.
    void mapFailure(const QByteArray &reply);
    // Runs a procedure under the common error handling (settleError); a quiet end returns
    // failed.
    template <typename Result, typename Body> Result guarded(const char *procedure, Result failed, Body body);
    // The common handling of an error caught in a procedure: a socket error of the table is
    // recorded (MapSocketError) and ends the procedure quietly; any other is raised again
    // with the re-raise offset and the procedure as its source.
    void settleError(const char *procedure, const platform::net::NumberedError &error);

    int GetReplyCode(const QByteArray &text) const;
    bool MapSocketError(qint32 number, const QString &description);
    void MapReplyCode(int code);
    void setError(qint32 code, const QString &description);

    // A command that succeeds on one reply code; any other reply is mapped as a failure.
    bool simpleCommand(
        const char *procedure, const QByteArray &verb, const QString &argument, int successCode);

    int ProcessUSERCommand();
    int ProcessPASSCommand();
    bool ProcessPWDCommand();
    bool ProcessCWDCommand(const QString &sNewDirectory);
    bool ProcessCDUPCommand();
    bool ProcessTYPECommand(qint32 mode);
    bool ProcessMKDCommand(const QString &sDirName);
    bool ProcessRMDCommand(const QString &sDirName);
    bool ProcessDELECommand(const QString &sFileName);
    bool ProcessRNFRCommand(const QString &sOldFileName);
    bool ProcessRNTOCommand(const QString &sNewFileName);
    bool ProcessQUITCommand();
    bool ProcessABORCommand();
    // PASV over IPv4; EPSV where the control connection is IPv6 or the server refuses PASV.
    bool ProcessPASVCommand();
    bool ProcessEPSVCommand();
    bool MakePassiveDataConnection(const QByteArray &reply);
    // Connects the data socket to the control connection's peer at that port.
    bool connectPassive(int port);
    bool controlIsIPv6();
    // PORT over IPv4, EPRT over IPv6.
    bool ProcessPORTCommand();
    bool ProcessRESTCommand(qint64 lStartPoint);
    bool ProcessRETRCommand(const QString &sFileName, qint64 lStartPoint);
    bool ProcessSTORCommand(
        const QString &sLocalFileName, const QString &sRemoteFileName, qint64 lStartPoint);
    void UploadData(qint64 lStartPoint);
    void finishUpload();
    bool ProcessLISTCommand(const QString &argument);
    // LIST with the argument (none: the current folder); each entry goes to keep as it is
    // read. True when the listing ended as the server confirmed.
    bool runListing(const QString &argument, std::function<void(CFTPFile &&)> keep);
    // The size of a file of the current folder: SIZE in binary type, else the file's own
    // listing. None when neither tells it.
    std::optional<qint64> remoteSize(const QString &sFileName);
    bool openDataConnection();
    // Sends a command that runs a data transfer and waits for its final reply; each
    // preliminary 150/125 reply is taken off and reported to onPreliminary. The wait also
    // ends when the transfer is abandoned. True on 226 or 250.
    bool runTransferCommand(
        const QByteArray &verb, const QString &argument, const std::function<void()> &onPreliminary);
    bool sendUploadPiece(const QByteArray &piece);
    // The 150 reply of RETR: from now on the sink takes the bytes, first those that the
    // data connection delivered before.
    void startDownload();
    // Tells the pacing what was taken and bounds the data connection's unread bytes as it says.
    void pace(qint64 bytesTaken);
    // Hands one piece to the sink; false when the sink refused it and the transfer ended.
    bool deliver(QByteArrayView piece);

    // Event handlers.
    void onControlDataArrival();
    void onControlError(int number, const QString &description);
    void onDataConnectionRequest(int requestID);
    void onDataArrival(qint64 bytesTotal);
    void onDataSendComplete();
    void onDataSendProgress(qint64 bytesSent);
    void onDataError(int number, const QString &description);
    // An error inside an event handler cannot travel through the event loop: it is kept
    // and raised by the wait that runs below the handler.
    void keepHandlerError(const FtpError &error);
    void throwKeptError();
    // Why a transfer was ended from outside its own wait: a cancel, a break, a 426 reply,
    // the sink refusing bytes, an answer too long. The transfer's wait ends with this error.
    struct Abandonment {
        qint32 code;
        QString description;
    };
    static Abandonment transferAborted();
    // Ends the running transfer at once and marks it abandoned for the wait below; the
    // first reason given stays.
    void abortTransfer(const Abandonment &reason);
    // The end of every transfer, however it ends: data connection closed, local file
    // closed, sink released, flags and counts cleared.
    void endTransfer();
    // Records the reason of an abandoned transfer as the error; returns false.
    bool failAbandoned();
    // ABOR after the transfer has been ended here; its result.
    bool cancelTransfer(const Abandonment &reason);
    void closeLocalFile();

    int m_dataHandlerDepth = 0;
    bool m_dataClosePending = false;

    FtpSocketContainer m_sockets;
    CTimeout m_timeout;

    QString m_ftpServer;
    QString m_ftpServerPort = QStringLiteral("21");
    QString m_userName;
    QString m_password;
    QString m_anonymousPassword = ftpsettings::kAnonymousPasswordDefault;
    bool m_passiveMode = false;
    qint32 m_transferMode = 0;
    qint16 m_timeoutValue = 0;
    bool m_busy = false;
    QString m_currentDirectory;
    QString m_controlPeer; // the control connection's peer, the only host data may come from

    ftpreply::ReplyBuffer m_replyBuffer;
    // A reply grew past its bound: the control connection was closed and every wait fails
    // with InvalidReply until the next Connect.
    bool m_replyTooLong = false;
    std::optional<Abandonment> m_abandoned;
    platform::file::ByteSink *m_sink = nullptr;
    QByteArray m_lastServerResponse;
    qint32 m_errorCode = 0;
    QString m_errorDescription;
    std::optional<std::pair<int, QString>> m_controlError;
    std::optional<std::pair<int, QString>> m_dataError;
    std::optional<FtpError> m_keptError;

    // A folder with more entries than this is not listed whole: the listing is refused.
    static constexpr qint32 kMaxListingEntries = 1'000'000;
    // Reads what the data connection brings while no transfer runs: the running listing.
    ftplisting::ListingReader m_listing;
    // Bytes of a download that a data connection closed before the 150 reply left behind.
    // While the connection stands they stay in the socket (whose buffer is bounded), so
    // TCP holds the server back until the transfer is set up.
    QByteArray m_preBuffer;
    QByteArray m_dataRead; // the data connection's reads, in storage kept between them
    DataPacing m_pacing;
    QString m_localFile;
    QFile m_file; // the file an upload reads
    // Ends a transfer on every way out of its public method, errors included.
    struct TransferScope {
        CFtpConnection &client;
        ~TransferScope() { client.endTransfer(); }
    };
    // Upload: the local file is open. Download: the 150 reply has come and the sink takes
    // the bytes.
    bool m_fileOpen = false;
    bool m_downloading = false;
    bool m_uploading = false;
    qint64 m_downloadBytes = 0;
    qint64 m_uploadBytes = 0;
    qint16 m_blockSize = 4096;
    qint64 m_blockCount = 0;
    qint64 m_nextBlock = 0;
    qint16 m_lastBlockSize = 0;
};
