/*
 * Two entries are equal only when all eight fields match, including path, permissions, owner and
 * group.
 */
#include "CFTPFile.h"

bool CFTPFile::operator==(const CFTPFile &other) const
{
    return m_isDirectory == other.m_isDirectory && m_fileSize == other.m_fileSize
        && m_lastWriteTime == other.m_lastWriteTime && m_filename == other.m_filename
        && m_filePath == other.m_filePath && m_permissions == other.m_permissions && m_owner == other.m_owner
        && m_group == other.m_group;
}
