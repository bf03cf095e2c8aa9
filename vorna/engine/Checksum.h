#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <optional>

// A sum a file must have: the algorithm and its digest. It comes from the user (a sum typed
// or pasted, a sums file) or from the server (Repr-Digest, Digest), and says so in its
// source, which the mismatch message names.
struct Checksum {
    enum class Source { User, Server };

    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
    QByteArray digest; // the raw bytes, not hex
    Source source = Source::User;

    // "SHA-256", as messages name it.
    QString algorithmName() const { return nameOf(algorithm); }
    QString hex() const { return QString::fromLatin1(digest.toHex()); }
    bool operator==(const Checksum &other) const = default;

    static QString nameOf(QCryptographicHash::Algorithm algorithm);
    // The algorithms a sum may name: sha256, sha512, sha1 and md5, in any letter case and
    // with or without the hyphen ("SHA-256").
    static std::optional<QCryptographicHash::Algorithm> algorithmNamed(QStringView name);
    // The algorithm whose digest has that many hex digits.
    static std::optional<QCryptographicHash::Algorithm> algorithmForHexLength(qsizetype digits);
    // "ALGO=HEX" as the command line takes it; no value when either part is not one.
    static std::optional<Checksum> fromAssignment(QStringView text, QString *why = nullptr);
    // hex digits of a digest of algorithm; no value when they are not its length or no hex.
    static std::optional<Checksum> fromHex(QCryptographicHash::Algorithm algorithm, QStringView hex);
};
