// Opening files and addresses through the desktop, and the start-up entry.

#include "common/OpenRecorder.h"
#include "common/TempConfigHome.h"
#include "shell/ShellOpen.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// A path, absolute or relative, becomes a file URL with its "#" kept as part of the file name, not
// read as a fragment; a relative path is resolved against the current directory, while an address
// with a scheme passes through unchanged.
TEST(ShellOpen, AddressesStayAndPathsBecomeFileUrls)
{
    using platform::shell::OpenTarget;
    EXPECT_EQ(OpenTarget(QStringLiteral("http://www.vornafetch.com/")),
        QUrl(QStringLiteral("http://www.vornafetch.com/")));
    EXPECT_EQ(OpenTarget(QStringLiteral("mailto:support@vornafetch.com")),
        QUrl(QStringLiteral("mailto:support@vornafetch.com")));
    EXPECT_EQ(OpenTarget(QStringLiteral("/tmp/a file#1.zip")),
        QUrl::fromLocalFile(QStringLiteral("/tmp/a file#1.zip")));
    EXPECT_EQ(OpenTarget(QStringLiteral("rel/a.zip")),
        QUrl::fromLocalFile(QDir::current().absoluteFilePath("rel/a.zip")));
    // An empty input gives an empty URL, not a file URL for the current directory.
    EXPECT_TRUE(OpenTarget(QString()).isEmpty());
}

TEST(ShellOpen, HandsTheTargetToTheDesktop)
{
    // The recorder collects the URLs handed to the desktop instead of launching anything, so the
    // test can compare them in order.
    OpenRecorder recorder;
    EXPECT_TRUE(platform::shell::ShellOpen(QStringLiteral("/tmp/downloaded file.bin")));
    EXPECT_TRUE(platform::shell::ShellOpen(QStringLiteral("http://www.vornafetch.com/")));
    // An empty target fails and adds nothing to the recorded list, which ends up holding only the
    // two earlier URLs.
    EXPECT_FALSE(platform::shell::ShellOpen(QString()));
    EXPECT_EQ(recorder.opened,
        (QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/tmp/downloaded file.bin")),
            QUrl(QStringLiteral("http://www.vornafetch.com/")) }));
}

TEST(Startup, AddWritesOneEntryThatStartsTheProgramMinimized)
{
    // TempConfigHome gives the test a temporary configuration folder, and the entry path must lie
    // under it, so the real start-up folder is left untouched.
    TempConfigHome config;
    const QString entry = config.path() + QStringLiteral("/autostart/VORNA.desktop");
    EXPECT_EQ(platform::shell::StartupEntryPath(), entry);

    ASSERT_TRUE(platform::shell::AddToStartup(QStringLiteral("/opt/vorna/VORNA")));
    ASSERT_TRUE(platform::shell::AddToStartup(QStringLiteral("/opt/vorna/VORNA")))
        << "a second add rewrites the entry";
    // Two adds leave a single file, so a repeated add rewrites the entry rather than making a
    // second one.
    EXPECT_EQ(QDir(config.path() + QStringLiteral("/autostart")).entryList(QDir::Files),
        QStringList { QStringLiteral("VORNA.desktop") });
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Type=Application\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/vorna/VORNA\" --minimized\n")) << text.toStdString();
}

TEST(Startup, ExecLineQuotesWhatTheEntryFormatReserves)
{
    const QByteArray text
        = platform::shell::StartupEntryText(QStringLiteral("/opt/my \"apps\"/$HOME/100%/VORNA"));
    // Each double quote becomes a doubled backslash and a quote, the dollar sign gets the same
    // doubled backslash, and % turns into %%: the desktop entry format escapes these inside a
    // quoted Exec argument and then escapes the backslash once more as a string value.
    EXPECT_TRUE(text.contains("Exec=\"/opt/my \\\\\"apps\\\\\"/\\\\$HOME/100%%/VORNA\" --minimized\n"))
        << text.toStdString();
}

TEST(Startup, AddFailsWhenTheFolderCannotBeMade)
{
    TempConfigHome config;
    // A file where the autostart folder should be.
    QFile blocker(config.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // With a plain file standing at the autostart path the folder cannot be created, so the add
    // reports failure instead of writing elsewhere.
    EXPECT_FALSE(platform::shell::AddToStartup(QStringLiteral("/opt/vorna/VORNA")));
}
