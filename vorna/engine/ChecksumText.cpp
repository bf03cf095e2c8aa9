/*
 * Finds a file's expected sum in pasted text or in a sums file, and checks a file against it.
 * sumFor trims each line, skips blank lines and # comments, and tries readLine's four formats in
 * turn. Lines it cannot read only change the message given when nothing is found. sumFromFile
 * reads a file of at most 1 MiB and hands its UTF-8 text to sumFor. verifyFile hashes the file in
 * 1 MiB pieces with DigestHash, checks the cancel flag before each piece, and reports through a
 * Verdict.
 */
#include "ChecksumText.h"

#include "DigestHash.h"
#include "DownloadWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace checksumtext {

namespace {

struct Line {
    std::optional<Checksum> sum;
    QString name; // empty when the line names no file
};

// The last part of a path as a sums file writes it ("./dir/name", "dir\name").
QString baseName(QString name)
{
    // Backslashes become slashes first, so "dir\name" and "./dir/name" both give "name".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.section(QLatin1Char('/'), -1);
}

std::optional<Checksum> fromHexOfAnyLength(QStringView hex)
{
    const std::optional<QCryptographicHash::Algorithm> algorithm
        = Checksum::algorithmForHexLength(hex.size());
    // A digest of 30 hex digits fits no algorithm and gives no sum.
    return algorithm ? Checksum::fromHex(*algorithm, hex) : std::nullopt;
}

std::optional<Line> readLine(const QString &line)
{
    // The four forms are tried in this order; the first that matches decides the line, even when
    // its sum then fails.
    static const QRegularExpression bsd(
        QStringLiteral(R"(^([A-Za-z0-9-]+)\s*\((.*)\)\s*=\s*([0-9A-Fa-f]+)$)"));
    // Hex, one space, then a second space or a '*' before the name, with an optional leading
    // backslash.
    static const QRegularExpression gnu(QStringLiteral(R"(^\\?([0-9A-Fa-f]+)\s[ *](.+)$)"));
    static const QRegularExpression named(QStringLiteral(R"(^([A-Za-z0-9-]+)\s*[=:]\s*([0-9A-Fa-f]+)$)"));
    static const QRegularExpression bare(QStringLiteral(R"(^([0-9A-Fa-f]+)$)"));
    if (const QRegularExpressionMatch m = bsd.match(line); m.hasMatch()) {
        const auto algorithm = Checksum::algorithmNamed(m.captured(1));
        // An unknown algorithm, as in "BLAKE2 (x) = ab", still gives a Line, with no sum, which
        // sumFor counts as unreadable.
        return Line { algorithm ? Checksum::fromHex(*algorithm, m.captured(3)) : std::nullopt,
            baseName(m.captured(2)) };
    }
    if (const QRegularExpressionMatch m = gnu.match(line); m.hasMatch())
        return Line { fromHexOfAnyLength(m.captured(1)), baseName(m.captured(2)) };
    if (const QRegularExpressionMatch m = named.match(line); m.hasMatch()) {
        const auto algorithm = Checksum::algorithmNamed(m.captured(1));
        return Line { algorithm ? Checksum::fromHex(*algorithm, m.captured(2)) : std::nullopt, {} };
    }
    if (const QRegularExpressionMatch m = bare.match(line); m.hasMatch())
        return Line { fromHexOfAnyLength(m.captured(1)), {} };
    return std::nullopt;
}

std::optional<Checksum> failWith(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

std::optional<Checksum> sumFor(const QString &text, const QString &fileName, QString *why)
{
    QList<Line> lines;
    bool unreadable = false;
    // Splitting on '\n' and then trimming also removes the '\r' of Windows line ends.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const std::optional<Line> read = readLine(line);
        if (!read || !read->sum) {
            unreadable = true;
            continue;
        }
        lines << *read;
    }
    for (const Line &line : lines) {
        // The first line whose base name equals fileName exactly, letter case included, wins.
        if (!line.name.isEmpty() && line.name == fileName)
            return line.sum;
    }
    // A sum that names no file stands for the one being checked, when it is the only one.
    if (lines.size() == 1 && lines.first().name.isEmpty())
        return lines.first().sum;
    // Reached with no lines, or with lines none of which is taken: one line "HEX  other.iso"
    // checked for "x.iso", or two bare sums, ends in the no-file message.
    if (lines.isEmpty())
        return failWith(why,
            unreadable
                ? QStringLiteral("The text holds no sum that can be read: a sum is 32 (MD5), 40 (SHA-1), "
                                 "64 (SHA-256) or 128 (SHA-512) hex digits.")
                : QStringLiteral("The text holds no sum."));
    return failWith(why, QStringLiteral("The sums given name no file called \"%1\".").arg(fileName));
}

std::optional<Checksum> sumFromFile(const QString &sumsPath, const QString &fileName, QString *why)
{
    QFile file(sumsPath);
    // A sums file is a few lines; anything far larger is no sums file.
    constexpr qint64 kLargest = 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly))
        return failWith(why, QStringLiteral("Cannot read \"%1\": %2").arg(sumsPath, file.errorString()));
    // A file over 1 MiB is refused before any of it is read.
    if (file.size() > kLargest)
        return failWith(why, QStringLiteral("\"%1\" is too large for a sums file.").arg(sumsPath));
    // Decoded as UTF-8, so names with non-ASCII letters compare as they were written.
    return sumFor(QString::fromUtf8(file.readAll()), fileName, why);
}

Verdict verifyFile(const QString &path, const Checksum &expected, const std::atomic_bool *cancelled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { Verdict::Kind::Unreadable, {},
            QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()) };
    DigestHash hash(expected.algorithm);
    constexpr qint64 kPiece = 1024 * 1024;
    // One buffer is reused for every read; it is left unzeroed because each read overwrites the
    // part that is used.
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        // Cancel is checked between pieces, so it takes effect after at most one 1 MiB read.
        if (cancelled && cancelled->load())
            return { Verdict::Kind::Cancelled, {}, QStringLiteral("The check was cancelled.") };
        const qint64 read = file.read(piece.data(), kPiece);
        if (read < 0)
            return { Verdict::Kind::Unreadable, {},
                QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()) };
        if (read == 0)
            break;
        // Only the bytes read are hashed; the last piece is usually short.
        hash.addData(QByteArrayView(piece).first(read));
    }
    const QByteArray actual = hash.result();
    // The digests compare as raw bytes, so the letter case of the hex the user gave does not
    // matter.
    if (actual != expected.digest)
        return { Verdict::Kind::Mismatch, actual, DownloadWriter::mismatchMessage(expected, actual) };
    return { Verdict::Kind::Match, actual,
        QStringLiteral("The %1 sum of \"%2\" matches:\r\n%3")
            .arg(expected.algorithmName(), QFileInfo(path).fileName(), expected.hex()) };
}

} // namespace checksumtext
