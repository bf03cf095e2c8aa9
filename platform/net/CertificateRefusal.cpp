/*
 * Turns the SSL errors of a refused handshake into one error number and a description made of one
 * sentence per fault. reasonOf sorts each QSslError into a reason, and sentence words it using
 * names and issuer for the certificate's details. A sentence is kept only if it is not already
 * present. The kept sentences are then ordered by their reason, and numberOf gives the number of
 * the first one.
 */
#include "CertificateRefusal.h"

#include "SocketControl.h"

#include <QSslCertificate>
#include <QStringList>

#include <algorithm>

namespace platform::net {
namespace {

// The order of these values is both the order of the sentences and the ranking that picks the
// number: an unknown issuer outranks a date, and a date outranks a wrong host.
enum class Reason { UnknownIssuer, Expired, NotYetValid, WrongHost, Revoked, Other };

// Every fault in the chain's trust (missing, self-signed or untrusted issuer) is one reason, so
// all of them share one number and one wording.
Reason reasonOf(QSslError::SslError error)
{
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return Reason::UnknownIssuer;
    case QSslError::CertificateExpired:
        return Reason::Expired;
    case QSslError::CertificateNotYetValid:
        return Reason::NotYetValid;
    case QSslError::HostNameMismatch:
        return Reason::WrongHost;
    case QSslError::CertificateRevoked:
        return Reason::Revoked;
    default:
        return Reason::Other;
    }
}

int numberOf(Reason reason)
{
    switch (reason) {
    case Reason::UnknownIssuer:
        return sckCertificateAuthorityInvalid;
    case Reason::Expired:
    case Reason::NotYetValid:
        return sckCertificateDateInvalid;
    case Reason::WrongHost:
        return sckCertificateNameInvalid;
    case Reason::Revoked:
        return sckCertificateRevoked;
    case Reason::Other:
        break;
    }
    return sckCertificateErrors;
}

QString names(const QSslCertificate &certificate)
{
    QStringList all;
    // Host names come only from the DNS and IP entries of the subject alternative names; the
    // common name is read only when there are none.
    const auto alternatives = certificate.subjectAlternativeNames();
    for (auto it = alternatives.begin(); it != alternatives.end(); ++it) {
        if (it.key() == QSsl::DnsEntry || it.key() == QSsl::IpAddressEntry)
            all << it.value();
    }
    if (all.isEmpty())
        all = certificate.subjectInfo(QSslCertificate::CommonName);
    all.removeDuplicates();
    return all.isEmpty() ? QStringLiteral("no host name") : all.join(QStringLiteral(", "));
}

QString issuer(const QSslCertificate &certificate)
{
    const QString name = certificate.issuerDisplayName();
    return name.isEmpty() ? QStringLiteral("unnamed") : QLatin1Char('"') + name + QLatin1Char('"');
}

QString sentence(Reason reason, const QSslError &error, const QString &hostName)
{
    const QSslCertificate certificate = error.certificate();
    // Both dates are converted to UTC before formatting, so the literal 'UTC' in the pattern
    // holds.
    const QString date = QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'");
    switch (reason) {
    case Reason::UnknownIssuer:
        return QStringLiteral("It was issued by an unknown issuer (%1) that no trusted certificate "
                              "authority vouches for.")
            .arg(issuer(certificate));
    case Reason::Expired:
        return QStringLiteral("It expired on %1.").arg(certificate.expiryDate().toUTC().toString(date));
    case Reason::NotYetValid:
        return QStringLiteral("It is not valid before %1.")
            .arg(certificate.effectiveDate().toUTC().toString(date));
    case Reason::WrongHost:
        return QStringLiteral("It is for a wrong host: it names %1, not %2.")
            .arg(names(certificate), hostName);
    case Reason::Revoked:
        return QStringLiteral("It has been revoked.");
    case Reason::Other:
        break;
    }
    return error.errorString() + QLatin1Char('.');
}

} // namespace

CertificateRefusal describeCertificateErrors(const QList<QSslError> &errors, const QString &hostName)
{
    // One sentence per reason, in a fixed order, whatever order the checks ran in.
    QList<std::pair<Reason, QString>> found;
    for (const QSslError &error : errors) {
        const Reason reason = reasonOf(error.error());
        // reasonOf maps NoError to Other, so it must be skipped here or it would add Qt's own text
        // as a sentence.
        if (error.error() == QSslError::NoError)
            continue;
        const QString text = sentence(reason, error, hostName);
        // Duplicates are judged by text, so two trust faults reported for one certificate merge,
        // while the same fault on certificates with different issuers stays twice.
        if (!std::any_of(found.begin(), found.end(), [&](const auto &f) { return f.second == text; }))
            found.append({ reason, text });
    }
    // Stable, so order within a reason is arrival order. Example: HostNameMismatch then
    // CertificateExpired give the expiry sentence first, and the number is
    // sckCertificateDateInvalid.
    std::stable_sort(
        found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    if (found.isEmpty())
        return { sckSecureChannelError, QStringLiteral("The secure connection could not be made.") };
    QStringList sentences;
    for (const auto &f : found)
        sentences << f.second;
    return { numberOf(found.first().first),
        QStringLiteral("The server's certificate was refused. ") + sentences.join(QLatin1Char(' ')) };
}

} // namespace platform::net
