/*
 * Hashes a target file in order from its first byte, with one running hash for each distinct
 * algorithm that the expected sums name. add first calls catchUp, which reads from disk any bytes
 * between what was hashed and the new offset, then feeds in the new bytes. A read failure or an
 * out-of-order offset is recorded once and stops all further hashing. firstMismatch finishes each
 * hash when first asked and compares it with the expected sums in their given order.
 */
#include "StreamDigest.h"

#include "DigestHash.h"
#include "file/TargetFile.h"

#include <QStringList>

#include <algorithm>

namespace {
// The part before the stream is read in pieces of this size: a resumed file of many GiB
// needs no more memory than a fresh one.
constexpr qint64 kReadPiece = 1024 * 1024;
} // namespace

// Pairs an algorithm with its hash and keeps the finished digest once it has been taken.
struct StreamDigest::Running {
    explicit Running(QCryptographicHash::Algorithm a)
        : algorithm(a)
        , hash(a)
    {
    }
    QCryptographicHash::Algorithm algorithm;
    DigestHash hash;
    QByteArray result;
};

StreamDigest::StreamDigest(const QList<Checksum> &expected)
    : m_expected(expected)
{
    // Expected sums of the same algorithm share one hash: a given SHA-256 and one sent by the
    // server run a single SHA-256.
    for (const Checksum &sum : expected) {
        const bool known = std::any_of(m_hashes.begin(), m_hashes.end(),
            [&](const std::unique_ptr<Running> &running) { return running->algorithm == sum.algorithm; });
        if (!known)
            m_hashes.push_back(std::make_unique<Running>(sum.algorithm));
    }
}

StreamDigest::~StreamDigest() = default;

void StreamDigest::catchUp(platform::file::TargetFile &file, qint64 end)
{
    QByteArray piece;
    // Once m_readError is set, every later call reads and hashes nothing.
    while (m_readError.isEmpty() && m_hashedEnd < end) {
        // A read that succeeds but returns nothing means the file ends before end; with no error
        // string, this is reported as "the file is shorter".
        if (!file.readAt(m_hashedEnd, std::min(kReadPiece, end - m_hashedEnd), &piece) || piece.isEmpty()) {
            m_readError = QStringLiteral("Cannot read \"%1\" to check its sum: %2")
                              .arg(file.path(),
                                  file.errorString().isEmpty() ? QStringLiteral("the file is shorter")
                                                               : file.errorString());
            return;
        }
        for (const auto &running : m_hashes)
            running->hash.addData(piece);
        m_hashedEnd += piece.size();
    }
}

void StreamDigest::add(platform::file::TargetFile &file, qint64 offset, QByteArrayView bytes)
{
    catchUp(file, offset);
    if (!m_readError.isEmpty())
        return;
    // After catchUp, m_hashedEnd is at least offset, so a smaller offset means bytes already
    // hashed came again.
    if (offset != m_hashedEnd) {
        m_readError = QStringLiteral("The bytes of \"%1\" were not written in order; its sum is unknown.")
                          .arg(file.path());
        return;
    }
    for (const auto &running : m_hashes)
        running->hash.addData(bytes);
    m_hashedEnd += bytes.size();
}

std::optional<StreamDigest::Mismatch> StreamDigest::firstMismatch()
{
    for (const Checksum &sum : m_expected) {
        // A read error makes the first expected sum the mismatch, with an empty actual digest and
        // the reason in why.
        if (!m_readError.isEmpty())
            return Mismatch { sum, {}, m_readError };
        for (const auto &running : m_hashes) {
            if (running->algorithm != sum.algorithm)
                continue;
            // The result is kept, so a second call compares the same digest without finishing the
            // hash again.
            if (running->result.isEmpty())
                running->result = running->hash.result();
            if (running->result != sum.digest)
                return Mismatch { sum, running->result, {} };
        }
    }
    return std::nullopt;
}

QString StreamDigest::matchedText() const
{
    QStringList names;
    // Names every expected sum with its source; any source other than Server is shown as given.
    for (const Checksum &sum : m_expected)
        names << sum.algorithmName()
                + QStringLiteral(" (%1)").arg(sum.source == Checksum::Source::Server
                        ? QStringLiteral("sent by the server")
                        : QStringLiteral("given"));
    return names.join(QStringLiteral(", "));
}
