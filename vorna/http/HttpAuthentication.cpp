/*
 * Reads the challenges a server or proxy sends when it wants a login, and builds the header value
 * that answers one. ChallengeReader splits each WWW-Authenticate or Proxy-Authenticate field into
 * schemes and lowercased parameter names. PickChallenge keeps the first usable Digest, or else the
 * first Basic, and Credentials turns that challenge and a login into a Basic or Digest value.
 * LoginExchange keeps the taken challenge, its nonce count and client nonce between requests:
 * nextCredentials yields a field only after takeChallenge has succeeded, and each call advances
 * the count.
 */
#include "HttpAuthentication.h"

#include "http/HttpHeaderFields.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace http {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// These are HTTP's token characters. '=', ',', '"' and blanks are not among them, which lets all()
// end a word at a parameter's '=' or at a separator.
bool isTokenCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Reads "Scheme a=b, c="d", Scheme2 e=f" into challenges: a token not followed by "="
// begins the next one; commas separate parameters and challenges alike.
class ChallengeReader {
public:
    explicit ChallengeReader(QByteArrayView text)
        : m_text(text)
    {
    }

    struct Read {
        QByteArray scheme;
        QList<std::pair<QByteArray, QByteArray>> parameters;
    };

    QList<Read> all()
    {
        QList<Read> challenges;
        // The comma operator skips separators before each test, so a leading ", " or doubled
        // commas yield no empty challenge.
        while (skipSeparators(), m_at < m_text.size()) {
            const QByteArray word = token();
            if (word.isEmpty()) {
                ++m_at; // nothing a challenge begins with
                continue;
            }
            skipBlanks();
            // A word followed by '=' is a parameter of the challenge before it; with no challenge
            // yet it becomes a scheme instead. Example: 'Digest realm="a", nonce="n"' gives scheme
            // digest with realm a and nonce n.
            if (m_at < m_text.size() && m_text[m_at] == '=' && !challenges.isEmpty()) {
                ++m_at;
                skipBlanks();
                const QByteArray value = m_at < m_text.size() && m_text[m_at] == '"' ? quoted() : token();
                challenges.last().parameters.append({ word.toLower(), value });
            } else {
                challenges.append({ word.toLower(), {} });
            }
        }
        return challenges;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }
    void skipSeparators()
    {
        while (m_at < m_text.size() && (isBlank(m_text[m_at]) || m_text[m_at] == ','))
            ++m_at;
    }
    QByteArray token()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && isTokenCharacter(m_text[m_at]))
            ++m_at;
        // A token68 (Basic's, or a base64 value) may end in "=" padding.
        return m_text.sliced(start, m_at - start).toByteArray();
    }
    QByteArray quoted() { return http::ReadQuotedString(m_text, m_at); }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

// A "-SESS" suffix is dropped first and an empty name means MD5, so "SHA-256-SESS" gives SHA-256
// and "" gives MD5. Any other name gives none, and PickChallenge then skips that Digest.
std::optional<QCryptographicHash::Algorithm> hashOf(const QByteArray &algorithm)
{
    QByteArray base = algorithm;
    if (base.endsWith("-SESS"))
        base.chop(5);
    if (base.isEmpty() || base == "MD5")
        return QCryptographicHash::Md5;
    if (base == "SHA-256")
        return QCryptographicHash::Sha256;
    return std::nullopt;
}

QByteArray quotedString(const QByteArray &value)
{
    QByteArray escaped = value;
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escaped + '"';
}

} // namespace

std::optional<Challenge> PickChallenge(QByteArrayView header, QByteArrayView fieldName)
{
    std::optional<Challenge> basic;
    // Fields are scanned in order. The first Digest with a nonce and a known algorithm returns at
    // once, while only the first Basic is remembered as the fallback.
    for (const QByteArray &field : FieldValues(header, fieldName)) {
        for (const ChallengeReader::Read &read : ChallengeReader(field).all()) {
            Challenge challenge;
            for (const auto &[name, value] : read.parameters) {
                if (name == "realm")
                    challenge.realm = value;
                else if (name == "nonce")
                    challenge.nonce = value;
                else if (name == "opaque")
                    challenge.opaque = value;
                else if (name == "algorithm")
                    challenge.algorithm = value.toUpper();
                else if (name == "qop") {
                    // qop may list several options, as in "auth,auth-int"; only "auth" is
                    // answered, with case and blanks ignored.
                    for (const QByteArray &offered : value.split(','))
                        challenge.qopAuth = challenge.qopAuth || offered.trimmed().toLower() == "auth";
                } else if (name == "stale")
                    challenge.stale = value.compare("true", Qt::CaseInsensitive) == 0;
            }
            if (read.scheme == "digest" && !challenge.nonce.isEmpty() && hashOf(challenge.algorithm)) {
                challenge.scheme = Challenge::Scheme::Digest;
                return challenge;
            }
            if (read.scheme == "basic" && !basic)
                basic = challenge;
        }
    }
    return basic;
}

QByteArray Credentials(const Challenge &challenge, const Login &login, QByteArrayView method,
    QByteArrayView target, int nonceCount, const QByteArray &cnonce)
{
    const QByteArray user = login.user.toUtf8();
    const QByteArray password = login.password.toUtf8();
    if (challenge.scheme == Challenge::Scheme::Basic)
        return "Basic " + (user + ':' + password).toBase64();

    const QCryptographicHash::Algorithm algorithm
        = hashOf(challenge.algorithm).value_or(QCryptographicHash::Md5);
    const auto hash
        = [algorithm](const QByteArray &text) { return QCryptographicHash::hash(text, algorithm).toHex(); };
    // nc is the count in 8 lowercase hex digits: count 1 gives 00000001, count 26 gives 0000001a.
    const QByteArray nc = QByteArray::number(nonceCount, 16).rightJustified(8, '0');
    QByteArray ha1 = hash(user + ':' + challenge.realm + ':' + password);
    // For a -SESS algorithm, HA1 is hashed again with the server and client nonces, which ties it
    // to this cnonce.
    if (challenge.algorithm.endsWith("-SESS"))
        ha1 = hash(ha1 + ':' + challenge.nonce + ':' + cnonce);
    const QByteArray ha2 = hash(method.toByteArray() + ':' + target.toByteArray());
    const QByteArray response = challenge.qopAuth
        ? hash(ha1 + ':' + challenge.nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2)
        : hash(ha1 + ':' + challenge.nonce + ':' + ha2);

    QByteArray value = "Digest username=" + quotedString(user) + ", realm=" + quotedString(challenge.realm)
        + ", nonce=" + quotedString(challenge.nonce) + ", uri=" + quotedString(target.toByteArray())
        + ", response=\"" + response + '"';
    if (!challenge.algorithm.isEmpty())
        value += ", algorithm=" + challenge.algorithm;
    if (!challenge.opaque.isEmpty())
        value += ", opaque=" + quotedString(challenge.opaque);
    if (challenge.qopAuth)
        value += ", qop=auth, nc=" + nc + ", cnonce=\"" + cnonce + '"';
    return value;
}

LoginExchange::LoginExchange(Party party)
    : m_party(party)
{
}

std::optional<RequestField> LoginExchange::nextCredentials(const Login &login, QByteArrayView target)
{
    // m_sent records whether this request carries credentials, so a later takeChallenge can tell a
    // refusal of them from a first challenge. The count is incremented before use, so the first
    // request on a nonce sends 1.
    m_sent = m_challenge && !login.isEmpty();
    if (!m_sent)
        return std::nullopt;
    return RequestField { m_party == Party::Server ? "Authorization" : "Proxy-Authorization",
        Credentials(*m_challenge, login, "GET", target, ++m_nonceCount, m_clientNonce) };
}

bool LoginExchange::takeChallenge(QByteArrayView header, const Login &login)
{
    if (login.isEmpty())
        return false;
    const std::optional<Challenge> challenge
        = PickChallenge(header, m_party == Party::Server ? "WWW-Authenticate" : "Proxy-Authenticate");
    // Once credentials have been sent, a new challenge helps only if it marks the nonce stale;
    // otherwise the login was refused, and answering again would repeat the refusal.
    if (!challenge || (m_sent && !challenge->stale))
        return false;
    m_challenge = challenge;
    m_nonceCount = 0;
    m_clientNonce = NewClientNonce();
    return true;
}

QByteArray NewClientNonce()
{
    // 16 random bytes, filled as four 32-bit words, give 32 hex characters.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

} // namespace http
