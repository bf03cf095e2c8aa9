#pragma once

#include <QtGlobal>

// The numbers of the internet client API that callers pass and receive: option numbers,
// header info levels, open flags and last-error codes. They keep the values the control's
// saved state, tables and error texts were written against.
namespace platform::inet {

// Options for InternetSession::setOption/queryOption (32-bit values; time-outs in ms,
// 0 meaning no limit).
namespace option {
constexpr quint32 ConnectTimeout = 2; // resolving the name and opening the connection
constexpr quint32 ConnectRetries = 3; // further attempts after a refused/timed-out connect
constexpr quint32 SendTimeout = 5; // sending the request
constexpr quint32 ReceiveTimeout = 6; // silence while waiting for response bytes
constexpr quint32 DataSendTimeout = 7; // like SendTimeout
constexpr quint32 DataReceiveTimeout = 8; // like ReceiveTimeout
constexpr quint32 Url = 34; // URL handle only: the final request's URL (text)
constexpr quint32 Version = 40; // two 32-bit values: major, minor of the client library
constexpr quint32 UserAgent = 41; // root handle: the agent (text)
// Root handle, text, beyond the client API's own options: the proxy every request goes
// through ("host:port"; https through a CONNECT tunnel), or empty text for none at all.
// Unset, the system's proxy settings apply.
constexpr quint32 Proxy = 0x10001;
// Root handle, text: a file of further certificate authorities trusted beside the
// system's own. Empty: the system's only.
constexpr quint32 CaFile = 0x10002;
} // namespace option

// Info levels for UrlRequest::queryInfo. A level may be or-ed with FlagRequestHeaders to
// ask about the request that was actually sent last (after redirections).
namespace query {
constexpr quint32 ContentType = 1;
constexpr quint32 ContentLength = 5;
constexpr quint32 LastModified = 11;
constexpr quint32 Pragma = 17;
constexpr quint32 Version = 18; // "HTTP/1.1"
constexpr quint32 StatusCode = 19; // "200"
constexpr quint32 StatusText = 20; // "OK"
constexpr quint32 RawHeaders = 21; // every line followed by a zero byte, one more zero at the end
constexpr quint32 RawHeadersCrLf = 22; // every line followed by CR LF, one more CR LF at the end
constexpr quint32 Forwarded = 30;
constexpr quint32 Server = 37;
constexpr quint32 UserAgent = 39;
constexpr quint32 RequestMethod = 45; // the method of the final request, with or without the flag
constexpr quint32 FlagRequestHeaders = 0x80000000u;
} // namespace query

// Flags for InternetSession::openUrl.
namespace flag {
// Never from a cache: the request carries "Pragma: no-cache" and "Cache-Control: no-cache".
constexpr quint32 Reload = 0x80000000u;
// Ask with HEAD: the final response's headers and no body at all.
constexpr quint32 HeadOnly = 0x00000001u;
} // namespace flag

// Last-error codes (lastError()). The 12000 range are the internet client's own codes;
// the others are the general system codes the same calls report.
namespace error {
constexpr int InvalidParameter = 87;
constexpr int InsufficientBuffer = 122; // queryInfo: the value does not fit; *length = bytes needed
constexpr int OutOfMemory = 8;
constexpr int OutOfHandles = 12001;
constexpr int Timeout = 12002;
constexpr int InternalError = 12004;
constexpr int InvalidUrl = 12005;
constexpr int UnrecognizedScheme = 12006;
constexpr int NameNotResolved = 12007;
constexpr int InvalidOption = 12009;
constexpr int BadOptionLength = 12010;
constexpr int OperationCancelled = 12017; // the handle was closed while the call waited
constexpr int IncorrectHandleType = 12018;
constexpr int IncorrectHandleState = 12019; // the handle is already closed
constexpr int CannotConnect = 12029;
constexpr int ConnectionAborted = 12030;
constexpr int ConnectionReset = 12031;
constexpr int InvalidCa = 12045; // the server's certificate is not trusted
constexpr int HeaderNotFound = 12150;
constexpr int InvalidServerResponse = 12152;
constexpr int RedirectFailed = 12156; // too many redirections
constexpr int SecurityChannelError = 12157;
} // namespace error

} // namespace platform::inet
