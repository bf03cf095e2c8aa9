#pragma once

#include "DownloadRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The HTTP/1.0 exchange as the download window speaks it: the request text, the reading
// of a response header, and the host and port a transfer connects to.
namespace http {

// How the program names itself to servers and proxies.
inline constexpr char kUserAgent[] = "Tanvery Software Downloader";

// The GET request of the attempt, byte for byte: request line, Accept, Range and If-Range
// when resuming (a closed range for a piece), "Range: bytes=0-" for a fresh request that
// asks whether the server takes ranges, User-Agent, Referer, Host, the user's own fields (one of the same
// name takes the place of Accept, User-Agent, Referer or Host), empty line. Blanks in the target go out as
// %20 and characters beyond ASCII as their percent-encoded UTF-8 bytes; a URL without a path asks for "/";
// host names go out in their ASCII form.
QByteArray BuildRequest(const DownloadRequest &request);

// What the request line asks for, encoded as it is sent: the path and query, through the
// proxy the whole address.
QByteArray RequestTarget(const DownloadRequest &request);

// The value of If-Range for a resume of that version of a file: the strong entity tag,
// else the modification date; empty when neither is known, or when it holds a character
// that has no place in a request line.
QByteArray IfRangeValue(const platform::file::FileValidators &validators);

// Where the socket connects: the URL's host (in its ASCII form) and port; through the
// proxy, ServerHost and ServerPort.
struct Endpoint {
    QString host;
    QString port;
};
Endpoint ConnectEndpoint(const DownloadRequest &request);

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
