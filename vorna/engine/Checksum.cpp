/*
 * Maps the four supported hash algorithms to their display names and back, and builds Checksum
 * values from hex text. One static table serves nameOf, algorithmNamed and algorithmForHexLength;
 * the four digest lengths differ, so a length picks at most one algorithm. fromHex checks the
 * length and the digits before decoding. fromAssignment splits "ALGO=HEX" and uses both, writing a
 * reason for each failure into why when it is given.
 */
#include "Checksum.h"

#include <QList>

namespace {

struct Named {
    QCryptographicHash::Algorithm algorithm;
    QLatin1StringView name; // as messages show it
};

const QList<Named> &algorithms()
{
    // A function-local static, built once on first use.
    static const QList<Named> list {
        { QCryptographicHash::Sha256, QLatin1StringView("SHA-256") },
        { QCryptographicHash::Sha512, QLatin1StringView("SHA-512") },
        { QCryptographicHash::Sha1, QLatin1StringView("SHA-1") },
        { QCryptographicHash::Md5, QLatin1StringView("MD5") },
    };
    return list;
}

bool isHex(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    }
    // Empty text holds no bad character, yet it counts as no hex.
    return !text.isEmpty();
}

} // namespace

QString Checksum::nameOf(QCryptographicHash::Algorithm algorithm)
{
    for (const Named &named : algorithms()) {
        if (named.algorithm == algorithm)
            return named.name;
    }
    return QStringLiteral("unknown");
}

std::optional<QCryptographicHash::Algorithm> Checksum::algorithmNamed(QStringView name)
{
    // " sha-256 " becomes "SHA256", which matches "SHA-256" once its hyphen is removed; "sha_256"
    // matches nothing.
    QString plain = name.trimmed().toString().toUpper();
    plain.remove(QLatin1Char('-'));
    for (const Named &named : algorithms()) {
        QString known = named.name;
        known.remove(QLatin1Char('-'));
        if (plain == known)
            return named.algorithm;
    }
    return std::nullopt;
}

std::optional<QCryptographicHash::Algorithm> Checksum::algorithmForHexLength(qsizetype digits)
{
    for (const Named &named : algorithms()) {
        // The digest's byte length times two: SHA-256's 32 bytes make 64 hex digits.
        if (QCryptographicHash::hashLength(named.algorithm) * 2 == digits)
            return named.algorithm;
    }
    return std::nullopt;
}

std::optional<Checksum> Checksum::fromHex(QCryptographicHash::Algorithm algorithm, QStringView hex)
{
    // Both checks come first because QByteArray::fromHex skips invalid characters instead of
    // failing.
    if (hex.size() != QCryptographicHash::hashLength(algorithm) * 2 || !isHex(hex))
        return std::nullopt;
    // source keeps its default, User.
    return Checksum { algorithm, QByteArray::fromHex(hex.toLatin1()) };
}

std::optional<Checksum> Checksum::fromAssignment(QStringView text, QString *why)
{
    const auto fail = [why](const QString &reason) -> std::optional<Checksum> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Only the first '=' splits, so "sha256==ab" leaves "=ab" as the hex, which fails.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return fail(QStringLiteral("a checksum is ALGO=HEX, such as sha256=<64 hex digits>"));
    const std::optional<QCryptographicHash::Algorithm> algorithm = algorithmNamed(text.first(equals));
    if (!algorithm)
        return fail(QStringLiteral("\"%1\" is no checksum algorithm (sha256, sha512, sha1, md5)")
                        .arg(text.first(equals)));
    // Spaces around the hex are trimmed here; algorithmNamed trims the spaces around the name.
    const QStringView hex = text.sliced(equals + 1).trimmed();
    std::optional<Checksum> sum = fromHex(*algorithm, hex);
    if (!sum)
        return fail(QStringLiteral("a %1 sum is %2 hex digits, not \"%3\"")
                        .arg(nameOf(*algorithm))
                        .arg(QCryptographicHash::hashLength(*algorithm) * 2)
                        .arg(hex));
    return sum;
}
