#pragma once

#include "AutoResume.h"
#include "CookiesFile.h"
#include "DownloadSession.h"
#include "HttpTransport.h"
#include "LoginStore.h"
#include "Pieces.h"
#include "ProxyChoice.h"
#include "TransferOutcome.h"
#include "file/TargetFile.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DownloadPrompts;
class EventLog;
class SettingsStore;

// One download, without any window: the session's address into its target file, held
// open and locked from the start to the end (pauses and the waits of automatic resume
// included), through the transport its address needs, resumed by itself after an end a new
// connection may cure, and ended once through one place. Front ends show it and drive it;
// the questions it must ask itself go to the prompts it is given.
class Download : public QObject {
    Q_OBJECT

public:
    Download(
        DownloadPrompts &prompts, EventLog &log, const SettingsStore &settings, QObject *parent = nullptr);
    ~Download() override;

    // Without one, ftp:// addresses are refused with a message. Its connections fetch a
    // file in pieces as HTTP's do.
    void setFtpTransport(std::unique_ptr<PieceTransport> transport);

    DownloadSession &session() { return m_session; }
    const DownloadSession &session() const { return m_session; }
    // The address, the way there and the target as set, with the plan and the version of
    // the last attempt.
    const DownloadRequest &request() const { return m_request; }
    // The automatic resume after a dropped connection (tests shorten its seconds).
    AutoResume &autoResume() { return m_autoResume; }
    HttpTransport &httpTransport() { return m_http; }

    // The address to fetch, and the way there the settings give it: directly, through the
    // HTTP proxy, or through its tunnel.
    void setAddress(const DownloadUrl &url);
    // The user's own request fields for every address set after this, and the cookies
    // file whose cookies for each address go with them.
    void setOwnFields(QList<RequestField> fields, std::shared_ptr<const CookiesFile> cookies = {});
    // The proxy for every address set after this, in place of the settings' (vorna-get's
    // --proxy, --noproxy); none goes back to the settings.
    void setProxy(std::optional<ProxyChoice> proxy);
    // Where the settings' proxy password comes from (the secret store); without it the
    // settings' proxy has none.
    void setProxyPassword(std::function<QString()> password) { m_proxyPassword = std::move(password); }
    // The web server's login for every address set after this (empty for none).
    void setLogin(const Login &login) { m_login = login; }
    // Where remembered logins are kept; without one a server's or proxy's question for a
    // login goes to the prompts alone.
    void setLoginStore(LoginStore *store) { m_loginStore = store; }
    // What the event log shows above each answer: the redirections that led to the address.
    void setRedirectChain(const QString &text) { m_request.RedirectChain = text; }
    void setTargetFile(const QString &path) { m_request.TargetFile = path; }
    // Another target for the held file while nothing of it is on disk (a name the server
    // gave, say); false, with the target as it was, once the file is on disk.
    bool moveTargetBeforeWriting(const QString &path);
    // The sum the finished file must have; none to check only what the server states.
    // Applies from the next attempt on.
    void setExpectedChecksum(const std::optional<Checksum> &sum) { m_request.ExpectedChecksum = sum; }
    // This download's own speed limit in bytes a second, 0 for none; the program's "Speed
    // Limit" applies besides. A running transfer follows a change within a fortieth of a second.
    void setRateLimit(qint64 bytesPerSecond) { m_limit->setRate(bytesPerSecond); }
    qint64 rateLimit() const { return m_limit->rate(); }
    // The connections this download may use, in place of the settings' "Connections"
    // (vorna-get's --connections); none goes back to the settings. From the next hold on.
    void setConnections(std::optional<int> count) { m_connections = count; }
    // The pieces of a file fetched over several connections, with what each has on disk,
    // as text to keep with the download's state; empty while it is one stream (or done).
    QString pieceState() const;
    // The pieces the next resume continues, as pieceState() gave them, where the file keeps
    // none of its own; empty text for none. False, with nothing changed, for a text that
    // describes no pieces of a file.
    bool setPieceState(const QString &text);
    // Takes the target file for a transfer of the address: emptied once
    // the server has answered, or continued from its length (less the rollback) when
    // resume holds. False when the file cannot be held; finished() has told why then.
    bool hold(bool resume);
    // Starts the transfer into the file that hold() took.
    void begin();
    // A pause keeps the file held; resume continues it from its length, checked as every
    // resume is.
    void pause();
    void resume();
    // Ends the transfer as the user's stop: the part on disk stays; finished() tells.
    void stop();
    // The program is ending: whatever runs ends at once, without a word.
    void shutdown();

    bool isHeld() const { return m_held; }
    bool isPaused() const { return m_session.Paused; }
    // The length of the held file, which may be ahead of the session's count; -1 when none
    // is held or a transfer may still be writing to it.
    qint64 sizeOnDisk();

signals:
    // A new connection continues the file after a pause or a wait.
    void reconnecting();
    // The transfer ended for a cause a new connection may cure; the next attempt follows
    // after the wait the announcement names.
    void waitingToResume(const QString &announcement);
    // The server's file changed and the user chose to download it again from the start.
    void restarting();
    // The transfer has ended and the file is still held: the last figures can be read.
    void settling(const TransferEnd &end);
    // The transfer has ended and the file is released.
    void finished(const TransferEnd &end);
    // The server's answer named the file (Content-Disposition), fit for a local folder: a
    // list shows it, and may propose it for a download not yet saved.
    void serverNamedFile(const QString &name);

private:
    void planResume(qint64 rollbackAmount);
    // The pieces a resume of the held file continues: those the file keeps for this address,
    // else those given. False when the file's are unreadable; finished() has told why then.
    bool takePieces();
    // A direct ftp:// address: FTP's connections fetch it (none without an FTP transport),
    // else HTTP's.
    bool overFtp() const;
    void planFresh();
    void startTransport();
    void onEnded(const TransferEnd &reported);
    bool waitToResume(const TransferEnd &end);
    // A server (401) or proxy (407) that asked for a login gets a remembered one not yet
    // tried, else the user's answer; the same request goes again with it. False when
    // there is none to give.
    bool answerLoginQuestion(const TransferEnd &end);
    void resumeAutomatically();
    void continueFromFile();
    void complete();
    void restartFromScratch();
    void halt();
    // Closes the file and puts the session back to idle.
    void release();

    DownloadPrompts &m_prompts;
    EventLog &m_log;
    const SettingsStore &m_settings;
    DownloadRequest m_request; // changed between attempts only
    const std::shared_ptr<RateLimit> m_limit = std::make_shared<RateLimit>();
    QList<RequestField> m_ownFields;
    Login m_login;
    std::optional<ProxyChoice> m_proxy;
    std::function<QString()> m_proxyPassword;
    Login m_proxyLoginAnswer; // the proxy's login as the user gave it in this run
    LoginStore *m_loginStore = nullptr;
    QStringList m_storedLoginsTried; // the places whose remembered login this start tried
    std::shared_ptr<const CookiesFile> m_cookies;
    DownloadSession m_session;
    platform::file::TargetFile m_target;
    // Read here, never from the file, while a transport on another thread may write to it.
    bool m_held = false;
    bool m_createdTarget = false; // the target did not exist before this transfer
    AutoResume m_autoResume;
    HttpTransport m_http; // the first connection of m_pieces
    Pieces m_pieces; // one or several connections for one file
    std::optional<int> m_connections;
    std::optional<PiecePlan> m_givenPieces; // for the next hold
    // Declared after the session and the target it uses, so it is destroyed before them.
    std::unique_ptr<PieceTransport> m_ftp;
    std::unique_ptr<Pieces> m_ftpPieces; // over m_ftp, and gone before it
    Transport *m_transport = nullptr; // the running transfer's
};
