#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::file {

class TargetFile;

// Writes a stream of bytes at their offsets in one file on a thread of its own, so the
// thread that reads the network goes on while the disk works. The bytes are gathered into
// a few large buffers that are reused (memory stays the same whatever the peer sends and
// however far the disk lags), written in the order given, and the first failure stops
// every later write and is kept for the caller.
class QueuedFileWriter {
public:
    static constexpr qsizetype kBufferSize = 256 * 1024;
    static constexpr int kBufferCount = 8; // unless told fewer
    static constexpr int kFewestBuffers = 2; // one gathering while one is written
    // A slow or stalled stream does not wait in memory for a buffer to fill: bytes gathered
    // for this long go to the disk, whether more come or not.
    static constexpr std::chrono::milliseconds kLongestGathering { 500 };

    // Sees each run of bytes once it is on disk, on the writing thread, in the order written.
    using WrittenObserver = std::function<void(qint64 offset, QByteArrayView bytes)>;

    // bufferCount (kFewestBuffers to kBufferCount) bounds the memory the bytes may wait in:
    // writers of one file that several connections share take fewer each.
    explicit QueuedFileWriter(
        TargetFile &file, WrittenObserver observer = {}, int bufferCount = kBufferCount);
    // Waits until every byte given is written (or refused).
    ~QueuedFileWriter();
    QueuedFileWriter(const QueuedFileWriter &) = delete;
    QueuedFileWriter &operator=(const QueuedFileWriter &) = delete;

    // Queues bytes for offset; waits while every buffer is queued. False once a write failed.
    bool write(qint64 offset, QByteArrayView bytes);
    // How many bytes a write could take now without waiting. 0 while no buffer is free:
    // the writing thread has buffers to finish then, and the room handler runs once on
    // this thread's event loop as soon as one of them is free again.
    qint64 room() const;
    void setRoomHandler(std::function<void()> handler);
    // Writes what is still gathered and waits until all is on disk; false when a write failed.
    bool drain();
    QString errorString() const;

    // Makes every writing thread of the process pause this long before each write, as a
    // disk far slower than the network would: tests see the reader held back and resumed.
    static void setWritePauseForTesting(std::chrono::milliseconds pause);

private:
    struct Block {
        qint64 offset = 0;
        qsizetype used = 0;
        std::unique_ptr<char[]> bytes;
        std::chrono::steady_clock::time_point since;
    };

    void run();
    // The writing thread waits for work: a queued buffer, the end, or the gathering buffer
    // growing stale.
    void awaitWork(std::unique_lock<std::mutex> &lock);
    bool gatheringIsStale() const;
    void handOver(std::unique_lock<std::mutex> &lock);
    bool takeFreeBuffer(std::unique_lock<std::mutex> &lock);
    // Buffers neither queued nor gathering: free ones and those not made yet.
    qsizetype idleBuffers() const { return qsizetype(m_free.size()) + m_bufferCount - m_allocated; }

    TargetFile &m_file;
    const WrittenObserver m_observer;
    const int m_bufferCount;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<char[]>> m_free;
    int m_allocated = 0; // buffers are made as they are first needed
    std::deque<Block> m_queued; // handed to the writing thread, in order
    Block m_gathering; // being filled by the caller
    bool m_copying = false; // the caller copies into m_gathering without the lock
    bool m_writing = false;
    bool m_stopping = false;
    bool m_failed = false;
    QString m_error;
    mutable bool m_roomWanted = false;
    std::function<void()> m_roomHandler;
    // Lives on the caller's thread: the room handler is queued to it, and dies with it.
    QObject m_callerContext;
    std::thread m_thread;
};

} // namespace platform::file
