#include "LocalFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tragget {

namespace {

// errno in the numbering the control's callers know from the original platform.
qint32 platformCode(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return 3; // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5; // ERROR_ACCESS_DENIED
    case EROFS:
        return 19; // ERROR_WRITE_PROTECT
    case ENOSPC:
    case EDQUOT:
        return 112; // ERROR_DISK_FULL
    case ENAMETOOLONG:
        return 206; // ERROR_FILENAME_EXCED_RANGE
    case EMFILE:
    case ENFILE:
        return 4; // ERROR_TOO_MANY_OPEN_FILES
    default:
        return 31; // ERROR_GEN_FAILURE
    }
}

} // namespace

LocalFile::~LocalFile()
{
    close();
}

bool LocalFile::exists(const QString &path)
{
    // No hidden or system attributes here: every ordinary file counts, so a file whose
    // name starts with "." is never overwritten unasked.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool LocalFile::create(const QString &path)
{
    close();
    const QByteArray native = QFile::encodeName(path);
    m_fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    return true;
}

bool LocalFile::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        done += n;
    }
    return true;
}

void LocalFile::close()
{
    if (m_fd >= 0) {
        if (::close(m_fd) != 0)
            fail(errno);
        m_fd = -1;
    }
}

void LocalFile::fail(int err)
{
    m_errno = err;
    m_lastError = platformCode(err);
}

} // namespace tragget
