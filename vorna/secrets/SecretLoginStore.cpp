/*
 * Keeps each place's login in the desktop's secret store as one compact JSON entry holding "user"
 * and "password", keyed by the place under the program's title. Each call builds one QtKeychain
 * job on the stack and runs it to its end through runToEnd before it looks at the result. So a
 * failed write comes back as false, and a failed read or an entry whose login reads as empty comes
 * back as no login.
 */
#include "SecretLoginStore.h"

#include "Settings.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>

#include <qt6keychain/keychain.h>

namespace {

// The keychain's jobs report through a signal; the program's waits dispatch events.
bool runToEnd(QKeychain::Job &job)
{
    QEventLoop wait;
    QObject::connect(&job, &QKeychain::Job::finished, &wait, &QEventLoop::quit);
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    // Blocks until finished fires, which is connected before start so the signal cannot be missed,
    // while still dispatching events.
    wait.exec();
    return job.error() == QKeychain::NoError;
}

} // namespace

std::optional<Login> SecretLoginStore::find(const QString &place)
{
    QKeychain::ReadPasswordJob job(settings::kApplicationTitle);
    job.setKey(place);
    if (!runToEnd(job))
        return std::nullopt;
    // Data that is not a JSON object gives an empty object, so both fields read as empty text and
    // the login is dropped below.
    const QJsonObject entry = QJsonDocument::fromJson(job.binaryData()).object();
    Login login { entry.value(QStringLiteral("user")).toString(),
        entry.value(QStringLiteral("password")).toString() };
    if (login.isEmpty())
        return std::nullopt;
    return login;
}

bool SecretLoginStore::remember(const QString &place, const Login &login)
{
    QKeychain::WritePasswordJob job(settings::kApplicationTitle);
    job.setKey(place);
    job.setBinaryData(QJsonDocument(QJsonObject { { QStringLiteral("user"), login.user },
                                        { QStringLiteral("password"), login.password } })
                          .toJson(QJsonDocument::Compact));
    return runToEnd(job);
}
