/*
 * Turns the command's arguments into a CommandLine. The result is either finished, carrying text
 * and an exit status (help, version or a usage error), or it holds the Options of a run. parse
 * declares every option on a QCommandLineParser, checks them in a fixed order and returns at the
 * first problem through usageError, so options after a failing one are not examined. Options that
 * shape requests are also recorded as argument words in requestArguments, in the order they are
 * checked. parseRate turns a rate such as 500K into bytes a second.
 */
#include "CommandLine.h"

#include "ExitStatus.h"
#include "Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Appended after the reason of every usage error.
const QString kUsage
    = QStringLiteral("usage: vorna-get [--overwrite | --resume] [-q | -v] [--no-clean] [-o PATH | -o -] URL\n"
                     "       vorna-get [options] [-j N] [-i FILE] URL...\n"
                     "       vorna-get --list ftp://host/dir/\n"
                     "Try 'vorna-get --help' for more.\n");

// A finished result with error text and the Usage exit status. The text is the reason after the
// program prefix, a newline, then kUsage.
CommandLine usageError(const QString &why)
{
    CommandLine line;
    line.finished = true;
    line.textIsError = true;
    line.exitStatus = exitstatus::Usage;
    line.text = QStringLiteral("vorna-get: ") + why + QLatin1Char('\n') + kUsage;
    return line;
}

// A finished result whose text is ordinary output; the exit status keeps its default.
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
    // The default "0" makes value() return 0 when --retries is absent, so the number check below
    // passes then. The "1" default of -j works the same way.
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
    const QCommandLineOption checksum(QStringLiteral("checksum"),
        QStringLiteral("The file's sum: sha256, sha512, sha1 or md5, as ALGO=HEX. A file with another sum "
                       "is kept, and the exit status is 8."),
        QStringLiteral("ALGO=HEX"));
    const QCommandLineOption limitRate(QStringLiteral("limit-rate"),
        QStringLiteral("Receive at most RATE bytes a second; K, M and G suffixes (500K, 2M)."),
        QStringLiteral("RATE"));
    const QCommandLineOption connections({ QStringLiteral("x"), QStringLiteral("connections") },
        QStringLiteral("Fetch a file of at least 2 MiB over up to N connections (1 to 16) where the server "
                       "sends parts of it (default: the settings' \"Connections\", 4)."),
        QStringLiteral("N"));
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
    // Not const because setFlags hides it from the help. It is declared here so parse accepts it,
    // and its value is checked further down.
    QCommandLineOption autoResumeSecond(QStringLiteral("auto-resume-second-ms"),
        QStringLiteral("How long a second of the automatic resume's waits lasts (for tests)."),
        QStringLiteral("MS"));
    autoResumeSecond.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption inputFile({ QStringLiteral("i"), QStringLiteral("input-file") },
        QStringLiteral("Download the URLs in FILE, one a line (\"-\": standard input); blank lines and "
                       "lines that begin with # are skipped."),
        QStringLiteral("FILE"));
    const QCommandLineOption jobs({ QStringLiteral("j"), QStringLiteral("jobs") },
        QStringLiteral("Run at most N downloads at once (default 1)."), QStringLiteral("N"),
        QStringLiteral("1"));
    parser.addOptions({ help, version, output, overwrite, resume, retries, quiet, verbose, list, noClean,
        checksum, limitRate, connections, noContentDisposition, header, referer, cookies, user, proxy,
        noProxy, autoResumeSecond, inputFile, jobs });
    parser.addPositionalArgument(
        QStringLiteral("URL"), QStringLiteral("The address to download; several are downloaded in turn."));

    // Unknown options and missing option values become usage errors that carry the parser's own
    // message.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Help is checked before version and before any URL check, so -h works alone. Its text ends
    // with the exit status table.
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
    // -i may stand in for the URLs, so this is an error only when -i is absent and there is no
    // positional argument.
    if (positional.isEmpty() && !parser.isSet(inputFile))
        return usageError(QStringLiteral("no URL given"));
    options.urls = positional;
    // url is the first URL, or empty when only -i was given.
    options.url = positional.value(0);
    // --list needs exactly one URL and no -i. It returns before every later check, so options such
    // as -j or -o are not validated in list mode.
    if (parser.isSet(list)) {
        if (positional.size() != 1 || parser.isSet(inputFile))
            return usageError(QStringLiteral("--list takes one URL"));
        options.mode = Options::Mode::List;
        return line;
    }
    // Several URLs or an -i file make a batch. -o is refused there, and so is an -i with an empty
    // value.
    if (positional.size() > 1 || parser.isSet(inputFile)) {
        options.mode = Options::Mode::Many;
        options.inputFile = parser.value(inputFile);
        if (parser.isSet(inputFile) && options.inputFile.isEmpty())
            return usageError(QStringLiteral("-i needs a file, or \"-\" for standard input"));
        if (parser.isSet(output))
            return usageError(
                QStringLiteral("-o names one file; with several URLs each is saved under its own name"));
    }
    // -j accepts whole numbers from 1 to 64. "0", "65" and "two" fail, and the message quotes the
    // raw value.
    bool number = false;
    options.jobs = parser.value(jobs).toInt(&number);
    if (!number || options.jobs < 1 || options.jobs > 64)
        return usageError(
            QStringLiteral("-j takes a whole number from 1 to 64, not \"%1\"").arg(parser.value(jobs)));

    if (parser.isSet(overwrite) && parser.isSet(resume))
        return usageError(QStringLiteral("--overwrite and --resume exclude each other"));
    if (parser.isSet(quiet) && parser.isSet(verbose))
        return usageError(QStringLiteral("-q and -v exclude each other"));
    options.retries = parser.value(retries).toInt(&number);
    if (!number || options.retries < 0)
        return usageError(QStringLiteral("--retries takes a whole number of 0 or more, not \"%1\"")
                              .arg(parser.value(retries)));
    options.output = parser.value(output);
    // An -o that is set but empty is refused. Standard output as the target rules out --resume,
    // which is checked next.
    if (parser.isSet(output) && options.output.isEmpty())
        return usageError(QStringLiteral("-o needs a path, or \"-\" for standard output"));
    if (options.toStandardOutput() && parser.isSet(resume))
        return usageError(QStringLiteral("-o - cannot resume: standard output holds no earlier part"));
    // With neither --overwrite nor --resume, an existing file leads to Cancel.
    options.whenFileExists = parser.isSet(overwrite) ? DownloadPrompts::Overwrite
        : parser.isSet(resume)                       ? DownloadPrompts::Resume
                                                     : DownloadPrompts::Cancel;
    options.verbose = parser.isSet(verbose);
    options.quiet = parser.isSet(quiet);
    options.clean = !parser.isSet(noClean);
    // fromAssignment fills why when it rejects the ALGO=HEX text, and that reason is shown after
    // the option name.
    if (parser.isSet(checksum)) {
        QString why;
        options.checksum = Checksum::fromAssignment(parser.value(checksum), &why);
        if (!options.checksum)
            return usageError(QStringLiteral("--checksum: ") + why);
    }
    if (parser.isSet(limitRate)) {
        const std::optional<qint64> rate = parseRate(parser.value(limitRate));
        if (!rate)
            return usageError(QStringLiteral("--limit-rate takes bytes a second above 0, such as 500K or 2M, "
                                             "not \"%1\"")
                                  .arg(parser.value(limitRate)));
        options.limitRate = *rate;
    }
    // -x is bounded by the settings' most connections. An accepted count is stored and also
    // recorded as --connections N.
    if (parser.isSet(connections)) {
        const int count = parser.value(connections).toInt(&number);
        if (!number || count < 1 || count > settings::kMostConnections)
            return usageError(QStringLiteral("-x takes a whole number from 1 to %1, not \"%2\"")
                                  .arg(settings::kMostConnections)
                                  .arg(parser.value(connections)));
        options.connections = count;
        options.requestArguments << QStringLiteral("--connections") << QString::number(count);
    }
    options.contentDisposition = !parser.isSet(noContentDisposition);
    // Each --header is parsed on its own, in the order given, and the first bad one ends parsing.
    // Good ones are recorded with their text as typed.
    for (const QString &text : parser.values(header)) {
        QString why;
        const std::optional<RequestField> field = requestfield::parse(text, &why);
        if (!field)
            return usageError(why);
        options.fields.append(*field);
        options.requestArguments << QStringLiteral("--header") << text;
    }
    // The referer becomes one more request field, checked by requestfield::referer under the
    // option's name.
    if (parser.isSet(referer)) {
        const QString value = parser.value(referer);
        QString why;
        const std::optional<RequestField> field
            = requestfield::referer(QStringLiteral("--referer"), value, &why);
        if (!field)
            return usageError(why);
        options.fields.append(*field);
        options.requestArguments << QStringLiteral("--referer") << value;
    }
    // The login is parsed before refusal checks the raw value. A value refused there, or one that
    // leaves an empty user name, is a usage error.
    if (parser.isSet(user)) {
        options.login = Login::fromUserOption(parser.value(user), &options.loginHasPassword);
        if (const QString why = requestfield::refusal(QStringLiteral("--user"), parser.value(user));
            !why.isEmpty())
            return usageError(why);
        if (options.login.user.isEmpty())
            return usageError(QStringLiteral("--user needs a user name"));
    }
    // --proxy and --noproxy together are refused before either is applied.
    if (parser.isSet(proxy) && parser.isSet(noProxy))
        return usageError(QStringLiteral("--proxy and --noproxy exclude each other"));
    // --noproxy stores a default-constructed ProxyChoice, which makes proxy set, unlike leaving it
    // unset.
    if (parser.isSet(noProxy)) {
        options.proxy = ProxyChoice();
        options.requestArguments << QStringLiteral("--noproxy");
    }
    if (parser.isSet(proxy)) {
        QString why;
        // fromUrl returns an empty result and fills why for a bad URL. The recorded argument is
        // shownUrl, not the typed text.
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
        // The cookies path is recorded as an absolute path, so the recorded argument does not
        // depend on the current folder.
        options.requestArguments << QStringLiteral("--cookies")
                                 << QFileInfo(options.cookiesFile).absoluteFilePath();
    }
    // Checked the same way as in AutoResumeOption: only a positive whole number of milliseconds is
    // accepted.
    if (parser.isSet(autoResumeSecond)) {
        options.autoResumeSecondMs = parser.value(autoResumeSecond).toInt(&number);
        if (!number || options.autoResumeSecondMs <= 0)
            return usageError(
                QStringLiteral("--auto-resume-second-ms takes a positive number of milliseconds"));
    }
    return line;
}

// A trailing K, M or G, in either case, multiplies by 1024, 1024² or 1024³ and is removed, and
// what remains must be a plain decimal. "500K" gives 512000, "1.5K" gives 1536 and "2M" gives
// 2097152. "K" alone leaves an empty number and fails.
std::optional<qint64> parseRate(const QString &text)
{
    QString number = text.trimmed();
    double unit = 1;
    if (!number.isEmpty()) {
        switch (number.back().toUpper().unicode()) {
        case 'K':
            unit = 1024.0;
            break;
        case 'M':
            unit = 1024.0 * 1024;
            break;
        case 'G':
            unit = 1024.0 * 1024 * 1024;
            break;
        default:
            break;
        }
        // A last character that is not a suffix stays in place, so "12x" fails the pattern below.
        if (unit > 1)
            number.chop(1);
    }
    // Digits and at most one point: no sign, no exponent, no blanks.
    static const QRegularExpression plain(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!plain.match(number).hasMatch())
        return std::nullopt;
    // The cast truncates toward zero, so "1.9" gives 1. Anything under one byte, such as "0.5" or
    // "0", is refused.
    const double bytes = number.toDouble() * unit;
    // A rate past what a 64-bit count holds is no limit anyone means.
    if (bytes < 1 || bytes > 1e15)
        return std::nullopt;
    return qint64(bytes);
}
