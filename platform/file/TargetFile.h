#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform::file {

// The local file a download writes, held open for the whole download. It is opened
// without shortening it (a resume writes into it in place) and locked against a second
// download into the same file, every write is checked as it is made, and every failure
// keeps the system's own reason ("No space left on device"). A device (/dev/null) is
// written as it is: never locked, shortened or reserved.
class TargetFile {
public:
    TargetFile() = default;
    ~TargetFile();
    TargetFile(const TargetFile &) = delete;
    TargetFile &operator=(const TargetFile &) = delete;

    // Opens or creates path for reading and writing and takes an exclusive advisory lock
    // on it. Fails, with nothing changed on disk, when another download holds the lock.
    bool open(const QString &path);
    // As open, but a path that does not exist yet is only created by the first call that
    // changes the disk (truncate, reserve, writeAt), so a download the server refuses
    // leaves nothing behind. Fails at once when the folder cannot take a new file.
    bool openCreatingLater(const QString &path);
    // Another path for a file opened by openCreatingLater that is not on disk yet; false,
    // with nothing changed, once it is (a file that holds bytes is never moved).
    bool moveBeforeCreating(const QString &path);
    bool isOpen() const { return m_fd >= 0 || m_createLater; }
    // Open with the file on disk (not waiting to create it).
    bool isOnDisk() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // The file's length on disk now.
    qint64 length();
    // Drops every byte, for a download that starts over.
    bool truncate();
    // Reserves disk space for a file of size bytes without changing its length, so a full
    // disk shows before the first byte arrives. Succeeds where the file system offers no
    // reservation: the checked writes still catch a full disk then. The close gives back
    // what the writes did not fill.
    bool reserve(qint64 size);
    // Writes all of bytes at offset.
    bool writeAt(qint64 offset, QByteArrayView bytes);
    // Reads size bytes at offset; fewer when the file ends before.
    bool readAt(qint64 offset, qint64 size, QByteArray *out);
    // Gives back the reserved space beyond the file's length, releases the lock and closes;
    // false when the system reports a failure at the close.
    bool close();

    QString errorString() const { return m_error; }
    // The system's number of the last failure (errno), 0 when there was none.
    int errorNumber() const { return m_errorNumber; }
    // The last failure as a user reads it: "Cannot write to "path": reason".
    QString cannotWriteText() const;

private:
    bool fail(int error);
    bool createIfLater();

    int m_fd = -1;
    bool m_createLater = false; // held by path only, nothing on disk yet
    bool m_device = false; // not a regular file
    bool m_reserved = false; // space beyond the length may be held
    QString m_path;
    QString m_error;
    int m_errorNumber = 0;
};

} // namespace platform::file
