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

// The same draw for a connection that reads on a thread of its own and may wait there
// (FTP): before each read it waits, in line with the other connections, until every limit
// has given it a share, and it settles the difference once it knows what it read.
class BlockingPacer {
public:
    BlockingPacer(const QList<std::shared_ptr<RateLimit>> &limits, qint64 unlimitedHold);
    ~BlockingPacer();
    BlockingPacer(const BlockingPacer &) = delete;
    BlockingPacer &operator=(const BlockingPacer &) = delete;

    // After a read of bytesTaken (0 before the first): settles it against the share taken
    // for it, waits for the share of the next read, and returns how many bytes the
    // connection should hold unread at most, so that read is about that share (TCP holds
    // the server back past it).
    qint64 paceAfter(qint64 bytesTaken);

private:
    QList<std::shared_ptr<RateLimit>> m_limits;
    qint64 m_unlimitedHold;
    qint64 m_prepaid = 0;
};

// Takes up to wanted bytes from every limit for who: the least of what they give, the rest
// given back.
qint64 takeFromAll(const QList<std::shared_ptr<RateLimit>> &limits, qint64 wanted, RateLimit::Waiter who);
