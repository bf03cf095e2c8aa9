#include "FtpDownloadDriver.h"

#include "CFtpConnection.h"
#include "DownloadPrompts.h"
#include "DownloadSession.h"
#include "DownloadView.h"
#include "EventLog.h"
#include "FtpError.h"
#include "FtpSettings.h"
#include "FtpUrl.h"
#include "Settings.h"

#include "net/SocketControl.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

const QString kCompleted = QStringLiteral("Download Completed");

} // namespace

FtpDownloadDriver::FtpDownloadDriver(DownloadSession &session, DownloadView &view, DownloadPrompts &prompts,
                                     EventLog &log, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_view(view)
    , m_prompts(prompts)
    , m_log(log)
{
}

FtpDownloadDriver::~FtpDownloadDriver()
{
    if (m_client)
        m_client->BreakeConnection();
}

bool FtpDownloadDriver::ended() const
{
    return m_cancelled || m_session.FtpCompleted || m_session.Paused;
}

bool FtpDownloadDriver::askRetry(const QString &text, bool errorIcon)
{
    const bool retry = m_prompts.askRetryCancel(text, settings::kApplicationTitle,
                                                errorIcon ? DownloadPrompts::Icon::Error : DownloadPrompts::Icon::None);
    m_cancelled = !retry;
    return retry;
}

void FtpDownloadDriver::run()
{
    // A run already stands below this call (a resume clicked inside a pause's wait): its
    // connection must not be replaced under it.
    if (m_client)
        return;
    m_cancelled = false;

    const FtpUrl url = FtpUrl::split(m_session.DownloadURL);
    if (!url.valid) {
        m_prompts.showMessage(url.error, settings::kApplicationTitle, DownloadPrompts::Icon::Error);
        return;
    }

    auto owned = std::make_unique<CFtpConnection>();
    CFtpConnection &client = *owned;
    m_client = owned.get();
    connect(&client, &CFtpConnection::StateChanged, this, &FtpDownloadDriver::onStateChanged);
    connect(&client, &CFtpConnection::ReplyMessage, this, &FtpDownloadDriver::onReplyMessage);
    connect(&client, &CFtpConnection::DownloadProgress, this, &FtpDownloadDriver::onDownloadProgress);
    connect(&client, &CFtpConnection::TotalSizeFound, this, [this](qint64 size) { m_session.TotalSize = size; });

    qint64 restartOffset = 0;
    if (QFileInfo::exists(m_session.TargetFile)) {
        if (m_session.ResumeMode)
            restartOffset = QFileInfo(m_session.TargetFile).size();
        else
            QFile::remove(m_session.TargetFile);
    }
    const qint16 timeout = settings::readInt16(settings::kFtpTimeout, QStringLiteral("30"));
    client.setTimeout(timeout == 0 ? 30 : timeout);
    client.setPassiveMode(settings::readIsNonZero(settings::kFtpPasv, QStringLiteral("1")));
    client.setUserName(url.hasUser ? url.user : QStringLiteral("anonymous"));
    client.setPassword(url.hasUser ? url.password : ftpsettings::urlAnonymousPassword());

    // An error the client raises ends the step it came from like any failure of it.
    const auto attempt = [&](auto step, QString *failure) {
        try {
            return step();
        } catch (const FtpError &error) {
            *failure = error.description();
        } catch (const platform::net::SocketError &error) {
            *failure = error.description();
        }
        return false;
    };

    QString failure;
    while (!ended()) {
        if (attempt([&] { return client.Connect(url.host, url.port); }, &failure))
            break;
        askRetry(QStringLiteral("Error occured while conencting to server: \r\n") + url.host, true);
    }
    while (!ended()) {
        if (attempt([&] { return client.SetCurrentDirectory(url.directory); }, &failure)) {
            m_session.StartTime = sessionClock();
            m_session.FtpCompleted = false;
            break;
        }
        askRetry(QStringLiteral("Error occured while changing server directory to: \r\n") + url.directory, true);
    }
    while (!ended()) {
        failure.clear();
        if (attempt([&] { return client.DownloadFile(url.fileName, m_session.TargetFile, 1, restartOffset); },
                    &failure)) {
            m_session.FtpCompleted = true;
        } else if (failure.isEmpty() && client.GetLastServerResponse().left(3) == QLatin1String("504")) {
            m_prompts.showMessage(QStringLiteral("Server did not accept resuming."),
                                  QStringLiteral("No Resuming Support"), DownloadPrompts::Icon::Error);
            QFile::remove(m_session.TargetFile);
            restartOffset = 0;
        } else if (!m_session.Paused) {
            // A refused argument sent nothing, so the server's last words would mislead.
            const QString reason = !failure.isEmpty() ? failure
                : client.FtpGetLastError() == ftperror::InvalidArgument ? client.GetFtpErrorDescription()
                                                                        : client.GetLastServerResponse();
            askRetry(QStringLiteral("Server returned the following error:\r\n") + reason + QStringLiteral("\r\n"),
                     false);
        }
    }

    if (m_session.FtpCompleted) {
        m_view.showStatusLabel(kCompleted);
        m_view.setStatusBarText(kCompleted);
    }
    // No QUIT: the connection is dropped. The client goes once the events that may still
    // name it have been handled.
    m_client = nullptr;
    client.disconnect(this);
    client.BreakeConnection();
    owned.release()->deleteLater();
}

void FtpDownloadDriver::cancelTransfer()
{
    if (!m_client)
        return;
    try {
        m_client->CancelTransfer();
    } catch (const FtpError &) {
        // A pause never fails: the driver ends its run on Paused whatever ABOR did.
    } catch (const platform::net::SocketError &) {
    }
}

bool FtpDownloadDriver::breakConnection()
{
    if (!m_client)
        return false;
    m_client->BreakeConnection();
    return true;
}

void FtpDownloadDriver::onStateChanged(qint32 state)
{
    const QString name = CFtpConnection::stateName(state);
    if (name.isEmpty())
        return;
    m_log.addText(name + QStringLiteral("\r\n"));
    if (state == CFtpConnection::FTP_TRANSFER_COMLETED && !m_session.Paused)
        m_session.FtpCompleted = true;
}

void FtpDownloadDriver::onReplyMessage(const QString &message)
{
    m_log.addText(message);
}

void FtpDownloadDriver::onDownloadProgress(qint64 bytes)
{
    m_session.BytesReceived = bytes;
    const double seconds = sessionClock() - m_session.StartTime;
    // Before any time has passed there is no rate to tell.
    if (seconds <= 0)
        return;
    const double rate = double(m_session.ResumeMode ? bytes - m_session.ResumeOffset : bytes) / seconds;
    m_session.TransferSpeed = std::round(std::floor(rate) / 1000.0 * 100.0) / 100.0;
}
