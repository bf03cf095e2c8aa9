#include "RatePacer.h"

#include <QTimer>

#include <algorithm>
#include <thread>

RatePacer::RatePacer(QObject *context, std::function<void()> onDue)
    : m_context(context)
    , m_onDue(std::move(onDue))
{
}

RatePacer::~RatePacer()
{
    cancel();
}

void RatePacer::setLimits(const QList<std::shared_ptr<RateLimit>> &limits)
{
    m_limits = limits;
}

bool RatePacer::isLimited() const
{
    return RateLimit::anyHolds(m_limits);
}

qint64 takeFromAll(const QList<std::shared_ptr<RateLimit>> &limits, qint64 wanted, RateLimit::Waiter who)
{
    qint64 granted = wanted;
    for (qsizetype i = 0; i < limits.size() && granted > 0; ++i) {
        if (!limits[i])
            continue;
        const qint64 got = limits[i]->take(granted, who);
        // The limits before this one gave more than this one allows: the rest goes back.
        for (qsizetype j = 0; j < i; ++j) {
            if (limits[j])
                limits[j]->giveBack(granted - got);
        }
        granted = got;
    }
    return granted;
}

qint64 RatePacer::allow(qint64 wanted)
{
    const qint64 granted = takeFromAll(m_limits, wanted, this);
    if (granted == 0 && wanted > 0)
        scheduleWake();
    return granted;
}

void RatePacer::giveBack(qint64 bytes)
{
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        if (limit)
            limit->giveBack(bytes);
    }
}

void RatePacer::charge(qint64 bytes)
{
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        if (limit)
            limit->charge(bytes);
    }
}

void RatePacer::cancel()
{
    ++*m_generation;
    m_wakePending = false;
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        if (limit)
            limit->forget(this);
    }
}

void RatePacer::scheduleWake()
{
    if (m_wakePending)
        return;
    std::chrono::nanoseconds wait {};
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        if (limit)
            wait = std::max(wait, limit->untilShare(this));
    }
    // A timer's millisecond, rounded up: a wake that comes early finds no share yet and
    // only asks again.
    wakeAfter(std::chrono::milliseconds(std::max<std::chrono::milliseconds::rep>(
        1, std::chrono::ceil<std::chrono::milliseconds>(wait).count())));
}

void RatePacer::yieldTurn()
{
    if (!m_wakePending)
        wakeAfter(std::chrono::milliseconds(0));
}

void RatePacer::wakeAfter(std::chrono::milliseconds wait)
{
    m_wakePending = true;
    QTimer::singleShot(
        wait, Qt::PreciseTimer, m_context, [this, generation = m_generation, asked = *m_generation] {
            if (*generation != asked)
                return; // cancelled, or the pacer is gone
            m_wakePending = false;
            m_onDue();
        });
}

BlockingPacer::BlockingPacer(const QList<std::shared_ptr<RateLimit>> &limits, qint64 unlimitedHold)
    : m_limits(limits)
    , m_unlimitedHold(unlimitedHold)
{
}

BlockingPacer::~BlockingPacer()
{
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        if (limit) {
            limit->giveBack(m_prepaid);
            limit->forget(this);
        }
    }
}

qint64 BlockingPacer::paceAfter(qint64 bytesTaken)
{
    // What the last read took beyond its share is owed; what it left is given back.
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        if (!limit)
            continue;
        if (bytesTaken > m_prepaid)
            limit->charge(bytesTaken - m_prepaid);
        else
            limit->giveBack(m_prepaid - bytesTaken);
    }
    m_prepaid = 0;
    qint64 tightest = 0;
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        const qint64 rate = limit ? limit->rate() : 0;
        if (rate > 0 && (tightest == 0 || rate < tightest))
            tightest = rate;
    }
    if (tightest == 0)
        return m_unlimitedHold;
    // A share's worth, but not so little that each byte costs a read.
    constexpr qint64 kSmallestHold = 4 * 1024;
    const qint64 hold
        = std::clamp(qint64(double(tightest) * std::chrono::duration<double>(RateLimit::kSlice).count()),
            kSmallestHold, m_unlimitedHold);
    // Each wait is short, so a pause or a stop that waits for this thread waits little.
    for (;;) {
        m_prepaid = takeFromAll(m_limits, hold, this);
        if (m_prepaid > 0)
            return hold;
        std::chrono::nanoseconds wait {};
        for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
            if (limit)
                wait = std::max(wait, limit->untilShare(this));
        }
        std::this_thread::sleep_for(std::clamp<std::chrono::nanoseconds>(
            wait, std::chrono::milliseconds(1), std::chrono::milliseconds(50)));
    }
}
