#pragma once

#include <QByteArray>
#include <QString>

namespace tragget {

// A destination file written in one go, with the platform's error code of a failing
// step (ERROR_PATH_NOT_FOUND 3, ERROR_ACCESS_DENIED 5, ERROR_DISK_FULL 112 ...), as the
// save methods report them.
class LocalFile {
public:
    ~LocalFile();

    // Whether an ordinary file of that name exists; folders do not count.
    static bool exists(const QString &path);

    // Creates or opens the file for writing and empties it.
    bool create(const QString &path);
    // Writes the whole block; false when fewer bytes went out.
    bool write(const QByteArray &bytes);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // The code of the last failing step, in the platform's numbering.
    qint32 lastError() const { return m_lastError; }
    // The errno of the last failing step, for reports in the run-time numbering.
    int lastErrno() const { return m_errno; }

private:
    void fail(int err);

    int m_fd = -1;
    qint32 m_lastError = 0;
    int m_errno = 0;
};

} // namespace tragget
