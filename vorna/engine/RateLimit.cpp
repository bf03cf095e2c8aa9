#include "RateLimit.h"

#include <algorithm>
#include <cmath>

const std::shared_ptr<RateLimit> &RateLimit::program()
{
    static const std::shared_ptr<RateLimit> shared = std::make_shared<RateLimit>();
    return shared;
}

double RateLimit::burstBytes() const
{
    return std::max(1.0, double(m_rate) * std::chrono::duration<double>(kBurst).count());
}

double RateLimit::shareBytes() const
{
    return std::max(1.0, double(m_rate) * std::chrono::duration<double>(kSlice).count());
}

void RateLimit::refill(Clock::time_point now) const
{
    const double seconds = std::chrono::duration<double>(now - m_filled).count();
    m_filled = now;
    if (m_rate > 0)
        m_tokens = std::min(burstBytes(), m_tokens + seconds * double(m_rate));
}

void RateLimit::setRate(qint64 bytesPerSecond)
{
    const std::lock_guard lock(m_mutex);
    const qint64 rate = std::max<qint64>(0, bytesPerSecond);
    if (rate == m_rate)
        return;
    // What the old rate earned until now stays earned; from now the new one fills.
    refill(Clock::now());
    const bool wasUnlimited = m_rate == 0;
    m_rate = rate;
    // A limit that begins starts with one share, so the first read goes at once and no
    // burst of a whole tenth of a second opens it.
    m_tokens = wasUnlimited ? shareBytes() : std::min(m_tokens, burstBytes());
}

bool RateLimit::anyHolds(const QList<std::shared_ptr<RateLimit>> &limits)
{
    return std::any_of(limits.begin(), limits.end(),
        [](const std::shared_ptr<RateLimit> &limit) { return limit && limit->rate() > 0; });
}

qint64 RateLimit::rate() const
{
    const std::lock_guard lock(m_mutex);
    return m_rate;
}

qsizetype RateLimit::ahead(Waiter who, Clock::time_point now) const
{
    std::erase_if(m_line, [&](const Place &place) { return now - place.asked > kPlaceKept; });
    const auto at
        = std::find_if(m_line.begin(), m_line.end(), [&](const Place &place) { return place.who == who; });
    return qsizetype(at - m_line.begin());
}

qint64 RateLimit::take(qint64 wanted, Waiter who)
{
    const std::lock_guard lock(m_mutex);
    if (m_rate == 0 || wanted <= 0) {
        std::erase_if(m_line, [&](const Place &place) { return place.who == who; });
        return std::max<qint64>(wanted, 0);
    }
    const Clock::time_point now = Clock::now();
    refill(now);
    // Nothing less than a share (or what was wanted, when that is less) is handed out: the
    // reads stay few and large however often a connection asks.
    const qint64 granted = std::min<qint64>(wanted, qint64(shareBytes()));
    const qsizetype before = ahead(who, now);
    if (m_tokens < double(granted) + double(before) * shareBytes()) {
        if (before < qsizetype(m_line.size()))
            m_line[size_t(before)].asked = now;
        else if (who)
            m_line.push_back({ who, now });
        return 0;
    }
    if (before < qsizetype(m_line.size()))
        m_line.erase(m_line.begin() + before);
    m_tokens -= double(granted);
    return granted;
}

void RateLimit::forget(Waiter who)
{
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_line, [&](const Place &place) { return place.who == who; });
}

void RateLimit::giveBack(qint64 bytes)
{
    const std::lock_guard lock(m_mutex);
    if (m_rate > 0 && bytes > 0)
        m_tokens = std::min(burstBytes(), m_tokens + double(bytes));
}

void RateLimit::charge(qint64 bytes)
{
    const std::lock_guard lock(m_mutex);
    if (m_rate > 0 && bytes > 0) {
        refill(Clock::now());
        m_tokens -= double(bytes);
    }
}

std::chrono::nanoseconds RateLimit::untilShare(Waiter who) const
{
    const std::lock_guard lock(m_mutex);
    if (m_rate == 0)
        return {};
    const Clock::time_point now = Clock::now();
    refill(now);
    // A share for who and each ahead of it, or what the budget can hold when that is more:
    // who asks again then, and those ahead have had theirs meanwhile.
    const double wanted = std::min(shareBytes() * double(ahead(who, now) + 1), burstBytes());
    const double missing = wanted - m_tokens;
    if (missing <= 0)
        return {};
    return std::chrono::nanoseconds(qint64(std::ceil(missing / double(m_rate) * 1e9)));
}
