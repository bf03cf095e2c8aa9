#pragma once

#include <QtGlobal>

#include <chrono>
#include <memory>
#include <mutex>

// A budget of bytes a second that every connection drawing on it shares: the program's
// "Speed Limit" for all downloads, or one download's own limit for its connections. It is a
// token bucket: the budget fills at the rate, holds at most a tenth of a second's worth (so
// no window of time sees more than that above the rate), and hands out at most a fortieth
// of a second's worth at a time, so connections that wait take turns. A connection reads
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

    // Takes up to wanted bytes: all of them without a limit, none while the budget is spent.
    qint64 take(qint64 wanted);
    // Bytes taken but not read (the socket held fewer) go back to the budget.
    void giveBack(qint64 bytes);
    // Bytes read without asking (what was left when the peer closed) are owed.
    void charge(qint64 bytes);
    // How long until a share is there to take: zero when one is there now.
    std::chrono::nanoseconds untilShare() const;

private:
    using Clock = std::chrono::steady_clock;
    void refill(Clock::time_point now) const;
    double burstBytes() const;
    double shareBytes() const;

    mutable std::mutex m_mutex;
    qint64 m_rate = 0;
    mutable double m_tokens = 0;
    mutable Clock::time_point m_filled = Clock::now();
};
