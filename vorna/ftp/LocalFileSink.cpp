/*
 * Opens the file lazily on the first take or finish, writes each piece at a running offset, and
 * keeps the system's reason for any failure.
 */
#include "LocalFileSink.h"

LocalFileSink::LocalFileSink(const QString &path, qint64 startPoint)
    : m_path(path)
    , m_startPoint(qMax<qint64>(startPoint, 0))
    , m_offset(m_startPoint)
{
}

bool LocalFileSink::fail()
{
    m_error = m_file.errorString();
    return false;
}

bool LocalFileSink::open()
{
    if (m_file.isOpen())
        return true;
    if (!m_file.open(m_path))
        return fail();
    // Only start point 0 truncates the file; a resumed download keeps the bytes already there.
    if (m_startPoint == 0 && !m_file.truncate())
        return fail();
    return true;
}

bool LocalFileSink::take(QByteArrayView bytes)
{
    if (!open() || !m_file.writeAt(m_offset, bytes))
        return fail();
    // For example, start point 100 plus a 50-byte piece puts the next piece at offset 150.
    m_offset += bytes.size();
    return true;
}

bool LocalFileSink::finish()
{
    if (!open() || !m_file.close())
        return fail();
    return true;
}
