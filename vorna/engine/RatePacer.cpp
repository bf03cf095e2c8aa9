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
    return std::any_of(m_limits.begin(), m_limits.end(),
        [](const std::shared_ptr<RateLimit> &limit) { return limit && limit->rate() > 0; });
}

qint64 RatePacer::allow(qint64 wanted)
{
    qint64 granted = wanted;
    for (qsizetype i = 0; i < m_limits.size() && granted > 0; ++i) {
        if (!m_limits[i])
            continue;
        const qint64 got = m_limits[i]->take(granted);
        // The limits before this one gave more than this one allows: the rest goes back.
        for (qsizetype j = 0; j < i; ++j) {
            if (m_limits[j])
                m_limits[j]->giveBack(granted - got);
        }
        granted = got;
    }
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
}

void RatePacer::scheduleWake()
{
    if (m_wakePending)
        return;
    std::chrono::nanoseconds wait {};
    for (const std::shared_ptr<RateLimit> &limit : std::as_const(m_limits)) {
        if (limit)
            wait = std::max(wait, limit->untilShare());
    }
    // A timer's millisecond, rounded up: a wake that comes early finds no share yet and
    // only asks again.
    wakeAfter(std::chrono::milliseconds(
        std::max<std::chrono::milliseconds::rep>(1, std::chrono::ceil<std::chrono::milliseconds>(wait).count())));
}

void RatePacer::yieldTurn()
{
    if (!m_wakePending)
        wakeAfter(std::chrono::milliseconds(0));
}

void RatePacer::wakeAfter(std::chrono::milliseconds wait)
{
    m_wakePending = true;
    QTimer::singleShot(wait, Qt::PreciseTimer, m_context, [this, generation = m_generation, asked = *m_generation] {
        if (*generation != asked)
            return; // cancelled, or the pacer is gone
        m_wakePending = false;
        m_onDue();
    });
}

qint64 RatePacer::chargeAndWait(
    const QList<std::shared_ptr<RateLimit>> &limits, qint64 bytesTaken, qint64 unlimitedHold)
{
    qint64 tightest = 0;
    std::chrono::nanoseconds wait {};
    for (const std::shared_ptr<RateLimit> &limit : limits) {
        if (!limit)
            continue;
        limit->charge(bytesTaken);
        wait = std::max(wait, limit->untilShare());
        const qint64 rate = limit->rate();
        if (rate > 0 && (tightest == 0 || rate < tightest))
            tightest = rate;
    }
    // A debt larger than a share (the limit just fell) is paid over several pieces: the
    // thread stays able to take a pause or a stop between them.
    constexpr std::chrono::milliseconds kLongestWait { 200 };
    if (wait > std::chrono::nanoseconds::zero())
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(wait, kLongestWait));
    if (tightest == 0)
        return unlimitedHold;
    // A share's worth, but not so little that each byte costs a read.
    constexpr qint64 kSmallestHold = 4 * 1024;
    const qint64 share = qint64(double(tightest) * std::chrono::duration<double>(RateLimit::kSlice).count());
    return std::clamp(share, kSmallestHold, unlimitedHold);
}
