/*
 * Reads the digest fields of a response header into checksums. ServerChecksums runs collect over
 * Repr-Digest, then Digest, into one shared list. collect splits each field value at commas, maps
 * the name before '=' to a hash algorithm, unwraps the structured byte-sequence form, decodes
 * base64 and keeps only values of the algorithm's hash length. A sum equal to one already listed
 * is not added again.
 */
#include "HttpDigest.h"

#include "http/HttpHeaderFields.h"

#include <optional>

namespace http {

namespace {

std::optional<QCryptographicHash::Algorithm> algorithmOf(QByteArrayView name, bool structured)
{
    // Lowercased so that "SHA-256" from Digest and "sha-256" from Repr-Digest map alike.
    const QByteArray lower = name.trimmed().toByteArray().toLower();
    if (lower == "sha-256")
        return QCryptographicHash::Sha256;
    if (lower == "sha-512")
        return QCryptographicHash::Sha512;
    // RFC 3230's own registry names these too; RFC 9530 retired them.
    if (!structured && lower == "sha")
        return QCryptographicHash::Sha1;
    if (!structured && lower == "md5")
        return QCryptographicHash::Md5;
    return std::nullopt;
}

void collect(QByteArrayView header, QByteArrayView field, bool structured, QList<Checksum> &into)
{
    for (const QByteArray &value : FieldValues(header, field)) {
        for (const QByteArray &member : value.split(',')) {
            const qsizetype equals = member.indexOf('=');
            // No '=' at all (-1) or an empty name (0): the member is skipped.
            if (equals <= 0)
                continue;
            const std::optional<QCryptographicHash::Algorithm> algorithm
                = algorithmOf(QByteArrayView(member).first(equals), structured);
            if (!algorithm)
                continue;
            QByteArray encoded = member.sliced(equals + 1).trimmed();
            if (structured) {
                // A byte sequence is ":BASE64:"; parameters may follow after ';'.
                encoded = encoded.left(encoded.indexOf(';') < 0 ? encoded.size() : encoded.indexOf(';'));
                if (encoded.size() < 2 || !encoded.startsWith(':') || !encoded.endsWith(':'))
                    continue;
                // ":YWJj:" becomes "YWJj"; a lone ":" was already refused by the size check.
                encoded = encoded.sliced(1, encoded.size() - 2);
            }
            const QByteArray::FromBase64Result decoded
                = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
            // A sha-256 value must decode to exactly 32 bytes; a shorter or longer one, or bad
            // base64, is passed over.
            if (!decoded || decoded.decoded.size() != QCryptographicHash::hashLength(*algorithm))
                continue;
            const Checksum sum { *algorithm, decoded.decoded, Checksum::Source::Server };
            if (!into.contains(sum))
                into << sum;
        }
    }
}

} // namespace

QList<Checksum> ServerChecksums(QByteArrayView header)
{
    QList<Checksum> sums;
    // Repr-Digest goes first, so a sum both fields state keeps its place from Repr-Digest.
    collect(header, "Repr-Digest", true, sums);
    collect(header, "Digest", false, sums);
    return sums;
}

} // namespace http
