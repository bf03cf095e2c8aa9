/*
 * Relays a growing temporary file to standard output. copyNew reads from m_copied onward with
 * pread, which leaves the file position alone, writes each piece in full and advances m_copied, so
 * repeated calls send each byte once. A failed write marks the copy invalid, and every later call
 * returns false.
 */
#include "StandardOutputCopy.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char *data, qint64 size, QString *error)
{
    // Short writes loop until all is written, and a write interrupted by a signal is retried.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = QStringLiteral("Cannot write to standard output: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

StandardOutputCopy::StandardOutputCopy()
    : m_file(QDir::temp().filePath(QStringLiteral("vorna-get-XXXXXX")))
{
    m_valid = m_file.open();
    if (!m_valid)
        m_error = QStringLiteral("Cannot make a temporary file in %1: %2")
                      .arg(QDir::tempPath(), m_file.errorString());
}

bool StandardOutputCopy::copyNew()
{
    if (!m_valid)
        return false;
    // The transfer writes the file from its start without gaps, so every byte before the
    // file's end is final.
    char buffer[256 * 1024];
    for (;;) {
        const ssize_t got = ::pread(m_file.handle(), buffer, sizeof buffer, off_t(m_copied));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means everything written so far has gone out; the next call resumes from
        // m_copied.
        if (got <= 0)
            return true;
        if (!writeAll(STDOUT_FILENO, buffer, got, &m_error)) {
            m_valid = false;
            return false;
        }
        m_copied += got;
    }
}
