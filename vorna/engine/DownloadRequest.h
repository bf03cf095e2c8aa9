#pragma once

#include "Checksum.h"
#include "DownloadUrl.h"
#include "Login.h"
#include "RateLimit.h"
#include "RequestField.h"
#include "file/FileOrigin.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One attempt of a download as its transport carries it out: what to ask for, of whom and
// by which way, where the bytes go and from where. The download builds it before each
// attempt; a transport reads it and never changes it. Offsets are 64-bit, so files beyond
// 2 GiB download and resume.
struct DownloadRequest {
    DownloadUrl DownloadURL; // the address, read once where it entered
    QString ServerHost; // host the transfer socket connects to (may carry ":port"), or the proxy
    QString ServerPort; // port the transfer socket connects to, as decimal text
    bool UseProxy = false; // "Proxy Use" reads as 1: the HTTP proxy carries the request
    bool ProxyFtp = false; // ftp:// URLs go through the HTTP proxy
    bool Secure = false; // an https:// URL: TLS to the server
    bool Tunnel = false; // an https:// connection goes through the HTTP proxy with CONNECT
    QString TunnelHost; // that proxy's address and port
    QString TunnelPort;
    QString RedirectChain; // the redirections Clean URL followed to DownloadURL, as the log shows them
    QString TargetFile; // full path of the local file being written
    // The user's own fields (--header, --referer, the cookies for this address): a field of
    // the program's own with the same name gives way to it.
    QList<RequestField> Fields;
    // The web server's login (Basic or Digest), sent once the server asks for it.
    Login ServerLogin;
    // The proxy's login: in the request through the HTTP proxy once it asks (407), to the
    // tunnel's proxy (CONNECT or SOCKS5) by the socket.
    Login ProxyLogin;
    bool TunnelSocks = false; // the tunnel is a SOCKS5 proxy's, which resolves the host itself

    bool ResumeMode = false; // this attempt continues an existing file
    qint64 ResumeOffset = 0; // offset in the remote file at which writing starts
    // Offset asked from the server; below ResumeOffset by the span a resume verifies.
    qint64 RequestOffset = 0;
    // One past the last byte a resume asks for, for a piece of a file fetched over several
    // connections; 0 for the rest of the file.
    qint64 RangeEnd = 0;
    // A fresh request asks for the whole file as an open range: a part for an answer tells
    // that the server takes ranges, so further connections can share the file.
    bool AskRanges = false;
    // How many buffers the bytes of this attempt may wait in for the disk; 0 for the
    // writer's usual number. The connections that share a file take fewer each, so the
    // download holds what one stream does however many there are.
    int WriteBuffers = 0;
    // How a resume of pieces treats each piece: the bytes rolled back and written again,
    // and whether a span before each restart point is compared.
    qint64 RollbackAmount = 0;
    bool VerifyResume = false;
    // The version of the remote file a resume asks for (and no other); empty when unknown.
    platform::file::FileValidators Validators;
    // The sum the whole file must have, when the user gave one; the server's own sums are
    // checked besides.
    std::optional<Checksum> ExpectedChecksum;
    // The budgets the connections draw on: the download's own limit and the program's.
    // Shared and changeable while the attempt runs; connections follow within a share's time.
    QList<std::shared_ptr<RateLimit>> RateLimits;
};
