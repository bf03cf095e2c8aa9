/*
 * Writes one transfer's bytes into the target file through a queued writer that is created only
 * when the first byte must be written. When writeFrom lies past the stream's start, the incoming
 * bytes up to it are first compared with those already in the file, and any difference marks the
 * file as changed instead of writing. An optional digest sees every written byte through the
 * queue's observer and reads the bytes it missed from disk on completion, so completedEnd can
 * report a match or mismatch. observeWrites and expect must come before the first write; finish
 * drains the queue and reports the first failure.
 */
#include "DownloadWriter.h"

#include "StreamDigest.h"

#include "file/QueuedFileWriter.h"
#include "file/TargetFile.h"

#include <limits>

// writeFrom is raised to at least streamOffset, so a lower one means nothing is compared, and a
// writeBuffers of zero or less takes the queue's default; with stream offset 1000 and writeFrom
// 1200, the first 200 bytes are compared and writing begins at 1200.
DownloadWriter::DownloadWriter(
    platform::file::TargetFile &file, qint64 streamOffset, qint64 writeFrom, int writeBuffers)
    : m_file(file)
    , m_streamOffset(streamOffset)
    , m_writeFrom(std::max(streamOffset, writeFrom))
    , m_writeBuffers(writeBuffers > 0 ? writeBuffers : platform::file::QueuedFileWriter::kBufferCount)
    , m_position(streamOffset)
{
}

DownloadWriter::~DownloadWriter() = default;

bool DownloadWriter::finish()
{
    // The queue is drained even after a failure, but only the first failure's message is kept.
    if (m_queue && !m_queue->drain() && m_failure == Failure::None)
        return failLocally(m_queue->errorString());
    return m_failure == Failure::None;
}

qint64 DownloadWriter::room() const
{
    // Before the queue exists no bytes are waiting, so the room is unlimited.
    return m_queue ? m_queue->room() : std::numeric_limits<qint64>::max();
}

void DownloadWriter::setRoomHandler(std::function<void()> onRoom)
{
    // Kept so that a queue created later receives the same handler.
    m_onRoom = std::move(onRoom);
    if (m_queue)
        m_queue->setRoomHandler(m_onRoom);
}

void DownloadWriter::observeWrites(platform::file::QueuedFileWriter::WrittenObserver observer)
{
    // The observer is handed to the queue only when the queue is created, so setting it later
    // would not reach it.
    Q_ASSERT(!m_queue);
    m_observer = std::move(observer);
}

void DownloadWriter::expect(const QList<Checksum> &sums)
{
    Q_ASSERT(!m_queue);
    // An empty list means no digest, and completedEnd then reports completion without any check.
    m_digest = sums.isEmpty() ? nullptr : std::make_unique<StreamDigest>(sums);
}

QString DownloadWriter::mismatchMessage(const Checksum &expected, const QByteArray &actual)
{
    // Source::Server words the message as the sum the server sent; every other source as the one
    // expected.
    const QString whose = expected.source == Checksum::Source::Server ? QStringLiteral("the server sent")
                                                                      : QStringLiteral("expected");
    return QStringLiteral("The downloaded file's %1 sum is not the one %2.\r\n"
                          "Expected: %3\r\nActual:   %4\r\n\r\n"
                          "The file is kept, so you can judge it yourself.")
        .arg(expected.algorithmName(), whose, expected.hex(), QString::fromLatin1(actual.toHex()));
}

TransferEnd DownloadWriter::completedEnd(QString *log)
{
    // Without a digest there is nothing to check, so a drained or undrained queue makes no
    // difference to the result.
    if (!m_digest)
        return TransferEnd::completed();
    // Bytes that never passed the writing thread (a resume that had the whole file) are
    // read from disk here, once the queue has drained.
    if (m_queue)
        m_queue->drain();
    m_digest->catchUp(m_file, writtenEnd());
    return summedEnd(*m_digest, log);
}

TransferEnd DownloadWriter::summedEnd(StreamDigest &digest, QString *log)
{
    // A mismatch carrying a reason in why ends as a local file failure with that reason; one
    // without is a real difference, logged and reported as ChecksumMismatch.
    const std::optional<StreamDigest::Mismatch> mismatch = digest.firstMismatch();
    if (!mismatch) {
        if (log)
            *log = QStringLiteral("Checksum: %1 matches.\r\n").arg(digest.matchedText());
        return TransferEnd::completed();
    }
    if (!mismatch->why.isEmpty())
        return TransferEnd::failed(TransferCause::LocalFile, mismatch->why);
    const QString message = mismatchMessage(mismatch->expected, mismatch->actual);
    if (log)
        *log = message + QStringLiteral("\r\n");
    return TransferEnd::failed(TransferCause::ChecksumMismatch, message);
}

bool DownloadWriter::failLocally(const QString &reason)
{
    // Always returns false, so callers can return its result directly.
    m_failure = Failure::Write;
    m_error = reason;
    return false;
}

QString DownloadWriter::changedMessage()
{
    return QStringLiteral("The file on the server has changed since the partial download.");
}

void DownloadWriter::refuse(const QString &reason)
{
    // Lets a check outside the writer stop it: later take calls return false and finish reports
    // this reason.
    failLocally(reason);
}

TransferEnd DownloadWriter::changedEnd()
{
    TransferEnd end = TransferEnd::failed(TransferCause::FileChanged, changedMessage());
    // offerRestart lets the caller propose starting the download over, as the partial file no
    // longer fits the server's.
    end.offerRestart = true;
    return end;
}

TransferEnd DownloadWriter::failureEnd() const
{
    if (m_failure == Failure::Changed)
        return changedEnd();
    return TransferEnd::failed(TransferCause::LocalFile, m_error);
}

QString DownloadWriter::checkReport(const DownloadWriter &writer)
{
    // For a changed file only the offset is reported; on success verifyLength() gives the span
    // that was compared.
    if (writer.failure() == Failure::Changed)
        return QStringLiteral(
            "Resume check: the server's bytes before offset %1 differ from the partial file; "
            "nothing was written.\r\n")
            .arg(writer.m_writeFrom);
    return QStringLiteral(
        "Resume check: the %1 bytes before offset %2 match the server's file; continuing.\r\n")
        .arg(writer.verifyLength())
        .arg(writer.m_writeFrom);
}

bool DownloadWriter::take(QByteArrayView bytes)
{
    // Once any failure is recorded, every further call is refused without touching the file.
    if (m_failure != Failure::None)
        return false;
    // Example: at position 1000 with writeFrom 1200, a 300-byte piece has its first 200 bytes
    // compared and the remaining 100 written at offset 1200.
    if (m_position < m_writeFrom) {
        const qsizetype compared = qsizetype(std::min<qint64>(bytes.size(), m_writeFrom - m_position));
        if (!compare(bytes.first(compared)))
            return false;
        m_position += compared;
        bytes = bytes.sliced(compared);
        if (bytes.isEmpty())
            return true;
    }
    // The digest is wrapped around any observer, so both see each write with its file offset.
    if (!m_queue) {
        platform::file::QueuedFileWriter::WrittenObserver observer = m_observer;
        if (m_digest) {
            observer = [digest = m_digest.get(), file = &m_file, also = m_observer](
                           qint64 offset, QByteArrayView written) {
                digest->add(*file, offset, written);
                if (also)
                    also(offset, written);
            };
        }
        m_queue
            = std::make_unique<platform::file::QueuedFileWriter>(m_file, std::move(observer), m_writeBuffers);
        m_queue->setRoomHandler(m_onRoom);
    }
    // m_position advances only after a successful write, so it stays the next file offset.
    if (!m_queue->write(m_position, bytes))
        return failLocally(m_queue->errorString());
    m_position += bytes.size();
    return true;
}

bool DownloadWriter::compare(QByteArrayView bytes)
{
    // The span from streamOffset to writeFrom is read from the file once, on the first comparison;
    // later calls compare slices of it.
    if (m_expected.isNull() && !m_file.readAt(m_streamOffset, m_writeFrom - m_streamOffset, &m_expected)) {
        return failLocally(QStringLiteral("Cannot read \"%1\": %2").arg(m_file.path(), m_file.errorString()));
    }
    // A file shorter than the compared span also counts as changed, since the slice would run past
    // the bytes that were read.
    const qint64 at = m_position - m_streamOffset;
    if (at + bytes.size() > m_expected.size()
        || QByteArrayView(m_expected).sliced(at, bytes.size()) != bytes) {
        m_failure = Failure::Changed;
        m_error = changedMessage();
        return false;
    }
    return true;
}
