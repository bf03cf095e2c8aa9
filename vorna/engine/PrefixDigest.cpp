#include "PrefixDigest.h"

#include <QMetaObject>

#include <algorithm>

namespace {
// Read and hashed at a time: a stop waits for no more than one such read.
constexpr qint64 kStep = 1024 * 1024;
} // namespace

PrefixDigest::PrefixDigest(const QList<Checksum> &sums, platform::file::TargetFile &file)
    : m_file(file)
    , m_digest(sums)
    , m_thread([this] { run(); })
{
}

PrefixDigest::~PrefixDigest()
{
    close();
}

void PrefixDigest::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PrefixDigest::written(qint64 offset, qint64 length)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_ending || length <= 0)
            return;
        qint64 start = offset;
        qint64 end = offset + length;
        // The runs this one touches or overlaps become one with it.
        auto next = m_written.upper_bound(start);
        if (next != m_written.begin() && std::prev(next)->second >= start)
            --next;
        while (next != m_written.end() && next->first <= end) {
            start = std::min(start, next->first);
            end = std::max(end, next->second);
            next = m_written.erase(next);
        }
        m_written.emplace(start, end);
    }
    m_changed.notify_all();
}

void PrefixDigest::whenHashedTo(qint64 end, QObject *context, std::function<void()> done)
{
    {
        const std::lock_guard lock(m_mutex);
        m_goal = end;
        m_context = context;
        m_done = std::move(done);
    }
    m_changed.notify_all();
}

qint64 PrefixDigest::writtenEnd() const
{
    // The run that holds the hashed end, if any: the bytes up to its end are on disk.
    auto holding = m_written.upper_bound(m_hashedEnd);
    if (holding == m_written.begin())
        return m_hashedEnd;
    --holding;
    return std::max(m_hashedEnd, holding->second);
}

void PrefixDigest::run()
{
    std::unique_lock lock(m_mutex);
    const auto decided = [this] { return m_done && (m_hashedEnd >= m_goal || m_digest.failed()); };
    for (;;) {
        m_changed.wait(lock, [&] {
            return m_ending || decided() || (!m_told && !m_digest.failed() && writtenEnd() > m_hashedEnd);
        });
        if (m_ending)
            return;
        if (decided()) {
            // The sums are the caller's from now on: nothing more is hashed.
            m_told = true;
            QMetaObject::invokeMethod(m_context, std::exchange(m_done, {}), Qt::QueuedConnection);
            continue;
        }
        const qint64 to = std::min(writtenEnd(), m_hashedEnd + kStep);
        lock.unlock();
        m_digest.catchUp(m_file, to);
        lock.lock();
        m_hashedEnd = m_digest.hashedEnd();
        // The runs behind what is hashed are of no more use.
        while (!m_written.empty() && m_written.begin()->second <= m_hashedEnd)
            m_written.erase(m_written.begin());
    }
}
