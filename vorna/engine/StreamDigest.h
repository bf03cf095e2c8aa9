#pragma once

#include "Checksum.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::file {
class TargetFile;
}

// The sums of a target file from its first byte, built as the file is written: the bytes of
// the stream in their order, and the part of the file before the stream (what a resume
// continues) read from disk once. One hash runs for each algorithm that an expected sum
// names. Not thread-safe: the writer's thread feeds it while the transfer runs, and the
// transfer's thread reads it once the writer has drained.
class StreamDigest {
public:
    explicit StreamDigest(const QList<Checksum> &expected);
    ~StreamDigest();

    // Adds the bytes at offset, first reading from file what lies between the bytes hashed
    // so far and offset. Bytes behind what was hashed already spoil the sum (a stream runs
    // forwards only).
    void add(platform::file::TargetFile &file, qint64 offset, QByteArrayView bytes);
    // Reads from file what lies between the bytes hashed so far and end.
    void catchUp(platform::file::TargetFile &file, qint64 end);
    qint64 hashedEnd() const { return m_hashedEnd; }
    // The file could not be read: the sums are unknown.
    bool failed() const { return !m_readError.isEmpty(); }

    // After catchUp to the file's end: the first expected sum the file does not have, with
    // the sum it has instead, or none when all match. A file that could not be read fails
    // with the reason in why.
    struct Mismatch {
        Checksum expected;
        QByteArray actual; // raw digest; empty when the file could not be read
        QString why; // the reason it could not be read
    };
    std::optional<Mismatch> firstMismatch();
    // The sums that matched, for the event log: "SHA-256 (given)".
    QString matchedText() const;

private:
    struct Running;

    QList<Checksum> m_expected;
    std::vector<std::unique_ptr<Running>> m_hashes;
    qint64 m_hashedEnd = 0;
    QString m_readError;
};
