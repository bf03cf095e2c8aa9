#pragma once

#include "Checksum.h"
#include "DownloadPrompts.h"
#include "Login.h"
#include "ProxyChoice.h"
#include "RequestField.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks vorna-get to do.
struct Options {
    enum class Mode {
        Download, // one URL into one file
        Many, // several URLs (given, or read from -i), each into its own file
        List, // an FTP folder's names
    };
    Mode mode = Mode::Download;
    QString url;
    QStringList urls; // Many: the URLs given, before those of inputFile
    QString inputFile; // Many: a file of URLs, one a line; "-" for standard input
    int jobs = 1; // Many: at most this many downloads at once
    // The file to write as given: "-" for standard output, empty for the URL's own name.
    QString output;
    DownloadPrompts::ExistChoice whenFileExists = DownloadPrompts::Cancel;
    int retries = 0; // Retry/Cancel questions answered Retry this many times, then Cancel
    bool verbose = false;
    bool quiet = false;
    bool clean = true; // ask the tragget control where redirections lead, as the window does
    std::optional<Checksum> checksum; // --checksum: the sum the finished file must have
    qint64 limitRate = 0; // --limit-rate in bytes a second; 0 for none
    // -x, --connections: the connections one download may use, in place of the settings'.
    std::optional<int> connections;
    // Without -o, save under the name the server gives the file (Content-Disposition).
    bool contentDisposition = true;
    // --header and --referer, in the order given, checked.
    QList<RequestField> fields;
    QString cookiesFile; // --cookies: a Netscape cookies.txt
    // --user USER[:PASSWORD]: the web server's login; without a password it is asked for.
    Login login;
    bool loginHasPassword = false;
    // --proxy URL or --noproxy (a proxy of kind None), in place of the settings' for this run.
    std::optional<ProxyChoice> proxy;
    // The options above as given, for the command that resumes the download.
    QStringList requestArguments;
    // How long a second of the automatic resume's waits lasts, in ms; 0 for a real second.
    // Hidden from --help: tests that drop a connection again and again set it, so they do
    // not sleep through the 2, 4, 8 ... second schedule.
    int autoResumeSecondMs = 0;

    bool toStandardOutput() const { return output == QStringLiteral("-"); }
};

// The command line read: either options to run with, or a text to print (help, version,
// a usage error) and the exit status that goes with it.
struct CommandLine {
    Options options;
    bool finished = false; // nothing to run: print text and exit with exitStatus
    QString text;
    bool textIsError = false; // text goes to standard error
    int exitStatus = 0;

    static CommandLine parse(const QStringList &arguments);
};

// A rate as curl's --limit-rate spells it: bytes a second, or with a suffix K, M or G
// (1024, 1024², 1024³; either case), a fraction allowed ("1.5M"). No value for anything
// else, or for 0.
std::optional<qint64> parseRate(const QString &text);
