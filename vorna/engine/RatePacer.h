#pragma once

#include "RateLimit.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

// One connection's draw on the limits it is under (its download's own and the program's):
// how much it may read now, and a call back once it may read again. It lives on the
// connection's thread; context is an object of that thread, and the call back runs there.
class RatePacer {
public:
    RatePacer(QObject *context, std::function<void()> onDue);
    ~RatePacer();
    RatePacer(const RatePacer &) = delete;
    RatePacer &operator=(const RatePacer &) = delete;

    void setLimits(const QList<std::shared_ptr<RateLimit>> &limits);
    // Some limit applies now.
    bool isLimited() const;
    // Bytes that may be read now, up to wanted, taken from every limit; 0 when one of them is
    // spent, and the call back comes once it has a share again.
    qint64 allow(qint64 wanted);
    // The connection read its share and has more waiting: the call back comes after the
    // events already due, so connections that wait for the same limit take turns.
    void yieldTurn();
    // Of what allow gave, the bytes that were not read.
    void giveBack(qint64 bytes);
    // Bytes read without asking.
    void charge(qint64 bytes);
    // No call back comes for what was asked before.
    void cancel();

    // For a connection that reads on a thread of its own: bytes it has taken are charged
    // to every limit, and the call waits until each has a share again. Returns how many
    // bytes the connection should hold unread at most, so its reads stay about a share
    // large (TCP holds the server back past that); unlimited the default, as given.
    static qint64 chargeAndWait(
        const QList<std::shared_ptr<RateLimit>> &limits, qint64 bytesTaken, qint64 unlimitedHold);

private:
    void scheduleWake();
    void wakeAfter(std::chrono::milliseconds wait);

    QObject *m_context;
    std::function<void()> m_onDue;
    QList<std::shared_ptr<RateLimit>> m_limits;
    // Each wake carries the generation it was asked in; a cancel makes it stale.
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
    bool m_wakePending = false;
};
