#include "Transfer.h"

#include "CurlErrors.h"
#include "InternetConstants.h"
#include "LastError.h"
#include "http/HttpHeaderFields.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace platform::inet {

namespace {

constexpr long MaxRedirections = 30;

size_t headerCallback(char *data, size_t size, size_t count, void *transfer)
{
    return static_cast<Transfer *>(transfer)->onHeaderLine(data, size * count);
}

size_t writeCallback(char *data, size_t size, size_t count, void *transfer)
{
    return static_cast<Transfer *>(transfer)->onBody(data, size * count);
}

int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *transfer)
{
    if (type == CURLINFO_HEADER_OUT)
        static_cast<Transfer *>(transfer)->onRequestSent(data, size);
    return 0;
}

int prereqCallback(void *transfer, char *, char *, int, int)
{
    static_cast<Transfer *>(transfer)->onRequestStarts();
    return CURL_PREREQFUNC_OK;
}

quint32 smallerLimit(quint32 a, quint32 b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return std::min(a, b);
}

// Checks the address the way the request needs it and encodes what may not stand in a
// request line as it is (blanks, bytes beyond ASCII as UTF-8). 0 when usable.
int prepareUrl(const QString &url, QByteArray *encoded)
{
    if (url.trimmed().isEmpty())
        return error::InvalidUrl;
    // QUrl finds the scheme (in lower case) where the address starts with one; an address
    // it cannot read otherwise is libcurl's to refuse below.
    const QString scheme = QUrl(url).scheme();
    if (scheme != u"http" && scheme != u"https")
        return error::UnrecognizedScheme;
    const QByteArray utf8 = url.toUtf8();
    // A control character would end or split the request line: no encoding makes it an address.
    if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; }))
        return error::InvalidUrl;
    *encoded = http::EncodeForRequestLine(utf8);
    CURLU *parsed = curl_url();
    const CURLUcode result = curl_url_set(parsed, CURLUPART_URL, encoded->constData(), 0);
    curl_url_cleanup(parsed);
    return result == CURLUE_OK ? 0 : error::InvalidUrl;
}

constexpr quint32 kMaxConnectRetries = 20;

} // namespace

Transfer::Transfer(std::shared_ptr<CurlMulti> multi, Settings settings)
    : m_multi(std::move(multi))
    , m_settings(std::move(settings))
    // 0xFFFFFFFF (a host's -1) would retry a refused connect for hours: a bound keeps
    // "retry a lot" from hanging the host.
    , m_retriesLeft(std::min<quint32>(m_settings.connectRetries, kMaxConnectRetries))
{
}

Transfer::~Transfer()
{
    close();
}

bool Transfer::configure(const QByteArray &url)
{
    m_easy = curl_easy_init();
    if (!m_easy)
        return false;
    CURL *easy = m_easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    if (m_settings.flags & flag::HeadOnly)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A login in the address answers the server's challenge, Basic or Digest; libcurl
    // sends it to no other host a redirection leads to.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MaxRedirections);
    // Status lines, header queries and the request line keep the HTTP/1.1 forms.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // A proxy tunnel's own reply is not the server's response.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Cookies set on the way through redirections go along, as with a browser.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Fewer, larger pieces from the socket: less work per byte of a large body.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    const QByteArray agent = m_settings.agent.toUtf8();
    if (!agent.isEmpty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    // libcurl reads 0 as its own 300 s default; ours means no limit.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
        m_settings.connectTimeout ? long(std::min<quint32>(m_settings.connectTimeout, 0x7fffffff))
                                  : long(0x7fffffff));

    if (m_settings.proxy) {
        const QByteArray proxy = m_settings.proxy->toUtf8();
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
        // The proxy named is the one for every host, as the caller's own connections have it.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    }
    if (!m_settings.caFile.isEmpty()) {
        // CAINFO replaces the default bundle; the system's folder of authorities stays.
        const char *systemFolder = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_CAPATH, &systemFolder) != CURLE_OK || !systemFolder)
            systemFolder = "/etc/ssl/certs";
        curl_easy_setopt(easy, CURLOPT_CAPATH, systemFolder);
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_settings.caFile.toLocal8Bit().constData());
    }

    curl_slist *list = nullptr;
    if (m_settings.flags & flag::Reload) {
        list = curl_slist_append(list, "Pragma: no-cache");
        list = curl_slist_append(list, "Cache-Control: no-cache");
    }
    for (QByteArray line : m_settings.extraHeaders.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            list = curl_slist_append(list, line.constData());
    }
    m_headerList = list;
    if (list)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // The debug hook is libcurl's only view of the request bytes as sent; it needs VERBOSE.
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, prereqCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    return true;
}

bool Transfer::open(const QString &url)
{
    QByteArray encoded;
    if (const int problem = prepareUrl(url, &encoded)) {
        close();
        setLastError(problem);
        return false;
    }
    if (!configure(encoded) || !m_multi->add(m_easy, this)) {
        close();
        setLastError(error::OutOfHandles);
        return false;
    }
    if (!wait([this] { return m_headersFinal || m_done; }))
        return false;
    if (!m_headersFinal) {
        const int code = m_error ? m_error : error::InvalidServerResponse;
        close();
        setLastError(code);
        return false;
    }
    char *effective = nullptr;
    if (curl_easy_getinfo(static_cast<CURL *>(m_easy), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK
        && effective)
        m_finalUrl = QString::fromUtf8(effective);
    return true;
}

bool Transfer::read(char *buffer, quint32 size, quint32 *count)
{
    if (!m_open) {
        setLastError(error::IncorrectHandleState);
        return false;
    }
    if (!count || (!buffer && size > 0)) {
        setLastError(error::InvalidParameter);
        return false;
    }
    *count = 0;
    m_highWater = std::max<qsizetype>(1 << 20, qsizetype(size));
    qsizetype taken = takeBuffered(buffer, size);
    if (taken < qsizetype(size) && !m_done && !m_reader.buffer) {
        // The rest goes from libcurl straight into the caller's buffer: the body is copied
        // once on its way from the socket to the caller. (A read nested in a handler of
        // this one is served from the buffer only.)
        m_reader = { buffer, qsizetype(size), taken };
        resumeIfRoom();
        const bool waited = wait([this] { return m_reader.filled >= m_reader.size || m_done; });
        taken = m_reader.filled;
        m_reader = {};
        if (!waited)
            return false;
    } else if (taken < qsizetype(size)) {
        resumeIfRoom();
        if (!wait([this, size] { return available() >= qsizetype(size) || m_done; }))
            return false;
        taken += takeBuffered(buffer + taken, qsizetype(size) - taken);
    }
    resumeIfRoom();
    if (taken > 0) {
        *count = quint32(taken);
        return true;
    }
    if (m_error) {
        // The bytes before a failure were delivered first; now the failure.
        setLastError(m_error);
        return false;
    }
    return true; // the end of the body
}

qsizetype Transfer::takeBuffered(char *buffer, qsizetype size)
{
    const qsizetype taken = std::min<qsizetype>(available(), size);
    if (taken <= 0)
        return 0;
    std::memcpy(buffer, m_body.constData() + m_bodyPos, size_t(taken));
    m_bodyPos += taken;
    // The buffer keeps its room: freed and taken again for every piece, its memory came
    // back from the system each time, page by page. Compacting only past the half keeps
    // the copying linear in the body's size.
    if (m_bodyPos == m_body.size() || m_bodyPos > m_body.size() / 2) {
        const qsizetype rest = m_body.size() - m_bodyPos;
        if (rest > 0)
            std::memmove(m_body.data(), m_body.constData() + m_bodyPos, size_t(rest));
        m_body.resize(rest);
        m_bodyPos = 0;
    }
    return taken;
}

void Transfer::resumeIfRoom()
{
    // Resuming only once half the buffer is free: resuming on every read that took a
    // few bytes paused and resumed libcurl once per read, which cost more than the data.
    if (m_paused && m_easy && available() <= m_highWater / 2) {
        m_paused = false;
        curl_easy_pause(static_cast<CURL *>(m_easy), CURLPAUSE_CONT);
    }
}

bool Transfer::wait(const std::function<bool()> &ready)
{
    m_activity.restart();
    QTimer wake; // only ends the wait for events when a time-out falls due
    wake.setSingleShot(true);
    while (true) {
        if (!m_open) {
            setLastError(error::OperationCancelled);
            return false;
        }
        if (ready())
            return true;
        if (const quint32 limit = limitNow()) {
            const qint64 left = qint64(limit) - m_activity.elapsed();
            if (left <= 0) {
                abort(error::Timeout);
                continue;
            }
            wake.start(int(std::min<qint64>(left, 0x7fffffff)));
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

quint32 Transfer::limitNow() const
{
    switch (m_phase) {
    case Phase::Connecting:
        return 0; // libcurl's connect time-out covers it
    case Phase::Sending:
        return smallerLimit(m_settings.sendTimeout, m_settings.dataSendTimeout);
    case Phase::Receiving:
    case Phase::Redirected:
        return smallerLimit(m_settings.receiveTimeout, m_settings.dataReceiveTimeout);
    }
    return 0;
}

void Transfer::abort(int error)
{
    if (m_easy)
        m_multi->remove(m_easy);
    m_done = true;
    if (!m_error)
        m_error = error;
}

void Transfer::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_easy) {
        m_multi->remove(m_easy);
        curl_easy_cleanup(static_cast<CURL *>(m_easy));
        m_easy = nullptr;
    }
    curl_slist_free_all(static_cast<curl_slist *>(m_headerList));
    m_headerList = nullptr;
    m_body = QByteArray();
    m_bodyPos = 0;
}

void Transfer::resetResponse()
{
    m_block.clear();
    m_finalBlock.clear();
    m_headersFinal = false;
    m_request.clear();
    m_redirecting = false;
    m_redirections.clear();
    m_phase = Phase::Connecting;
}

void Transfer::onRequestStarts()
{
    m_redirecting = false;
    // A new connection is up for the first request or for a redirection.
    m_request.clear();
    m_phase = Phase::Sending;
    m_activity.restart();
}

void Transfer::onRequestSent(const char *data, size_t size)
{
    m_request.append(data, qsizetype(size));
    if (m_request.endsWith("\r\n\r\n")) {
        m_phase = Phase::Receiving;
        m_activity.restart();
    }
}

size_t Transfer::onHeaderLine(const char *data, size_t size)
{
    m_activity.restart();
    const QByteArray line(data, qsizetype(size));
    if (line.startsWith("HTTP/"))
        m_block.clear();
    m_block += line;
    if (line == "\r\n" || line == "\n")
        endHeaderBlock();
    return size;
}

void Transfer::endHeaderBlock()
{
    if (m_headersFinal)
        return; // trailers after a chunked body
    const int status = http::StatusCode(m_block);
    if (status >= 100 && status < 200 && status != 101)
        return; // an interim answer; the real one follows
    // libcurl follows a 3xx that names a Location (but 304, 305 and 306).
    if (status >= 300 && status < 400 && status != 304 && status != 305 && status != 306) {
        const HeaderQuery block(m_block, {});
        const std::optional<QByteArray> location = block.value(33, 0);
        if (location && !location->isEmpty()) {
            m_redirections.append({ m_block.left(m_block.indexOf('\n')).trimmed(), location->trimmed() });
            // The rest of this answer comes, then libcurl connects for the next request
            // (under its connect time-out). libcurl drops a redirection's body unseen, so
            // all of that counts as silence and is bounded here as a whole.
            m_redirecting = true;
            m_phase = Phase::Redirected;
            return;
        }
    }
    takeFinalBlock();
}

void Transfer::takeFinalBlock()
{
    m_finalBlock = m_block;
    m_headersFinal = true;
    m_query = HeaderQuery(m_finalBlock, m_request);
}

size_t Transfer::onBody(const char *data, size_t size)
{
    m_activity.restart();
    if (!m_headersFinal)
        takeFinalBlock(); // body bytes mean the headers before them were the final ones
    qsizetype direct = 0;
    if (m_reader.buffer) {
        // A reader waits and nothing is buffered before these bytes: they go to it first.
        direct = std::min<qsizetype>(m_reader.size - m_reader.filled, qsizetype(size));
        std::memcpy(m_reader.buffer + m_reader.filled, data, size_t(direct));
        m_reader.filled += direct;
    }
    if (direct == 0 && available() >= m_highWater) {
        m_paused = true; // libcurl offers the same bytes again once resumed
        return CURL_WRITEFUNC_PAUSE;
    }
    m_body.append(data + direct, qsizetype(size) - direct);
    return size;
}

void Transfer::transferDone(int curlCode)
{
    const auto code = static_cast<CURLcode>(curlCode);
    CURL *easy = m_easy;
    if (code != CURLE_OK) {
        const bool connectFailed = code == CURLE_COULDNT_CONNECT
            || (code == CURLE_OPERATION_TIMEDOUT
                && (m_phase == Phase::Connecting || m_phase == Phase::Redirected));
        if (connectFailed && !m_headersFinal && m_retriesLeft > 0) {
            --m_retriesLeft;
            m_multi->remove(easy);
            resetResponse();
            if (m_multi->add(easy, this))
                return;
        }
        FailureContext context;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &context.osErrno);
        context.requestSent = m_phase == Phase::Receiving;
        context.redirecting = m_redirecting;
        m_error = internetErrorFor(code, context);
    } else if (!m_headersFinal && !m_block.isEmpty()) {
        takeFinalBlock();
    }
    m_multi->remove(easy);
    m_done = true;
}

} // namespace platform::inet
