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

qint64 RateLimit::rate() const
{
    const std::lock_guard lock(m_mutex);
    return m_rate;
}

qint64 RateLimit::take(qint64 wanted)
{
    const std::lock_guard lock(m_mutex);
    if (m_rate == 0 || wanted <= 0)
        return std::max<qint64>(wanted, 0);
    refill(Clock::now());
    // Nothing less than a share (or what was wanted, when that is less) is handed out: the
    // reads stay few and large however often a connection asks.
    const qint64 granted = std::min<qint64>(wanted, qint64(shareBytes()));
    if (m_tokens < double(granted))
        return 0;
    m_tokens -= double(granted);
    return granted;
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

std::chrono::nanoseconds RateLimit::untilShare() const
{
    const std::lock_guard lock(m_mutex);
    if (m_rate == 0)
        return {};
    refill(Clock::now());
    // A share, or what the budget can hold when the rate is too low for a whole one.
    const double missing = std::min(shareBytes(), burstBytes()) - m_tokens;
    if (missing <= 0)
        return {};
    return std::chrono::nanoseconds(qint64(std::ceil(missing / double(m_rate) * 1e9)));
}
