#pragma once

// The fault matrix: each case is a server's misbehaviour (or a real server's ordinary
// answer) and what the download must make of it. Every case runs twice, through the
// window's logic and through the vorna-get binary, and both runs are held to the same
// rules:
//  1. "Completed" (exit 0) exactly when the file on disk is the remote file;
//  2. any other end names its cause, leaves the window idle and exits non-zero;
//  3. a resume leaves the part on disk as it was unless the answer proved itself;
//  4. nothing waits forever: a stalled server ends the run, the correct prefix stays;
//  5. a file left unfinished holds no disk beyond its bytes, and is said to be kept only
//     when it exists (vorna-get: with the command that resumes it);
//  6. nothing a server sent reaches vorna-get's terminal as a control character.

#include "TransferOutcome.h"
#include "file/FileOrigin.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace faults {

// How a run is cut short from outside once the file holds Before::cutOffAt bytes.
enum class CutOff {
    None,
    Stop, // the window's Stop, vorna-get's Ctrl+C
    Crash, // vorna-get killed; the window's file looked at while it runs, then stopped
};

// What a run starts from and how it answers the questions on the way.
struct Before {
    std::optional<QByteArray> existing; // the file before the run; none: no file
    bool resume = false; // "File Exists!" answered Resume, else Overwrite
    QMap<QString, QString> settings; // beside "HTTP Timeout" and "FTP Timeout" of 2 s, "Auto Resume" off
    CutOff cutOff = CutOff::None;
    qint64 cutOffAt = 0; // reached within a few seconds, or the run "did not end"
    // Kept with the existing file for the case's address, as an earlier run keeps them.
    std::optional<platform::file::FileValidators> origin {};
    // The Clean URL step runs before the transfer (the window through the control, vorna-get
    // without --no-clean); off, both request the URL as given.
    bool cleanUrl = false;
    // Polled while the run goes on: once true, the user stops it (Stop, Ctrl+C).
    std::function<bool()> stopWhen = {};
};

// What one run left behind.
struct Result {
    bool completed = false; // "Download Completed", exit status 0
    bool ended = false; // the run ended within the test's bound
    QString said; // every message, question and line on standard error
    bool idle = true; // toolbar and status texts back to idle (the window only)
    QString status; // the status text at the end (the window only)
    std::optional<QByteArray> file; // the target file after the run; none: no file
    qint64 allocated = 0; // the bytes of disk the file holds
    int exitStatus = -1; // vorna-get's, when it ended by itself
    bool cutOff = false; // the run was cut off as Before said
};

// What the case must end with: complete with the remote file, or not complete with the
// file exactly as given (untouched, the correct prefix, or none at all) and the cause
// said in words.
struct Expect {
    bool completed = false;
    std::optional<QByteArray> file; // none: no file may exist
    QString cause; // a text the run must say (not completed only)
    // For a prefix that depends on timing: the file must be a prefix of this, at least
    // minimumPrefix bytes long, instead of exactly file.
    std::optional<QByteArray> prefixOf;
    qint64 minimumPrefix = 0;
    std::optional<int> exitStatus; // vorna-get's, where the case is about it
    // For a file fetched in pieces: the file must be no longer than this, each of its bytes
    // this one's or a hole (0), instead of exactly file.
    std::optional<QByteArray> piecesOf = {};

    static Expect complete(const QByteArray &remote) { return { true, remote, {}, {}, 0, {} }; }
    static Expect leaves(const std::optional<QByteArray> &file, const QString &cause)
    {
        return { false, file, cause, {}, 0, {} };
    }
    static Expect leavesPrefix(const QByteArray &remote, qint64 atLeast, const QString &cause)
    {
        return { false, {}, cause, remote, atLeast, {} };
    }
    static Expect leavesPieces(const QByteArray &remote, const QString &cause)
    {
        Expect expect = leaves(std::nullopt, cause);
        expect.piecesOf = remote;
        return expect;
    }
    Expect exitingWith(int status) const
    {
        Expect expect = *this;
        expect.exitStatus = status;
        return expect;
    }
};

// A case against a real server, which answers as it should.
struct RealServerCase {
    const char *name;
    Before before;
    Expect expect;
};
// The file whole, a proven resume, a file that changed on the server since the partial
// download, a local file longer than the remote one; remote is what the server serves.
QList<RealServerCase> realServerCases(const QByteArray &remote);

// The two ways to run a download. url names the server; the target is path.
Result runInWindow(const QString &url, const QString &path, const Before &setup);
Result runInVornaGet(const QString &url, const QString &path, const Before &setup);

// Checks one run against the rules and the expectation; returns the broken rules, empty
// when every rule holds.
QStringList brokenRules(const Result &run, const Expect &expect, bool window);
// Runs the case through the window's logic, then through vorna-get, each from the same
// start, and fails the test for every rule a run breaks.
void expectBothWays(
    const QString &name, const QString &url, const QString &path, const Before &before, const Expect &expect);

// Deterministic content of a remote file.
QByteArray remoteContent(int size, int seed = 7);

// content at path, where a real server serves it (readable by the server's own user), for
// as long as this lives.
class ServedFile {
public:
    ServedFile(const QString &path, const QByteArray &content);
    ~ServedFile();
    ServedFile(const ServedFile &) = delete;
    ServedFile &operator=(const ServedFile &) = delete;
    bool written() const { return m_written; }

private:
    QString m_path;
    bool m_written = false;
};

} // namespace faults
