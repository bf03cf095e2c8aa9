#pragma once

#include "TransferOutcome.h"
#include "file/ByteSink.h"

#include <QByteArray>

#include <algorithm>

namespace platform::file {
class TargetFile;
}

// The bytes of one answer from the server, put where they belong in the target file.
// The stream starts at streamOffset; bytes below writeFrom are compared with what the file
// holds there, and nothing at all is written until every one of them matched.
class DownloadWriter : public platform::file::ByteSink {
public:
    enum class Failure { None, Changed, Write };

    DownloadWriter(platform::file::TargetFile &file, qint64 streamOffset, qint64 writeFrom);

    bool take(QByteArrayView bytes) override;
    QString errorString() const override { return m_error; }

    Failure failure() const { return m_failure; }
    // The offset of the next byte of the stream.
    qint64 position() const { return m_position; }
    // Where the written part of the file ends: writeFrom until the first byte is written.
    qint64 writtenEnd() const { return std::max(m_position, m_writeFrom); }
    // Every byte to be compared has come and matched (true at once when there are none).
    bool verified() const { return m_position >= m_writeFrom; }
    qint64 verifyLength() const { return m_writeFrom - m_streamOffset; }
    // There was a span to compare and its outcome is known: every byte matched, or one differed.
    bool checkDecided() const { return verifyLength() > 0 && (verified() || m_failure == Failure::Changed); }
    // How the transfer ends after a failure: a changed server file offers a fresh download.
    TransferEnd failureEnd() const;

    // Makes every later take fail with reason: a check made outside the stream (the disk
    // space for the file) refused the transfer.
    void refuse(const QString &reason);

    static QString changedMessage();
    // The event log's line on the comparison, once it is decided.
    static QString checkReport(const DownloadWriter &writer);

private:
    bool compare(QByteArrayView bytes);

    platform::file::TargetFile &m_file;
    qint64 m_streamOffset;
    qint64 m_writeFrom;
    qint64 m_position;
    QByteArray m_expected; // the file's bytes of the compared span, read once
    Failure m_failure = Failure::None;
    QString m_error;
};
