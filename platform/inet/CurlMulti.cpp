/*
 * Runs libcurl's multi interface on the Qt event loop. libcurl's socket and timer callbacks reach
 * watchSocket and scheduleTimeout, which set up QSocketNotifiers and a single-shot QTimer. Their
 * signals call socketAction, which lets libcurl advance; readMessages then hands each finished
 * transfer to the Client registered for its easy handle in add. The destructor removes every
 * registered handle before cleaning up the multi handle.
 */
#include "CurlMulti.h"

#include "CurlFence.h"

#include <QSocketNotifier>

#include <mutex>

namespace platform::inet {

namespace {

int onSocket(CURL *, curl_socket_t fd, int what, void *userp, void *)
{
    static_cast<CurlMulti *>(userp)->watchSocket(int(fd), what);
    return 0;
}

int onTimer(CURLM *, long timeoutMs, void *userp)
{
    static_cast<CurlMulti *>(userp)->scheduleTimeout(timeoutMs);
    return 0;
}

} // namespace

std::shared_ptr<CurlMulti> CurlMulti::create()
{
    // curl_global_init runs once per process. Its result is kept, so a failed initialisation makes
    // every later create() return null too.
    static std::once_flag once;
    static CURLcode globalResult = CURLE_OK;
    std::call_once(once, [] { globalResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (globalResult != CURLE_OK)
        return nullptr;
    CURLM *multi = curl_multi_init();
    if (!multi)
        return nullptr;
    return std::shared_ptr<CurlMulti>(new CurlMulti(multi));
}

CurlMulti::CurlMulti(void *multi)
    : m_multi(multi)
{
    m_timer.setSingleShot(true);
    // A time-out calls socket_action with CURL_SOCKET_TIMEOUT, so libcurl checks its own
    // deadlines.
    connect(&m_timer, &QTimer::timeout, this, [this] { socketAction(CURL_SOCKET_TIMEOUT, 0); });
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

CurlMulti::~CurlMulti()
{
    for (const auto &[easy, client] : m_clients)
        curl_multi_remove_handle(m_multi, easy);
    curl_multi_cleanup(m_multi);
}

bool CurlMulti::add(void *easy, Client *client)
{
    m_clients[easy] = client;
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) {
        m_clients.erase(easy);
        return false;
    }
    return true;
}

void CurlMulti::remove(void *easy)
{
    if (m_clients.erase(easy))
        curl_multi_remove_handle(m_multi, easy);
}

void CurlMulti::watchSocket(int fd, int what)
{
    // operator[] makes a Watch with both notifiers null for a new descriptor. Notifiers are
    // created once and afterwards only enabled or disabled, so CURL_POLL_REMOVE disables both and
    // the pair stays for a reused descriptor.
    Watch &watch = m_watches[fd];
    if (!watch.read) {
        watch.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        watch.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(
            watch.read, &QSocketNotifier::activated, this, [this, fd] { socketAction(fd, CURL_CSELECT_IN); });
        connect(watch.write, &QSocketNotifier::activated, this,
            [this, fd] { socketAction(fd, CURL_CSELECT_OUT); });
    }
    watch.read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch.write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlMulti::scheduleTimeout(long timeoutMs)
{
    // Negative means libcurl wants no timer, and 0 fires on the next event loop pass. Larger
    // values are capped to QTimer's int range: 3000000000 ms becomes 2147483647.
    if (timeoutMs < 0)
        m_timer.stop();
    else
        m_timer.start(int(std::min<long>(timeoutMs, 0x7fffffff)));
}

void CurlMulti::socketAction(int fd, int events)
{
    int running = 0;
    curl_multi_socket_action(m_multi, curl_socket_t(fd), events, &running);
    readMessages();
}

void CurlMulti::readMessages()
{
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto found = m_clients.find(message->easy_handle);
        if (found == m_clients.end())
            continue;
        // The client may remove or re-add its handle, so it hears of the end last.
        found->second->transferDone(int(message->data.result));
    }
}

} // namespace platform::inet
