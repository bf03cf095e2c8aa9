// The window's logic meeting a server that asks for a login (nginx's auth_basic): the
// question answered, remembered and used again by a new window, and no password shown.

#include "DownloadFixture.h"
#include "SecretLoginStore.h"
#include "servers/RealServers.h"

#include <QMap>
#include <QUrl>

namespace {

// The secret store's place in a test that needs one to remember: this machine runs no
// Secret Service, whose absence SecretLoginStore meets below.
class RememberedLogins : public LoginStore {
public:
    // Returns nullopt for a place never remembered; the first test later reads the stored login
    // back through this same call.
    std::optional<Login> find(const QString &place) override
    {
        return m_logins.contains(place) ? std::optional(m_logins.value(place)) : std::nullopt;
    }
    // Always reports success, and QMap::insert replaces any earlier login kept for the same place.
    bool remember(const QString &place, const Login &login) override
    {
        m_logins.insert(place, login);
        return true;
    }
    QMap<QString, Login> m_logins;
};

QString privateUrl()
{
    return RealServers::httpBaseUrl() + QStringLiteral("/private/hello.txt");
}

// The exact body the server gives for the private file; every successful download here is compared
// to it byte for byte.
const QByteArray kServed = "hello from nginx\n";

} // namespace

class LoginDialogFlow : public DownloadFixture {
protected:
    // Each test logs in with this password, so an empty one stops the test before anything is
    // downloaded.
    void SetUp() override { ASSERT_FALSE(RealServers::httpPassword().isEmpty()); }
};

TEST_F(LoginDialogFlow, AnsweredRememberedAndUsedAgainByANewWindow)
{
    RememberedLogins store;
    const Login login { QStringLiteral("vorna"), RealServers::httpPassword() };
    controller.download().setLoginStore(&store);
    // Two scripted answers: first a wrong password for the same user, then the right one. Only the
    // second, flagged true, is expected to end up in the store.
    frontEnd.logins = { { Login { login.user, QStringLiteral("wrong") }, false }, { login, true } };
    download(privateUrl(), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.constFirst(), TransferOutcome::Completed)
        << frontEnd.messages.join('\n').toStdString();
    EXPECT_EQ(readFile(target()), kServed);
    // Asked, refused, asked again with the user proposed; remembered once right.
    const QString place = QStringLiteral("http://127.0.0.1:") + QString::number(QUrl(privateUrl()).port());
    EXPECT_EQ(frontEnd.loginPlaces, (QStringList { place, place }));
    // Index 1 of the tried logins is expected to be the refused one.
    EXPECT_EQ(frontEnd.triedLogins.value(1), (Login { login.user, QStringLiteral("wrong") }));
    EXPECT_EQ(store.find(place), login);
    // The right password must never reach the log, even though it was typed and stored.
    EXPECT_FALSE(frontEnd.log.contains(login.password));

    // After a restart: another window with the same store asks nothing.
    RecordingFrontEnd again;
    // A second controller with its own front end but the same settings and store stands in for the
    // program after a restart.
    DownloadController restarted(again, again, again, settings);
    restarted.download().setLoginStore(&store);
    bool ended = false;
    QObject::connect(&restarted, &DownloadController::transferFinished, [&] { ended = true; });
    again.url = privateUrl();
    again.savePath = target(QStringLiteral("again.txt"));
    restarted.onToolbarButton(QStringLiteral("Download"));
    // The transferFinished connection above sets ended; waitUntil polls it for up to 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return ended; }, 20000));
    EXPECT_EQ(readFile(target(QStringLiteral("again.txt"))), kServed);
    // No question is asked because the store already answers for this place.
    EXPECT_TRUE(again.loginPlaces.isEmpty());
}

TEST_F(LoginDialogFlow, WithoutASecretStoreTheLoginIsAskedAgain)
{
    // No Secret Service runs here: the keychain refuses, and QtKeychain keeps no file instead.
    SecretLoginStore store;
    const Login login { QStringLiteral("vorna"), RealServers::httpPassword() };
    controller.download().setLoginStore(&store);
    frontEnd.logins = { { login, true } };
    download(privateUrl(), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.constFirst(), TransferOutcome::Completed);
    // Remembering failed, so looking up the place of the first question finds nothing.
    EXPECT_EQ(store.find(frontEnd.loginPlaces.value(0)), std::nullopt);

    // Another window asks again.
    RecordingFrontEnd again;
    DownloadController restarted(again, again, again, settings);
    restarted.download().setLoginStore(&store);
    bool ended = false;
    QObject::connect(&restarted, &DownloadController::transferFinished, [&] { ended = true; });
    again.logins = { { login, true } };
    again.url = privateUrl();
    again.savePath = target(QStringLiteral("again.txt"));
    restarted.onToolbarButton(QStringLiteral("Download"));
    ASSERT_TRUE(waitUntil([&] { return ended; }, 20000));
    // Exactly one question, because nothing was kept from the first window.
    EXPECT_EQ(again.loginPlaces.size(), 1);
    EXPECT_EQ(readFile(target(QStringLiteral("again.txt"))), kServed);
}

TEST_F(LoginDialogFlow, ACancelledQuestionEndsTheDownloadAsRefused)
{
    // No logins are scripted, so the question gets no answer and the download must fail without
    // creating the target file.
    download(privateUrl(), target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.constFirst(), TransferOutcome::Failed);
    EXPECT_EQ(frontEnd.loginPlaces.size(), 1);
    EXPECT_TRUE(frontEnd.messages.join('\n').contains("asks for a user name and password"))
        << frontEnd.messages.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(LoginDialogFlow, ALoginInTheUrlBoxLeavesTheBoxAndTheLogWithoutItsPassword)
{
    const QString password = RealServers::httpPassword();
    // The password is percent-encoded so characters such as ':' or '@' cannot break the user-info
    // part "vorna:<password>@".
    const QString url = privateUrl().replace(QStringLiteral("http://"),
        QStringLiteral("http://vorna:") + QString::fromLatin1(QUrl::toPercentEncoding(password)) + '@');
    download(url, target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.constFirst(), TransferOutcome::Completed)
        << frontEnd.messages.join('\n').toStdString();
    EXPECT_EQ(readFile(target()), kServed);
    // The URL box is left showing the address without its user-info.
    EXPECT_EQ(frontEnd.url, privateUrl());
    for (const QString &shown :
        { frontEnd.url, frontEnd.log, frontEnd.messages.join('\n'), frontEnd.statusHistory.join('\n') }) {
        EXPECT_FALSE(shown.contains(password)) << shown.toStdString();
        // The password is checked in both its raw and its percent-encoded form.
        EXPECT_FALSE(shown.contains(QUrl::toPercentEncoding(password))) << shown.toStdString();
    }
    EXPECT_TRUE(frontEnd.loginPlaces.isEmpty());
}

namespace {

class NamingCleaner : public UrlCleaner {
public:
    Outcome clean(const QString &url) override
    {
        // Keeps the URL unchanged and always supplies the same file name as the server's name for
        // the file.
        return { Outcome::Kind::Cleaned, Result { url, {}, std::nullopt, QStringLiteral("report 2026.pdf") },
            {} };
    }
    void cancel() override { }
};

} // namespace

TEST_F(LoginDialogFlow, TheSaveDialogProposesTheNameTheServerGaveTheFile)
{
    NamingCleaner cleaner;
    controller.setUrlCleaner(&cleaner);
    // An empty target path makes the save dialog propose a name.
    download(RealServers::httpBaseUrl() + "/hello.txt?id=7", QString());
    EXPECT_EQ(frontEnd.proposedNames, QStringList { "report 2026.pdf" });
    // Without a name from the server, the address's own.
    controller.setUrlCleaner(nullptr);
    download(RealServers::httpBaseUrl() + "/hello.txt?id=7", QString());
    // Without the cleaner, the name comes from the path's last segment, and the query "?id=7" is
    // dropped.
    EXPECT_EQ(frontEnd.proposedNames.value(1), "hello.txt");
}
