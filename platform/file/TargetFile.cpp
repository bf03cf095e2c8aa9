/*
 * Holds one POSIX descriptor for a download target. open takes a non-blocking exclusive flock on
 * regular files. openCreatingLater defers creation until the first call that changes the disk.
 * Every failure records the strerror text and the errno through fail. Writes and reads loop over
 * pwrite and pread at explicit offsets, so no file position is kept. Reservation uses fallocate
 * with FALLOC_FL_KEEP_SIZE, and close trims it back to the current length.
 */
#include "TargetFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform::file {

TargetFile::~TargetFile()
{
    close();
}

bool TargetFile::fail(int error)
{
    // fail always returns false, so callers end with "return fail(errno)".
    m_error = QString::fromLocal8Bit(std::strerror(error));
    m_errorNumber = error;
    return false;
}

QString TargetFile::cannotWriteText() const
{
    return QStringLiteral("Cannot write to \"%1\": %2").arg(m_path, m_error);
}

bool TargetFile::open(const QString &path)
{
    // Closing first releases any descriptor and lock from an earlier open.
    close();
    m_error.clear();
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    // No O_TRUNC, so a resume keeps the bytes already there; the 0666 mode is still narrowed by
    // the umask.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno);
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    m_device = !S_ISREG(info.st_mode);
    m_reserved = false;
    // Any number of downloads may write into /dev/null.
    if (!m_device && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // A lock held elsewhere gets its own message instead of the system's text.
        if (error == EWOULDBLOCK) {
            m_error = QStringLiteral("Another download is writing to this file.");
            return false;
        }
        return fail(error);
    }
    m_fd = fd;
    return true;
}

bool TargetFile::openCreatingLater(const QString &path)
{
    if (QFileInfo::exists(path))
        return open(path);
    close();
    m_error.clear();
    m_path = path;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Needs write and search permission on the folder, so a folder that cannot take a new file
    // fails now rather than at the first write.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return fail(errno);
    m_createLater = true;
    return true;
}

bool TargetFile::moveBeforeCreating(const QString &path)
{
    if (!m_createLater)
        return false;
    m_path = path;
    return true;
}

bool TargetFile::createIfLater()
{
    if (!m_createLater)
        return true;
    // The lock comes with the creation: another download that made the file meanwhile
    // holds it, and this one is refused with the file as the other left it.
    return open(m_path);
}

qint64 TargetFile::length()
{
    // A file not created yet reads as empty.
    if (m_createLater)
        return 0;
    struct stat info { };
    if (::fstat(m_fd, &info) != 0)
        return fail(errno), -1;
    return info.st_size;
}

bool TargetFile::truncate()
{
    if (!createIfLater())
        return false;
    return m_device || ::ftruncate(m_fd, 0) == 0 || fail(errno);
}

bool TargetFile::reserve(qint64 size)
{
    // A size of zero or less leaves nothing to reserve.
    if (size <= 0 || m_device)
        return true;
    if (!createIfLater())
        return false;
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
        m_reserved = true;
        return true;
    }
    const int error = errno;
    // These errors mean the file system offers no reservation; this is not a failure, and
    // m_reserved stays false, so close trims nothing.
    if (error == EOPNOTSUPP || error == ENOSYS || error == ENODEV || error == EINVAL)
        return true;
    return fail(error);
}

bool TargetFile::writeAt(qint64 offset, QByteArrayView bytes)
{
    if (!createIfLater())
        return false;
    const char *data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        // pwrite may write fewer bytes than asked; the loop resumes at the advanced offset, and an
        // interrupted call (EINTR) is simply repeated.
        const ssize_t written = ::pwrite(m_fd, data, size_t(left), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += written;
        offset += written;
        left -= written;
    }
    return true;
}

bool TargetFile::readAt(qint64 offset, qint64 size, QByteArray *out)
{
    if (m_createLater) {
        out->clear();
        return true;
    }
    out->resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, out->data() + done, size_t(size - done), off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out->clear();
            return fail(errno);
        }
        // Zero bytes means end of file: asking for 100 bytes at offset 950 of a 1000-byte file
        // gives 50.
        if (got == 0)
            break;
        done += got;
    }
    out->resize(done);
    return true;
}

bool TargetFile::close()
{
    // A deferred file has nothing on disk to close, so only the path stays.
    m_createLater = false;
    if (m_fd < 0)
        return true;
    // A transfer that ended early leaves a part that holds no more disk than its bytes:
    // setting the length it has frees the blocks reserved beyond it. The bytes stay as
    // they are whether that works or not.
    if (std::exchange(m_reserved, false)) {
        struct stat info { };
        if (::fstat(m_fd, &info) == 0) {
            [[maybe_unused]] const int released = ::ftruncate(m_fd, info.st_size);
        }
    }
    const int fd = std::exchange(m_fd, -1);
    return ::close(fd) == 0 || fail(errno);
}

} // namespace platform::file
