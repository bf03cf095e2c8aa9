#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class QSocketNotifier;

namespace platform::inet {

// One libcurl multi handle driven by the Qt event loop of its thread: a socket notifier
// per socket libcurl wants watched and one timer for libcurl's time-outs, so transfers
// advance whenever the thread dispatches events, and nothing ever blocks in libcurl.
// (libcurl's handles are void pointers; they are kept as such so no libcurl type leaks.)
class CurlMulti : public QObject {
public:
    // Receives the end of a transfer that ran in this multi handle.
    class Client {
    public:
        virtual void transferDone(int curlCode) = 0;

    protected:
        ~Client() = default;
    };

    // Null when libcurl cannot make a multi handle.
    static std::shared_ptr<CurlMulti> create();
    ~CurlMulti() override;

    // Adds/removes an easy handle; `client` hears of its end. remove() is safe at any
    // time outside libcurl's callbacks, also for a handle that already ended.
    bool add(void *easy, Client *client);
    void remove(void *easy);

    // Called by the libcurl callbacks (in the .cpp); not for other callers.
    void watchSocket(int fd, int what);
    void scheduleTimeout(long timeoutMs);

private:
    explicit CurlMulti(void *multi);
    void socketAction(int fd, int events);
    void readMessages();

    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    void *m_multi;
    QTimer m_timer;
    std::map<int, Watch> m_watches; // kept per descriptor and re-enabled when it is reused
    std::map<void *, Client *> m_clients;
};

} // namespace platform::inet
