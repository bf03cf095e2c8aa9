#include "CommandLine.h"

#include "ExitStatus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString kUsage
    = QStringLiteral("usage: vorna-get [--overwrite | --resume] [-q | -v] [--no-clean] [-o PATH | -o -] URL\n"
                     "       vorna-get --list ftp://host/dir/\n"
                     "Try 'vorna-get --help' for more.\n");

CommandLine usageError(const QString &why)
{
    CommandLine line;
    line.finished = true;
    line.textIsError = true;
    line.exitStatus = exitstatus::Usage;
    line.text = QStringLiteral("vorna-get: ") + why + QLatin1Char('\n') + kUsage;
    return line;
}

CommandLine printed(const QString &text)
{
    CommandLine line;
    line.finished = true;
    line.text = text;
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Downloads an http://, https:// or ftp:// URL into a file, with the settings of VORNA (proxy, "
        "rollback).\nWithout -o the file is saved in the current folder under the name the server "
        "gives it (Content-Disposition, as the redirect step hears it), else under the URL's file "
        "name (index.html for a URL that ends in \"/\")."));
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Print this help and exit."));
    const QCommandLineOption version(
        QStringLiteral("version"), QStringLiteral("Print the version and exit."));
    const QCommandLineOption output({ QStringLiteral("o"), QStringLiteral("output") },
        QStringLiteral("The file to write; \"-\" writes to standard output (no resume then)."),
        QStringLiteral("PATH"));
    const QCommandLineOption overwrite(
        QStringLiteral("overwrite"), QStringLiteral("Replace an existing file."));
    const QCommandLineOption resume(QStringLiteral("resume"), QStringLiteral("Continue an existing file."));
    const QCommandLineOption retries(QStringLiteral("retries"),
        QStringLiteral("Answer Retry to this many Retry/Cancel questions (default 0)."), QStringLiteral("N"),
        QStringLiteral("0"));
    const QCommandLineOption quiet(
        { QStringLiteral("q"), QStringLiteral("quiet") }, QStringLiteral("Print nothing but errors."));
    const QCommandLineOption verbose({ QStringLiteral("v"), QStringLiteral("verbose") },
        QStringLiteral("Print the event log (response headers, FTP dialogue)."));
    const QCommandLineOption list(
        QStringLiteral("list"), QStringLiteral("List the ftp:// folder URL names."));
    const QCommandLineOption noClean(QStringLiteral("no-clean"),
        QStringLiteral(
            "Request the URL as given: do not ask the tragget control where its redirections lead."));
    const QCommandLineOption noContentDisposition(QStringLiteral("no-content-disposition"),
        QStringLiteral("Without -o, name the file after the URL even where the server names it "
                       "(Content-Disposition)."));
    const QCommandLineOption header(QStringLiteral("header"),
        QStringLiteral("Send the field \"Name: value\" with each request (again for more fields); it "
                       "replaces a field of vorna-get's own of that name."),
        QStringLiteral("FIELD"));
    const QCommandLineOption referer(
        QStringLiteral("referer"), QStringLiteral("Send URL as the Referer field."), QStringLiteral("URL"));
    const QCommandLineOption cookies(QStringLiteral("cookies"),
        QStringLiteral("Send the cookies of a Netscape cookies.txt that belong to the URL."),
        QStringLiteral("FILE"));
    const QCommandLineOption user({ QStringLiteral("u"), QStringLiteral("user") },
        QStringLiteral("Log in to the web server (HTTP Basic or Digest) as USER; without \":PASSWORD\" the "
                       "password is asked for on the terminal."),
        QStringLiteral("USER[:PASSWORD]"));
    const QCommandLineOption proxy(QStringLiteral("proxy"),
        QStringLiteral("Go through this proxy instead of the settings' for this run: "
                       "http://[user:password@]host:port or socks5h://[user:password@]host:port."),
        QStringLiteral("URL"));
    const QCommandLineOption noProxy(
        QStringLiteral("noproxy"), QStringLiteral("Go directly, whatever the settings' proxy."));
    QCommandLineOption autoResumeSecond(QStringLiteral("auto-resume-second-ms"),
        QStringLiteral("How long a second of the automatic resume's waits lasts (for tests)."),
        QStringLiteral("MS"));
    autoResumeSecond.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({ help, version, output, overwrite, resume, retries, quiet, verbose, list, noClean,
        noContentDisposition, header, referer, cookies, user, proxy, noProxy, autoResumeSecond });
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("The address to download."));

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        return printed(
            parser.helpText() + QStringLiteral("\nExit status:\n") + exitstatus::table() + QLatin1Char('\n'));
    }
    if (parser.isSet(version)) {
        return printed(QCoreApplication::applicationName() + QLatin1Char(' ')
            + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    }

    CommandLine line;
    Options &options = line.options;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return usageError(
            positional.isEmpty() ? QStringLiteral("no URL given") : QStringLiteral("one URL only"));
    options.url = positional.constFirst();
    if (parser.isSet(list)) {
        options.mode = Options::Mode::List;
        return line;
    }

    if (parser.isSet(overwrite) && parser.isSet(resume))
        return usageError(QStringLiteral("--overwrite and --resume exclude each other"));
    if (parser.isSet(quiet) && parser.isSet(verbose))
        return usageError(QStringLiteral("-q and -v exclude each other"));
    bool number = false;
    options.retries = parser.value(retries).toInt(&number);
    if (!number || options.retries < 0)
        return usageError(QStringLiteral("--retries takes a whole number of 0 or more, not \"%1\"")
                              .arg(parser.value(retries)));
    options.output = parser.value(output);
    if (parser.isSet(output) && options.output.isEmpty())
        return usageError(QStringLiteral("-o needs a path, or \"-\" for standard output"));
    if (options.toStandardOutput() && parser.isSet(resume))
        return usageError(QStringLiteral("-o - cannot resume: standard output holds no earlier part"));
    options.whenFileExists = parser.isSet(overwrite) ? DownloadPrompts::Overwrite
        : parser.isSet(resume)                       ? DownloadPrompts::Resume
                                                     : DownloadPrompts::Cancel;
    options.verbose = parser.isSet(verbose);
    options.quiet = parser.isSet(quiet);
    options.clean = !parser.isSet(noClean);
    options.contentDisposition = !parser.isSet(noContentDisposition);
    for (const QString &text : parser.values(header)) {
        QString why;
        const std::optional<RequestField> field = requestfield::parse(text, &why);
        if (!field)
            return usageError(why);
        options.fields.append(*field);
        options.requestArguments << QStringLiteral("--header") << text;
    }
    if (parser.isSet(referer)) {
        const QString value = parser.value(referer);
        if (const QString why = requestfield::refusal(QStringLiteral("--referer"), value); !why.isEmpty())
            return usageError(why);
        options.fields.append({ "Referer", value.toUtf8() });
        options.requestArguments << QStringLiteral("--referer") << value;
    }
    if (parser.isSet(user)) {
        options.login = Login::fromUserOption(parser.value(user), &options.loginHasPassword);
        if (const QString why = requestfield::refusal(QStringLiteral("--user"), parser.value(user));
            !why.isEmpty())
            return usageError(why);
        if (options.login.user.isEmpty())
            return usageError(QStringLiteral("--user needs a user name"));
    }
    if (parser.isSet(proxy) && parser.isSet(noProxy))
        return usageError(QStringLiteral("--proxy and --noproxy exclude each other"));
    if (parser.isSet(noProxy)) {
        options.proxy = ProxyChoice();
        options.requestArguments << QStringLiteral("--noproxy");
    }
    if (parser.isSet(proxy)) {
        QString why;
        options.proxy = ProxyChoice::fromUrl(parser.value(proxy), &why);
        if (!options.proxy)
            return usageError(why);
        // A resume names the proxy without its password; it is asked for then.
        options.requestArguments << QStringLiteral("--proxy") << options.proxy->shownUrl();
    }
    if (parser.isSet(cookies)) {
        options.cookiesFile = parser.value(cookies);
        if (options.cookiesFile.isEmpty())
            return usageError(QStringLiteral("--cookies needs the path of a cookies.txt"));
        options.requestArguments << QStringLiteral("--cookies")
                                 << QFileInfo(options.cookiesFile).absoluteFilePath();
    }
    if (parser.isSet(autoResumeSecond)) {
        options.autoResumeSecondMs = parser.value(autoResumeSecond).toInt(&number);
        if (!number || options.autoResumeSecondMs <= 0)
            return usageError(
                QStringLiteral("--auto-resume-second-ms takes a positive number of milliseconds"));
    }
    return line;
}
