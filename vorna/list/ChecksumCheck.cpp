/*
 * Runs one checksum verification at a time on a worker QThread and reports the verdict through
 * finished() on this object's thread. The cancel flag is atomic and shared with the worker through
 * verifyFile. The thread pointer also serves as the running flag: it is set in start and cleared
 * in the finished slot.
 */
#include "ChecksumCheck.h"

#include <QFileInfo>
#include <QThread>

ChecksumCheck::ChecksumCheck(QObject *parent)
    : QObject(parent)
{
}

ChecksumCheck::~ChecksumCheck()
{
    if (m_thread) {
        cancel();
        // The destructor waits, so the worker never writes m_verdict or reads m_cancelled after
        // the object is gone.
        m_thread->wait();
        delete m_thread;
    }
}

std::optional<Checksum> ChecksumCheck::sumGiven(
    const QString &pasted, const QString &sumsPath, const QString &filePath, QString *why)
{
    const QString name = QFileInfo(filePath).fileName();
    if (!pasted.trimmed().isEmpty())
        return checksumtext::sumFor(pasted, name, why);
    if (!sumsPath.isEmpty())
        return checksumtext::sumFromFile(sumsPath, name, why);
    *why = QStringLiteral("Paste a sum, or choose a sums file that names \"%1\".").arg(name);
    return std::nullopt;
}

bool ChecksumCheck::start(const QString &path, const Checksum &expected)
{
    // A second start while a check runs is refused, not queued.
    if (m_thread)
        return false;
    m_cancelled = false;
    m_thread = QThread::create(
        [this, path, expected] { m_verdict = checksumtext::verifyFile(path, expected, &m_cancelled); });
    // Told on this object's thread once the reading thread has ended.
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        emit finished(m_verdict);
    });
    m_thread->start();
    return true;
}

void ChecksumCheck::cancel()
{
    m_cancelled = true;
}
