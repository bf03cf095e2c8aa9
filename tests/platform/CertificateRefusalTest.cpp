#include "net/CertificateRefusal.h"
#include "net/SocketControl.h"

#include <QFile>
#include <QSslCertificate>

#include <gtest/gtest.h>

using namespace platform::net;

namespace {

// A self-signed certificate for the address 127.0.0.1, valid until 2126-11-21.
QSslCertificate testCertificate()
{
    QFile file(QStringLiteral(PLATFORM_TEST_TLS_DIR "/test-only.crt"));
    return file.open(QIODevice::ReadOnly) ? QSslCertificate(&file) : QSslCertificate();
}

} // namespace

TEST(CertificateRefusal, NamesEveryReasonOnceAndNumbersTheFirst)
{
    const QSslCertificate certificate = testCertificate();
    ASSERT_FALSE(certificate.isNull());
    const auto error = [&](QSslError::SslError kind) { return QSslError(kind, certificate); };
    struct Case {
        const char *why;
        QList<QSslError> errors;
        int number;
        QStringList said; // in this order
    };
    const Case cases[] = {
        { "wrong host", { error(QSslError::HostNameMismatch) }, sckCertificateNameInvalid,
            { "wrong host: it names 127.0.0.1, not localhost." } },
        { "unknown issuer", { error(QSslError::SelfSignedCertificate) }, sckCertificateAuthorityInvalid,
            { "unknown issuer (\"127.0.0.1\")" } },
        { "expired", { error(QSslError::CertificateExpired) }, sckCertificateDateInvalid,
            { "It expired on 2126-11-21 02:25:42 UTC." } },
        { "not yet valid", { error(QSslError::CertificateNotYetValid) }, sckCertificateDateInvalid,
            { "It is not valid before 2026-12-15 02:25:42 UTC." } },
        { "revoked", { error(QSslError::CertificateRevoked) }, sckCertificateRevoked, { "revoked" } },
        { "several, in any order",
            { error(QSslError::HostNameMismatch), error(QSslError::CertificateExpired),
                error(QSslError::UnableToGetLocalIssuerCertificate) },
            sckCertificateAuthorityInvalid, { "unknown issuer", "expired", "wrong host" } },
        { "one reason found by two checks",
            { error(QSslError::SelfSignedCertificate), error(QSslError::CertificateUntrusted) },
            sckCertificateAuthorityInvalid, { "unknown issuer" } },
        { "another fault", { error(QSslError::InvalidPurpose) }, sckCertificateErrors,
            { QSslError(QSslError::InvalidPurpose).errorString() } },
    };
    for (const Case &c : cases) {
        const CertificateRefusal refusal = describeCertificateErrors(c.errors, QStringLiteral("localhost"));
        EXPECT_EQ(refusal.number, c.number) << c.why;
        EXPECT_TRUE(refusal.description.startsWith("The server's certificate was refused. "))
            << c.why << ": " << refusal.description.toStdString();
        qsizetype at = 0;
        for (const QString &part : c.said) {
            const qsizetype found = refusal.description.indexOf(part, at);
            EXPECT_GE(found, at) << c.why << ": \"" << part.toStdString() << "\" not in order in "
                                 << refusal.description.toStdString();
            at = found < 0 ? at : found + part.size();
        }
        EXPECT_EQ(refusal.description.count(c.said.first()), 1) << c.why;
    }
}

TEST(CertificateRefusal, AHandshakeWithoutACertificateFaultIsASecureChannelError)
{
    const CertificateRefusal refusal = describeCertificateErrors({}, QStringLiteral("localhost"));
    EXPECT_EQ(refusal.number, sckSecureChannelError);
    EXPECT_FALSE(refusal.description.isEmpty());
}
