#pragma once

#include <QCryptographicHash>
#include <QFile>

// The SHA-1 of a whole file, read in pieces; empty when it cannot be read. Tests compare
// downloads with the served file through it.
inline QByteArray sha1OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}
