#pragma once

#include <QCryptographicHash>
#include <QFile>

// The SHA-1 of a file, or of its first length bytes, read in pieces; empty when it cannot
// be read. Tests compare downloads (and the part a stopped one left) with the served file.
inline QByteArray sha1OfFile(const QString &path, qint64 length = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    qint64 left = length < 0 ? file.size() : length;
    while (left > 0) {
        const QByteArray block = file.read(qMin<qint64>(left, 1 << 20));
        if (block.isEmpty())
            break;
        hash.addData(block);
        left -= block.size();
    }
    return hash.result();
}
