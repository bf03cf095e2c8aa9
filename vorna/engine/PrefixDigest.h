#pragma once

#include "Checksum.h"
#include "StreamDigest.h"

#include <QList>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform::file {
class TargetFile;
}

// The sums of a file that several writers fill at once, each its own part: a thread of its
// own hashes the file from its first byte on as far as it is written without a gap,
// reading back from the disk what the writers report written. Once the last byte is on
// disk only what lies past the first gap is left to hash, so pieces fetched nearly in the
// file's order are summed nearly as they come. The memory stays the same whatever the file.
class PrefixDigest {
public:
    // file stays open while this lives; it is only read.
    PrefixDigest(const QList<Checksum> &sums, platform::file::TargetFile &file);
    ~PrefixDigest();
    PrefixDigest(const PrefixDigest &) = delete;
    PrefixDigest &operator=(const PrefixDigest &) = delete;

    // The bytes from offset on, length of them, are on disk. From any thread; nothing once
    // closed.
    void written(qint64 offset, qint64 length);
    // Stops hashing (within one read) and waits for the thread: the file is not read after
    // this, and done does not run.
    void close();
    // Runs done once, on context's thread, when every byte before end is on disk and hashed,
    // or reading the file failed.
    void whenHashedTo(qint64 end, QObject *context, std::function<void()> done);
    // The sums, once done has run: nothing hashes any more.
    StreamDigest &sums() { return m_digest; }

private:
    void run();
    // The end of the bytes written without a gap from the hashed end; under m_mutex.
    qint64 writtenEnd() const;

    platform::file::TargetFile &m_file;
    StreamDigest m_digest; // the thread's alone until done runs
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<qint64, qint64> m_written; // start to end of the runs on disk, none touching
    qint64 m_hashedEnd = 0;
    qint64 m_goal = -1;
    QObject *m_context = nullptr;
    std::function<void()> m_done;
    bool m_told = false; // done has been sent
    bool m_ending = false;
    std::thread m_thread; // last: it starts once the rest is made
};
