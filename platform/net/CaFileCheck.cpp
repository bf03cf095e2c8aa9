/*
 * Checks a path given as extra certificate authorities in stages (existence, file type,
 * readability, size, then PEM content) and returns a message for the first stage that fails.
 */
#include "CaFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

namespace platform::net {

namespace {

// Far beyond any bundle of authorities; a larger file is not read whole into memory.
constexpr qint64 kLargestCaFile = 16 * 1024 * 1024;

} // namespace

std::optional<QString> CaFileProblem(const QString &path)
{
    // A path of blanks only counts as empty: no extra file, so no problem.
    if (path.trimmed().isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("The CA file \"%1\" does not exist.").arg(path);
    if (!info.isFile())
        return QStringLiteral("The CA file \"%1\" is not a file.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The CA file \"%1\" cannot be read: %2").arg(path, file.errorString());
    if (file.size() > kLargestCaFile)
        return QStringLiteral("The CA file \"%1\" is too large to hold certificates.").arg(path);
    // The whole file is read; it passes when Qt parses at least one certificate from it.
    if (QSslCertificate::fromData(file.readAll(), QSsl::Pem).isEmpty())
        return QStringLiteral("The CA file \"%1\" holds no certificate that can be read "
                              "(PEM, \"-----BEGIN CERTIFICATE-----\").")
            .arg(path);
    return std::nullopt;
}

} // namespace platform::net
