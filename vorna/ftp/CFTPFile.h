/*
 * Holds one directory-listing entry as plain values, with a getter and a setter for each field. A
 * default entry is a zero-size file, not a directory, with empty texts and an invalid time.
 * Entries copy by value and compare field by field through operator==.
 */
#pragma once

#include <QDateTime>
#include <QString>

// One entry of a directory listing. Every property reads and writes; an unset
// LastWriteTime is an invalid QDateTime.
class CFTPFile {
public:
    bool IsDirectory() const { return m_isDirectory; }
    void setIsDirectory(bool vData) { m_isDirectory = vData; }
    // 64-bit: listings name files beyond 2 GiB.
    qint64 FileSize() const { return m_fileSize; }
    void setFileSize(qint64 vData) { m_fileSize = vData; }
    QDateTime LastWriteTime() const { return m_lastWriteTime; }
    void setLastWriteTime(const QDateTime &vData) { m_lastWriteTime = vData; }
    QString Filename() const { return m_filename; }
    void setFilename(const QString &vData) { m_filename = vData; }
    QString FilePath() const { return m_filePath; }
    void setFilePath(const QString &vData) { m_filePath = vData; }
    QString Permissions() const { return m_permissions; }
    void setPermissions(const QString &vData) { m_permissions = vData; }
    QString Owner() const { return m_owner; }
    void setOwner(const QString &vData) { m_owner = vData; }
    QString Group() const { return m_group; }
    void setGroup(const QString &vData) { m_group = vData; }

    bool operator==(const CFTPFile &other) const;

private:
    bool m_isDirectory = false;
    // Zero until set, so an entry whose size was never given reads as empty.
    qint64 m_fileSize = 0;
    QDateTime m_lastWriteTime;
    QString m_filename;
    QString m_filePath;
    QString m_permissions;
    QString m_owner;
    QString m_group;
};
