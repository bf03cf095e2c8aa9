#pragma once

#include "CFtpConnection.h"
#include "FtpDriver.h"

#include <QObject>
#include <QPointer>

class DownloadPrompts;
class DownloadView;
class EventLog;
struct DownloadSession;

// The download window's FTP driver: one CFtpConnection per run, logged in with the
// URL's user (or anonymously), in the URL's directory, downloading the file into the
// session's TargetFile from the restart offset. Every failure asks Retry or Cancel; the
// client's dialogue goes to the event log and its progress into the session.
class FtpDownloadDriver : public QObject, public FtpDriver {
    Q_OBJECT

public:
    FtpDownloadDriver(DownloadSession &session, DownloadView &view, DownloadPrompts &prompts, EventLog &log,
                      QObject *parent = nullptr);
    ~FtpDownloadDriver() override;

    void run() override;
    void cancelTransfer() override;
    bool breakConnection() override;

    // The running transfer's connection, or null between runs.
    CFtpConnection *connection() const { return m_client; }

private:
    bool ended() const;
    bool askRetry(const QString &text, bool errorIcon);
    void onStateChanged(qint32 state);
    void onReplyMessage(const QString &message);
    void onDownloadProgress(qint64 bytes);

    DownloadSession &m_session;
    DownloadView &m_view;
    DownloadPrompts &m_prompts;
    EventLog &m_log;
    QPointer<CFtpConnection> m_client;
    bool m_cancelled = false; // the user's last answer was Cancel
};
