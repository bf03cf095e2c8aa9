// What `cmake --install` puts in place for vorna-get, and that its help, man page and
// completion agree with the program.

#include "VornaGetFixture.h"

#include "VornaVersion.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

struct Installed {
    QTemporaryDir prefix;
    int status = -1;
    QString output;

    QString path(const QString &relative) const { return prefix.filePath(relative); }
};

// Installs the build into a fresh prefix, as a packager would.
const Installed &installed()
{
    static Installed once = [] {
        Installed result;
        QProcess install;
        install.start(QStringLiteral(VORNA_CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(VORNA_BUILD_DIR), QStringLiteral("--prefix"),
                result.prefix.path() });
        install.waitForFinished(120000);
        result.status = install.exitStatus() == QProcess::NormalExit ? install.exitCode() : -1;
        result.output
            = QString::fromLocal8Bit(install.readAllStandardOutput() + install.readAllStandardError());
        return result;
    }();
    return once;
}

QString run(const QString &program, const QStringList &arguments, int *status = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (status)
        *status = process.exitCode();
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

// Every option the program's --help names.
QStringList helpOptions()
{
    const QString help = run(QStringLiteral(VORNA_BIN_DIR "/vorna-get"), { QStringLiteral("--help") });
    QStringList options;
    const QRegularExpression option(QStringLiteral(R"((?:^|[ ,])(--?[A-Za-z][A-Za-z-]*))"));
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("  -")))
            continue;
        for (auto it = option.globalMatch(line.section(QStringLiteral("  "), 1, 1)); it.hasNext();)
            options << it.next().captured(1);
    }
    return options;
}

} // namespace

TEST(VornaGetInstall, PutsTheProgramItsManPageAndItsCompletionInPlace)
{
    const Installed &tree = installed();
    ASSERT_EQ(tree.status, 0) << tree.output.toStdString();
    int status = -1;
    EXPECT_EQ(run(tree.path("bin/vorna-get"), { QStringLiteral("--version") }, &status),
        QStringLiteral("vorna-get %1\n").arg(QString::fromLatin1(kVornaVersion)));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QFileInfo(tree.path("share/man/man1/vorna-get.1")).isFile()) << tree.output.toStdString();
    EXPECT_TRUE(QFileInfo(tree.path("share/bash-completion/completions/vorna-get")).isFile())
        << tree.output.toStdString();
}

TEST(VornaGetInstall, TheManPageIsCleanRoffAndNamesEveryOption)
{
    const Installed &tree = installed();
    ASSERT_EQ(tree.status, 0) << tree.output.toStdString();
    const QString page = tree.path("share/man/man1/vorna-get.1");
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    ASSERT_FALSE(groff.isEmpty()) << "groff is installed by scripts/install-deps.sh";
    int status = -1;
    EXPECT_EQ(run(groff, { "-t", "-man", "-ww", "-z", page }, &status), QString()) << "warnings";
    EXPECT_EQ(status, 0);

    const QString text = run(groff, { "-t", "-man", "-Tascii", "-P-cbou", page });
    const QStringList options = helpOptions();
    ASSERT_GE(options.size(), 10);
    for (const QString &option : options)
        EXPECT_TRUE(text.contains(option)) << option.toStdString();
    for (const char *status : { "130", "EXIT STATUS" })
        EXPECT_TRUE(text.contains(QString::fromLatin1(status))) << status;
}

TEST(VornaGetInstall, BashCompletesTheProgramsOwnOptions)
{
    const Installed &tree = installed();
    ASSERT_EQ(tree.status, 0) << tree.output.toStdString();
    const auto complete = [&](const QString &words) {
        const QString script = QStringLiteral(
            "source '%1'; COMP_WORDS=('%2' %3); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _vorna_get;"
            " printf '%s\\n' \"${COMPREPLY[@]}\"")
                                   .arg(tree.path("share/bash-completion/completions/vorna-get"),
                                       tree.path("bin/vorna-get"), words);
        return run(QStringLiteral("/bin/bash"), { QStringLiteral("-c"), script })
            .split('\n', Qt::SkipEmptyParts);
    };
    EXPECT_EQ(complete(QStringLiteral("--re")), (QStringList { "--resume", "--retries", "--referer" }));
    EXPECT_EQ(complete(QStringLiteral("--proxy so")), QStringList { "socks5h://" });
    const QStringList all = complete(QStringLiteral("-"));
    for (const QString &option : helpOptions())
        EXPECT_TRUE(all.contains(option)) << option.toStdString();
    EXPECT_EQ(complete(QStringLiteral("ft")), QStringList { "ftp://" });
}
