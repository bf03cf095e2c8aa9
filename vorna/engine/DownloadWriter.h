#pragma once

#include "Checksum.h"
#include "TransferOutcome.h"
#include "file/ByteSink.h"
#include "file/QueuedFileWriter.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <functional>
#include <memory>

class StreamDigest;

namespace platform::file {
class TargetFile;
} // namespace platform::file

// The bytes of one answer from the server, put where they belong in the target file.
// The stream starts at streamOffset; bytes below writeFrom are compared with what the file
// holds there, and nothing at all is written until every one of them matched. The writes
// run behind the stream on a thread of their own: a write that fails there shows at the
// next take or at finish, and the writer's end waits until all it took is on disk.
class DownloadWriter : public platform::file::ByteSink {
public:
    enum class Failure { None, Changed, Write };

    // writeBuffers: how many buffers the bytes may wait in for the disk; 0 for the writing
    // thread's usual number.
    DownloadWriter(
        platform::file::TargetFile &file, qint64 streamOffset, qint64 writeFrom, int writeBuffers = 0);
    ~DownloadWriter() override;

    bool take(QByteArrayView bytes) override;
    QString errorString() const override { return m_error; }

    // Waits until every byte taken is on disk; false (with the failure set) when a write
    // failed. Nothing may be called complete before this said yes.
    bool finish();
    // The sums the whole file must have; before the first take. The writing thread hashes
    // the bytes as it writes them, and the part of the file before the stream once.
    void expect(const QList<Checksum> &sums);
    bool expectsSums() const { return m_digest != nullptr; }
    // Sees each run of bytes once it is on disk, on the writing thread; before the first take.
    void observeWrites(platform::file::QueuedFileWriter::WrittenObserver observer);
    // How a transfer whose every byte came ends, once finish said yes: completed, or failed
    // for a sum that does not match (the file stays for the user to judge). log, when
    // given, gets the line that tells which sums were checked.
    TransferEnd completedEnd(QString *log = nullptr);
    static QString mismatchMessage(const Checksum &expected, const QByteArray &actual);
    // The same for sums taken to the file's end elsewhere.
    static TransferEnd summedEnd(StreamDigest &digest, QString *log = nullptr);

    // How many bytes a take could hand the disk now without waiting. At 0, onRoom runs on
    // this thread's event loop once there is room again.
    qint64 room() const;
    void setRoomHandler(std::function<void()> onRoom);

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
    // The end of a transfer whose server file is no longer the one the part on disk came from.
    static TransferEnd changedEnd();
    // The event log's line on the comparison, once it is decided.
    static QString checkReport(const DownloadWriter &writer);

private:
    bool compare(QByteArrayView bytes);
    bool failLocally(const QString &reason);

    platform::file::TargetFile &m_file;
    qint64 m_streamOffset;
    qint64 m_writeFrom;
    int m_writeBuffers;
    qint64 m_position;
    QByteArray m_expected; // the file's bytes of the compared span, read once
    Failure m_failure = Failure::None;
    QString m_error;
    std::function<void()> m_onRoom;
    std::unique_ptr<StreamDigest> m_digest; // fed on the writing thread
    platform::file::QueuedFileWriter::WrittenObserver m_observer;
    std::unique_ptr<platform::file::QueuedFileWriter> m_queue; // made at the first write
};
