#pragma once

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// A budget of bytes a second that every connection drawing on it shares: the program's
// "Speed Limit" for all downloads, or one download's own limit for its connections. It is a
// token bucket: the budget fills at the rate, holds at most a tenth of a second's worth (so
// no window of time sees more than that above the rate), and hands out at most a fortieth
// of a second's worth at a time. Connections that wait are served in the order they came:
// one that asks is given a share only when what the budget holds also covers a share for
// each connection that waits ahead of it. A connection reads
// no more from its socket than it was given, and TCP holds the server back. Thread-safe:
// FTP connections draw from their own threads.
class RateLimit {
public:
    static constexpr std::chrono::milliseconds kBurst { 100 };
    static constexpr std::chrono::milliseconds kSlice { 25 };

    // The budget every download of this process shares.
    static const std::shared_ptr<RateLimit> &program();

    // Bytes a second; 0 for no limit. Connections follow a change at their next read.
    void setRate(qint64 bytesPerSecond);
    qint64 rate() const;
    // One of limits holds a rate now.
    static bool anyHolds(const QList<std::shared_ptr<RateLimit>> &limits);

    // Who asks: each connection names itself, so the budget keeps its place while it waits.
    using Waiter = const void *;
    // A waiter that has not asked again for this long has gone (its connection ended, or its
    // thread is held up): it loses its place, so no one waits behind it.
    static constexpr std::chrono::milliseconds kPlaceKept { 200 };

    // Takes up to wanted bytes for who: all of them without a limit, none while the budget
    // is spent or owed to those waiting ahead; who then waits in line.
    qint64 take(qint64 wanted, Waiter who = nullptr);
    // Bytes taken but not read (the socket held fewer) go back to the budget.
    void giveBack(qint64 bytes);
    // Bytes read without asking (what was left when the peer closed) are owed.
    void charge(qint64 bytes);
    // How long until there is a share for who, after those ahead of it: zero when now.
    std::chrono::nanoseconds untilShare(Waiter who = nullptr) const;
    // who waits no more.
    void forget(Waiter who);

private:
    using Clock = std::chrono::steady_clock;
    void refill(Clock::time_point now) const;
    // The waiters ahead of who (all of them when who does not wait), the stale ones dropped.
    qsizetype ahead(Waiter who, Clock::time_point now) const;
    double burstBytes() const;
    double shareBytes() const;

    mutable std::mutex m_mutex;
    qint64 m_rate = 0;
    mutable double m_tokens = 0;
    mutable Clock::time_point m_filled = Clock::now();
    struct Place {
        Waiter who;
        Clock::time_point asked;
    };
    mutable std::vector<Place> m_line; // in the order they came
};
