/*
 * Maps a libcurl result code to one of the program's last-error codes. The FailureContext splits
 * codes that libcurl reports for more than one situation, and any code not listed falls to the
 * internal-error code.
 */
#include "CurlErrors.h"

#include "InternetConstants.h"

#include <cerrno>

namespace platform::inet {

int internetErrorFor(CURLcode code, const FailureContext &context)
{
    switch (code) {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Also what libcurl says for a redirection to a scheme it may not follow, and for a
        // server that answers without a status line (HTTP/0.9).
        if (context.redirecting)
            return error::RedirectFailed;
        // Without a redirection, a request already sent means the server's answer was unreadable;
        // before sending, the scheme itself was refused.
        return context.requestSent ? error::InvalidServerResponse : error::UnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
        return error::InvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return error::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return error::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return error::Timeout;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
        return error::InvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return error::RedirectFailed;
    case CURLE_PARTIAL_FILE:
        return error::ConnectionAborted;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        // Only a reset reported by the operating system through osErrno becomes ConnectionReset;
        // any other send or receive failure, including an errno of 0, counts as an aborted
        // connection.
        return context.osErrno == ECONNRESET ? error::ConnectionReset : error::ConnectionAborted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_USE_SSL_FAILED:
        return error::SecurityChannelError;
    // Failures to verify the peer's certificate or its pinned key are kept apart from other TLS
    // failures, so the caller sees an untrusted authority rather than a channel error.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return error::InvalidCa;
    case CURLE_OUT_OF_MEMORY:
        return error::OutOfMemory;
    case CURLE_ABORTED_BY_CALLBACK:
        return error::OperationCancelled;
    case CURLE_FAILED_INIT:
        return error::OutOfHandles;
    default:
        return error::InternalError;
    }
}

} // namespace platform::inet
