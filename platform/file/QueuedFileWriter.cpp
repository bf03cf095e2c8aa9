/*
 * Moves bytes from the caller's thread to a writing thread of its own through a bounded pool of
 * reused buffers. The caller fills one gathering buffer with consecutive bytes and queues it when
 * it is full, when the next offset does not follow on, or when it has gathered for
 * kLongestGathering; the writing thread also queues a stale buffer by itself. run writes queued
 * blocks in order through TargetFile and returns each buffer to the free list. One mutex guards
 * all shared state, and one condition variable signals every change: a freed buffer, queued work,
 * a failure or the stop.
 */
#include "QueuedFileWriter.h"

#include "TargetFile.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace platform::file {

namespace {
// Shared by every writer in the process and read afresh before each write.
std::atomic<std::chrono::milliseconds::rep> writePauseForTesting { 0 };
} // namespace

void QueuedFileWriter::setWritePauseForTesting(std::chrono::milliseconds pause)
{
    writePauseForTesting = pause.count();
}

QueuedFileWriter::QueuedFileWriter(TargetFile &file, WrittenObserver observer, int bufferCount)
    : m_file(file)
    , m_observer(std::move(observer))
    , m_bufferCount(std::clamp(bufferCount, kFewestBuffers, kBufferCount))
    , m_thread([this] { run(); })
{
}

QueuedFileWriter::~QueuedFileWriter()
{
    // Gathered bytes go to disk before the stop flag is set; awaitWork ends only with the queue
    // empty, so nothing queued is lost.
    drain();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void QueuedFileWriter::setRoomHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_roomHandler = std::move(handler);
}

qint64 QueuedFileWriter::room() const
{
    std::lock_guard lock(m_mutex);
    // The caller then calls write, which returns false and so reports the failure.
    if (m_failed)
        return std::numeric_limits<qint64>::max(); // the next write tells the failure
    if (idleBuffers() == 0) {
        // Asks run to post the room handler once the next buffer comes back to the free list.
        m_roomWanted = true;
        return 0;
    }
    // With 3 idle buffers and a gathering buffer holding 100 KiB, room is 3 × 256 KiB plus the 156
    // KiB left in the gathering one.
    return qint64(idleBuffers()) * kBufferSize + (m_gathering.bytes ? kBufferSize - m_gathering.used : 0);
}

QString QueuedFileWriter::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool QueuedFileWriter::takeFreeBuffer(std::unique_lock<std::mutex> &lock)
{
    // Waits while every buffer is queued or being written; a failure ends the wait too.
    m_changed.wait(lock, [this] { return m_failed || idleBuffers() > 0; });
    if (m_failed)
        return false;
    if (!m_free.empty()) {
        m_gathering.bytes = std::move(m_free.back());
        m_free.pop_back();
    } else {
        // A buffer is made only while fewer than m_bufferCount exist, since idleBuffers counts the
        // unmade ones as idle.
        m_gathering.bytes = std::make_unique_for_overwrite<char[]>(size_t(kBufferSize));
        ++m_allocated;
    }
    m_gathering.used = 0;
    return true;
}

void QueuedFileWriter::handOver(std::unique_lock<std::mutex> &)
{
    // Called with m_mutex held; the gathering slot is left empty, so the next write takes a new
    // buffer.
    m_queued.push_back(std::move(m_gathering));
    m_gathering = {};
    m_changed.notify_all();
}

bool QueuedFileWriter::write(qint64 offset, QByteArrayView bytes)
{
    std::unique_lock lock(m_mutex);
    while (!bytes.isEmpty()) {
        if (m_failed)
            return false;
        // A buffer holds one run of consecutive bytes.
        if (m_gathering.bytes && offset != m_gathering.offset + m_gathering.used)
            handOver(lock);
        if (!m_gathering.bytes) {
            if (!takeFreeBuffer(lock))
                return false;
            m_gathering.offset = offset;
            m_gathering.since = std::chrono::steady_clock::now();
            // The writing thread hands this buffer over by itself should the stream stall.
            m_changed.notify_all();
        }
        const qsizetype count = std::min(bytes.size(), kBufferSize - m_gathering.used);
        // The copy is the caller's own work; the writing thread touches only handed-over
        // buffers, so the lock need not be held for it.
        char *into = m_gathering.bytes.get() + m_gathering.used;
        // Marks the copy so the writing thread does not queue this buffer while bytes are still
        // landing in it.
        m_copying = true;
        lock.unlock();
        std::memcpy(into, bytes.data(), size_t(count));
        lock.lock();
        m_copying = false;
        m_gathering.used += count;
        offset += count;
        bytes = bytes.sliced(count);
        // The deadline check here catches a buffer whose time ran out during the copy, when the
        // writing thread could not take it.
        if (m_gathering.used == kBufferSize
            || std::chrono::steady_clock::now() - m_gathering.since >= kLongestGathering)
            handOver(lock);
    }
    return !m_failed;
}

bool QueuedFileWriter::drain()
{
    std::unique_lock lock(m_mutex);
    // A buffer taken but still empty stays with the caller; it holds nothing to write.
    if (m_gathering.bytes && m_gathering.used > 0)
        handOver(lock);
    // m_writing matters too: a block is popped from the queue before it is written, so an empty
    // queue alone does not mean the bytes are on disk.
    m_changed.wait(lock, [this] { return m_queued.empty() && !m_writing; });
    return !m_failed;
}

bool QueuedFileWriter::gatheringIsStale() const
{
    // Not during a copy, since the caller is still writing into the buffer.
    return m_gathering.bytes && m_gathering.used > 0 && !m_copying
        && std::chrono::steady_clock::now() - m_gathering.since >= kLongestGathering;
}

void QueuedFileWriter::awaitWork(std::unique_lock<std::mutex> &lock)
{
    while (!m_stopping && m_queued.empty()) {
        if (gatheringIsStale()) {
            handOver(lock);
            return;
        }
        // A buffer that has begun is watched until its deadline, a copy under way included:
        // the copy ends without a word to this thread. Past the deadline that copy's end
        // hands the buffer over itself.
        const auto deadline = m_gathering.since + kLongestGathering;
        // During a copy, a timed wait runs only until the deadline, and after it an untimed wait
        // follows; a buffer with bytes gets a timed wait; otherwise there is nothing to time.
        if (m_copying ? std::chrono::steady_clock::now() < deadline : m_gathering.used > 0)
            m_changed.wait_until(lock, deadline);
        else
            m_changed.wait(lock);
    }
}

void QueuedFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        awaitWork(lock);
        // The queue is empty here only when stopping, since awaitWork returns otherwise with a
        // queued or just-queued block.
        if (m_queued.empty())
            return;
        Block block = std::move(m_queued.front());
        m_queued.pop_front();
        m_writing = true;
        // After a failure, later blocks are skipped but their buffers still come back and
        // m_writing still clears, so drain and the destructor finish.
        const bool skip = m_failed;
        lock.unlock();
        if (const auto pause = writePauseForTesting.load(); pause > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        const bool written
            = skip || m_file.writeAt(block.offset, QByteArrayView(block.bytes.get(), block.used));
        if (written && !skip && m_observer)
            m_observer(block.offset, QByteArrayView(block.bytes.get(), block.used));
        lock.lock();
        m_writing = false;
        // Only the first failure's message is kept.
        if (!written && !m_failed) {
            m_failed = true;
            m_error = m_file.cannotWriteText();
        }
        m_free.push_back(std::move(block.bytes));
        // Posted at most once for each room() that found no buffer, and through m_callerContext,
        // so it runs on the caller's event loop.
        if (std::exchange(m_roomWanted, false) && m_roomHandler)
            QMetaObject::invokeMethod(&m_callerContext, m_roomHandler, Qt::QueuedConnection);
        m_changed.notify_all();
    }
}

} // namespace platform::file
