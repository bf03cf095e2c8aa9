// GetURL and what goes with it: the fetch it shares with SaveURLAs, the header cache,
// TrackRedirect, GetFileInfo and the resets.
#include "ctlLumbro.h"

#include "HLinks.h"
#include "LumbroErrors.h"
#include "TraggetTypeLibrary.h"
#include "URLImages.h"
#include "html/AddressRules.h"

#include <automation/Variant.h>
#include <inet/InternetSession.h>
#include <inet/LastError.h>
#include <inet/UrlRequest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QUrl>

#include <sys/mman.h>

#include <utility>

namespace tragget {

using platform::automation::AutomationError;
using platform::automation::Variant;
using platform::inet::InternetSession;
using platform::inet::UrlRequest;
namespace query = platform::inet::query;
namespace dispid = typelib::dispid;

namespace {

struct HeaderQuery {
    quint32 level;
    int member;
};

// In the order the fetch asks for them; the user agent goes into the property itself.
constexpr HeaderQuery kHeaderQueries[] = {
    { query::ContentType, lbrContentType },
    { query::ContentLength, lbrContentLength },
    { query::LastModified, lbrLastModified },
    { query::Version, lbrHtmlVersion },
    { query::StatusCode, lbrStatusCode },
    { query::StatusText, lbrStatusText },
    { query::RawHeaders, lbrRawHeaders },
    { query::RawHeadersCrLf, lbrResponseHeaders },
    { query::Forwarded, lbrForwarded },
    { query::Server, lbrServerInfo },
    { query::RequestMethod, lbrRequestMethod },
    { query::FlagRequestHeaders | query::Pragma, lbrPragmaHeaders },
    { query::FlagRequestHeaders | query::RawHeadersCrLf, lbrRequestHeaders },
    { query::FlagRequestHeaders | query::UserAgent, lbrUserAgent },
    { query::FlagRequestHeaders | query::RequestMethod, lbrRequestMethod2 },
};

// The header's text with every zero byte removed; empty when it cannot be read (missing,
// or longer than the 1024-byte buffer).
QString QueryHeader(const UrlRequest &request, quint32 level)
{
    const std::optional<QByteArray> value = request.queryInfo(level, 1024);
    if (!value)
        return {};
    QByteArray bytes = *value;
    bytes.replace('\0', QByteArray());
    return QString::fromLatin1(bytes);
}

// The request line of the last request as sent, read whole whatever its length.
std::optional<QByteArray> firstRequestLine(const UrlRequest &request)
{
    const quint32 level = query::FlagRequestHeaders | query::RawHeadersCrLf;
    quint32 length = 0;
    request.queryInfo(level, nullptr, &length);
    const std::optional<QByteArray> headers = request.queryInfo(level, length + 1);
    if (!headers)
        return std::nullopt;
    return headers->left(headers->indexOf("\r\n"));
}

// The reserved room of a large body is touched page by page as the body arrives; in large
// pages that costs a fault per 2 MiB instead of one per 4 KiB. Only advice: the system
// may ignore it.
void adviseLargePages(QByteArray &bytes)
{
    constexpr quintptr kPage = 4096;
    const quintptr begin = (quintptr(bytes.data() + bytes.size()) + kPage - 1) & ~(kPage - 1);
    const quintptr end = quintptr(bytes.data() + bytes.capacity()) & ~(kPage - 1);
    if (end > begin + (quintptr(2) << 20))
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

void processPendingEvents()
{
    QCoreApplication::processEvents();
}

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
}

// A final answer that describes a file: a 2xx status. Anything else to HEAD (405, 501,
// 403 from an address signed for GET, a page) may still be a file to GET.
bool isFileAnswer(const UrlRequest &request)
{
    const std::optional<QByteArray> status = request.queryInfo(query::StatusCode);
    return status && status->startsWith('2') && status->size() == 3;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a.scheme().toLower())) == b.port(defaultPort(b.scheme().toLower()));
}

} // namespace

qint32 ctlLumbro::chunkBytes() const
{
    switch (m_props.chunkSize) {
    case lbr1024Bytes:
        return 1024;
    case lbr2048Bytes:
        return 2048;
    default:
        return 32767;
    }
}

std::unique_ptr<InternetSession> ctlLumbro::openSession()
{
    std::unique_ptr<InternetSession> session = InternetSession::open(m_props.userAgent);
    if (!session)
        return nullptr;
    // In this order; a value the client refuses is simply not applied.
    session->setOption(platform::inet::option::ConnectTimeout, quint32(m_props.connectionTimeout));
    session->setOption(platform::inet::option::ReceiveTimeout, quint32(m_props.receiveTimeout));
    session->setOption(platform::inet::option::SendTimeout, quint32(m_props.sendTimeout));
    session->setOption(platform::inet::option::ConnectRetries, quint32(m_props.retryCountToConnect));
    session->setOption(platform::inet::option::DataSendTimeout, quint32(m_props.dataSendTimeout));
    session->setOption(platform::inet::option::DataReceiveTimeout, quint32(m_props.dataReceiveTimeout));
    if (m_proxy)
        session->setTextOption(platform::inet::option::Proxy, *m_proxy);
    if (!m_caFile.isEmpty())
        session->setTextOption(platform::inet::option::CaFile, m_caFile);
    return session;
}

std::unique_ptr<UrlRequest> ctlLumbro::openRequest(
    InternetSession &session, const QString &url, bool headFirst)
{
    namespace flag = platform::inet::flag;
    if (!headFirst)
        return session.openUrl(url);
    std::unique_ptr<UrlRequest> request = session.openUrl(url, flag::Reload | flag::HeadOnly);
    if (request && isFileAnswer(*request))
        return request;
    // Refused (405, 501), answered unlike a file, or a server that cannot answer HEAD at
    // all: a GET, which the caller drops after its header. Not after a time-out or a
    // cancel: the server would be asked again for nothing.
    const int failed = request ? 0 : platform::inet::lastError();
    if (m_cancelled || failed == platform::inet::error::Timeout
        || failed == platform::inet::error::OperationCancelled
        || failed == platform::inet::error::NameNotResolved || failed == platform::inet::error::CannotConnect)
        return nullptr;
    if (request)
        request->close();
    return session.openUrl(url);
}

void ctlLumbro::fillHeaderCache(const UrlRequest &request)
{
    for (const HeaderQuery &q : kHeaderQueries) {
        const QString value = QueryHeader(request, q.level);
        if (q.member == lbrUserAgent)
            m_props.userAgent = value;
        else
            m_headerCache[q.member] = value;
    }
    QString redirections;
    for (const platform::inet::Redirection &hop : request.redirections())
        redirections += QString::fromLatin1(hop.statusLine + "\r\nLocation: " + hop.location + "\r\n");
    m_headerCache[lbrRedirections] = redirections;
}

void ctlLumbro::TrackRedirect(const UrlRequest &request)
{
    // The internet layer knows the URL it finally requested; the request line in the
    // header cache does not always tell it (a long request does not fit the cache's
    // buffer, and a query may hold "http://").
    const QUrl finalUrl(request.finalUrl(), QUrl::StrictMode);
    if (!finalUrl.isValid() || finalUrl.host().isEmpty())
        throw runtime::error(runtime::InvalidArgument, QStringLiteral("GetURL"));
    QString target = finalUrl.toString(
        QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    if (target.isEmpty())
        target = QStringLiteral("/");

    // Through a proxy the request line names the whole URL: FileURL is that URL as is.
    const std::optional<QByteArray> requestLine = firstRequestLine(request);
    if (requestLine && requestLine->mid(requestLine->indexOf(' ') + 1).startsWith("http://")) {
        m_props.fileURL = finalUrl.toString(QUrl::RemoveFragment | QUrl::FullyEncoded);
        return;
    }

    // Scheme and host as FileURL writes them, when the final request went there.
    QString prefix;
    if (sameOrigin(finalUrl, QUrl(m_props.fileURL))) {
        prefix = html::originAsWritten(m_props.fileURL);
    } else {
        // Redirected to another scheme, host or port: the final request's own origin.
        prefix = finalUrl
                     .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                         | QUrl::RemoveUserInfo | QUrl::StripTrailingSlash)
                     .toString(QUrl::FullyEncoded);
    }
    m_props.fileURL = prefix + target;
    raiseStatus(QStringLiteral("Redirected to URL: ") + m_props.fileURL);
}

int ctlLumbro::fetch(const QString &url, const FetchSteps &steps)
{
    // A saved state is loaded without the setter's check; such an agent is never sent.
    if (!isSendableAgent(m_props.userAgent))
        throw runtime::error(runtime::InvalidArgument, {});
    std::unique_ptr<InternetSession> session = openSession();
    if (!session)
        return platform::inet::lastError();
    // A handler may fetch again inside this fetch; Cancel then ends the inner one first.
    InternetSession *const outer = std::exchange(m_fetchSession, session.get());
    const auto closeSession = qScopeGuard([this, &session, outer] {
        m_fetchSession = outer;
        session->close();
    });
    if (m_cancelled)
        return platform::inet::error::OperationCancelled;
    std::unique_ptr<UrlRequest> request = openRequest(*session, url, steps.headFirst);
    if (!request && m_cancelled)
        return platform::inet::error::OperationCancelled;
    if (!request)
        return platform::inet::lastError();
    const auto closeRequest = qScopeGuard([&request] { request->close(); });
    if (!steps.opened(*request))
        return 0;

    QByteArray buffer(chunkBytes(), '\0');
    int failedCode = 0;
    // The host is served between reads, at most once a millisecond while the body flows
    // (a read that waited for the network served it already): dispatching after each of
    // a quarter of a million 1024-byte reads cost more than the bytes themselves.
    QElapsedTimer sinceServed;
    sinceServed.start();
    for (;;) {
        quint32 count = 0;
        if (!request->readFile(buffer.data(), quint32(buffer.size()), &count)) {
            failedCode = platform::inet::lastError();
            processPendingEvents();
            break;
        }
        if (count == 0) {
            processPendingEvents();
            break;
        }
        // The whole buffer is searched: the new bytes and what earlier reads left behind.
        if (buffer.contains(kNotFoundMarker))
            throw AutomationError(libraryError(kNotFoundPage), {}, steps.notFound);
        steps.received(QByteArrayView(buffer.constData(), count));
        if (sinceServed.nsecsElapsed() >= 1000000) {
            processPendingEvents();
            sinceServed.restart();
        }
    }
    steps.ended();
    return failedCode;
}

void ctlLumbro::GetURL()
{
    QString omitted;
    GetURL(omitted);
}

void ctlLumbro::GetURL(QString &strURL)
{
    const auto keepAlive = weak_from_this().lock();
    m_status = lbrBusy;
    m_cancelled = false;
    if (!strURL.isEmpty())
        m_props.fileURL = strURL; // as given: no blank removal, no change notification
    else
        strURL = m_props.fileURL;
    const QString url = strURL;

    qint32 expected = 0;
    qint32 received = 0;
    FetchSteps steps;
    steps.opened = [&](UrlRequest &request) {
        raiseStatus(QStringLiteral("Getting File Information"));
        fillHeaderCache(request);
        TrackRedirect(request);
        // HeadersOnly: the redirect is resolved and the headers are cached; closing the
        // handle now stops the transfer before the body.
        if (m_headersOnly)
            return false;
        const QString lengthText = m_headerCache[lbrContentLength].trimmed();
        expected = lengthText.isEmpty() ? 0 : Variant(lengthText).toInt32();
        // Room for the announced body at once: growing by doubling would hold the old and
        // the new copy together, twice the body, at the end of a large fetch. Reserved
        // pages cost nothing until bytes arrive, so an overstated length does no harm.
        if (expected > 0) {
            m_rawContent.reserve(m_rawContent.size() + expected);
            adviseLargePages(m_rawContent);
        }
        raiseStatus(QStringLiteral("Reading File ") + url);
        return true;
    };
    steps.received = [&](QByteArrayView piece) {
        if (qint64(received) + piece.size() > INT32_MAX)
            throw runtime::error(runtime::Overflow, QStringLiteral("GetURL"));
        received += qint32(piece.size());
        if (expected != 0)
            raiseEvent(dispid::EventReadURLProgress, { Variant(received), Variant(expected) });
        m_rawContent.append(piece);
    };
    steps.ended = [&] {
        // Also after a failed read: the count says how much came before the failure.
        if (expected == 0) {
            m_headerCache[lbrContentLength] = QString::number(received);
            raiseEvent(dispid::EventReadURLProgress, { Variant(received), Variant(received) });
        }
        raiseStatus(QStringLiteral("Reading File ") + url + QStringLiteral(" OK"));
    };
    steps.notFound = QStringLiteral("File not found");
    // Only the headers are wanted: HEAD fetches none of a body (a one-time link stays unused).
    steps.headFirst = m_headersOnly;

    Failure failure;
    try {
        raiseEvent(dispid::EventReadURLStarted);
        const int failedCode = fetch(url, steps);
        if (failedCode == 0) {
            raiseEvent(dispid::EventReadURLCompleted);
            m_status = lbrReady;
            raiseStatus(QStringLiteral("Ready"));
            return;
        }
        failure = Failure::internet(failedCode);
    } catch (const AutomationError &error) {
        failure = { error.number(), error.description() };
    }
    reportFailure(failure, QStringLiteral("GetURL"), m_props.raiseErrorEvent != kVariantFalse, lbrNone);
}

QString ctlLumbro::GetFileInfo(qint32 info) const
{
    if (m_status != lbrReady || info < 0 || info >= kInfoRequestCount)
        return {};
    return info == lbrUserAgent ? m_props.userAgent : m_headerCache[info];
}

void ctlLumbro::Cancel()
{
    m_cancelled = true;
    if (m_fetchSession)
        m_fetchSession->cancel();
}

void ctlLumbro::ResetHLinks()
{
    if (m_hLinks)
        m_hLinks->removeAll();
}

void ctlLumbro::ResetURLImages()
{
    if (m_urlImages)
        m_urlImages->removeAll();
}

void ctlLumbro::Reset()
{
    ResetHLinks();
    ResetURLImages();
    m_rawContent.clear();
    for (QString &text : m_headerCache)
        text.clear();
    m_status = lbrNone;
    raiseStatus(QStringLiteral("Reset OK"));
}

} // namespace tragget
