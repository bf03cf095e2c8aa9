#pragma once

#include "Login.h"
#include "RequestField.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// HTTP logins (RFC 9110 section 11): a server's challenge in WWW-Authenticate (a proxy's
// in Proxy-Authenticate) read, and the credentials that answer it, Basic (RFC 7617) or
// Digest (RFC 7616, MD5 and SHA-256, with and without "-sess", qop "auth" or none).
namespace http {

struct Challenge {
    enum class Scheme { Basic, Digest };
    Scheme scheme = Scheme::Basic;
    QByteArray realm;
    QByteArray nonce;
    QByteArray opaque;
    QByteArray algorithm; // upper case; empty means MD5
    bool qopAuth = false; // the server offers qop "auth"
    bool stale = false; // the nonce expired, the login was right: ask again at once
};

// The challenge to answer among those of every field named fieldName in header: Digest
// before Basic, as Digest sends no password; none when no challenge of either scheme (or
// a Digest of an algorithm not known here alone) is offered.
std::optional<Challenge> PickChallenge(QByteArrayView header, QByteArrayView fieldName);

// The value of the Authorization (or Proxy-Authorization) field that answers challenge
// for a request of method and target (as the request line carries it). nonceCount counts
// the requests made with this nonce, from 1; cnonce is the client's nonce.
QByteArray Credentials(const Challenge &challenge, const Login &login, QByteArrayView method,
    QByteArrayView target, int nonceCount, const QByteArray &cnonce);

// A fresh client nonce.
QByteArray NewClientNonce();

// One login's exchange with a server (Authorization, WWW-Authenticate) or a proxy
// (Proxy-Authorization, Proxy-Authenticate) across the requests of a download: the
// challenge last taken, kept so that a resume sends the credentials at once.
class LoginExchange {
public:
    enum class Party { Server, Proxy };
    explicit LoginExchange(Party party);

    // Forgets the challenge (another address or login).
    void reset() { *this = LoginExchange(m_party); }
    // The field that carries the credentials in the next request for target, when a
    // challenge has been taken and a login is given; none before.
    std::optional<RequestField> nextCredentials(const Login &login, QByteArrayView target);
    // Takes the challenge of an answer that asked for a login, for the next request. False
    // when the login cannot help: none given, no challenge it can answer, or the
    // credentials just sent were refused (a stale nonce aside); the refusal stands then.
    bool takeChallenge(QByteArrayView header, const Login &login);

private:
    Party m_party;
    std::optional<Challenge> m_challenge;
    int m_nonceCount = 0;
    QByteArray m_clientNonce;
    bool m_sent = false; // the last request carried credentials
};

} // namespace http
