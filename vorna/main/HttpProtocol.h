#pragma once

#include "DownloadSession.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The HTTP/1.0 exchange as the download window speaks it: the request text, the reading
// of a response header, and the host and port a transfer connects to.
namespace http {

// How the program names itself to servers and proxies.
inline constexpr char kUserAgent[] = "Tanvery Software Downloader";

// The GET request for the session, byte for byte: request line, Accept, Range and If-Range
// when resuming, User-Agent, Referer, Host, empty line. Blanks in the target go out as %20
// and characters beyond ASCII as their percent-encoded UTF-8 bytes; a URL without a path
// asks for "/"; host names go out in their ASCII form.
QByteArray BuildRequest(const DownloadSession &session);

// The value of If-Range for a resume of that version of a file: the strong entity tag,
// else the modification date; empty when neither is known, or when it holds a character
// that has no place in a request line.
QByteArray IfRangeValue(const platform::file::FileValidators &validators);

// True for an https:// URL (the scheme in any letter case): the exchange runs over TLS.
bool IsSecureUrl(const QString &url);

// True when the URL holds a character that could end or inject a request line.
bool HasControlCharacter(const QString &url);

// The URL up to its "#fragment", which names a place inside the document for the one who
// reads it and never goes to a server.
QString WithoutFragment(const QString &url);

// True when an http:// or https:// URL names a user (user:password@host). The program
// does not log in to web servers: such a URL is refused, so that no part of the login
// is taken for the host or sent anywhere.
bool HasUserInfo(const QString &url);

// Where the socket connects: the host of ServerHost (in its ASCII form) without a port it
// may name, and that port, else ServerPort.
struct Endpoint {
    QString host;
    QString port;
};
Endpoint ConnectEndpoint(const DownloadSession &session);

// "host" or "host:port" as it goes into the Host and Referer lines: the host in its ASCII
// (IDNA) form, the port kept.
QString AsciiHostPort(const QString &hostPort);

// Collects the bytes of one response until its header is whole: everything up to the
// first empty line, over as many reads as it takes. What follows is body data. Lines may
// end in LF alone, as curl and wget accept; interim answers (1xx but 101) before the
// final one are passed over, within the same size limit as one header.
class ResponseHeaderReader {
public:
    enum class Result { NeedMore, Complete, Invalid };

    // Feeds one read. On Complete, header(), statusCode() and body() are set; body()
    // holds the bytes that came after the header in the reads fed so far.
    Result feed(QByteArrayView data);
    bool isComplete() const { return m_complete; }
    const QByteArray &header() const { return m_header; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    int statusCode() const { return m_statusCode; }
    QString statusLine() const;
    void reset() { *this = ResponseHeaderReader(); }

private:
    QByteArray m_pending;
    QByteArray m_header;
    QByteArray m_body;
    qsizetype m_interimBytes = 0; // of the interim answers passed over
    int m_statusCode = 0;
    bool m_complete = false;
};

} // namespace http
