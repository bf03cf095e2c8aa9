/*
 * Checks two functions of the authentication code. PickChallenge reads the challenge fields named
 * by its second argument out of a raw response header and returns the one to answer, or nothing.
 * Credentials turns a chosen challenge and a login into the value of an authorization field. The
 * first test runs a table of headers through PickChallenge, then reads each Digest parameter back
 * from one fuller challenge. The second test checks Credentials against fixed expected strings for
 * Basic, for Digest with two algorithms, and for the form without qop.
 */
#include "HttpAuthentication.h"

#include <gtest/gtest.h>

using namespace http;

TEST(HttpAuthentication, TheChallengeToAnswerAmongThoseOffered)
{
    // One row: a label printed on failure, the header fields appended after a 401 status line, the
    // scheme expected to be picked (nullopt when none should be), and its realm, which stays empty
    // for rows that expect nothing.
    struct Case {
        const char *why;
        QByteArray fields;
        std::optional<Challenge::Scheme> scheme;
        QByteArray realm = {};
    };
    using S = Challenge::Scheme;
    // The rows show how the choice is made. Digest wins over Basic whether both sit in one
    // comma-separated field or in two fields. A Digest whose algorithm the code does not know, or
    // one with no nonce, does not count. A comma inside a quoted realm stays part of the realm.
    const Case cases[] = {
        { "Basic", "WWW-Authenticate: Basic realm=\"files\"", S::Basic, "files" },
        { "Digest before Basic, in one field",
            "WWW-Authenticate: Basic realm=\"b\", Digest realm=\"d, with comma\", nonce=\"n\", "
            "qop=\"auth,auth-int\"",
            S::Digest, "d, with comma" },
        { "Digest before Basic, in two fields",
            "WWW-Authenticate: Digest realm=d, nonce=n\r\nWWW-Authenticate: Basic realm=b", S::Digest, "d" },
        { "scheme names in any case", "www-authenticate: BASIC Realm=\"x\"", S::Basic, "x" },
        { "a Digest of an unknown algorithm gives way to Basic",
            "WWW-Authenticate: Digest realm=d, nonce=n, algorithm=SHA-512-256\r\nWWW-Authenticate: Basic "
            "realm=b",
            S::Basic, "b" },
        { "a Digest without a nonce is none", "WWW-Authenticate: Digest realm=d", std::nullopt },
        { "other schemes only", "WWW-Authenticate: Negotiate\r\nWWW-Authenticate: Bearer realm=x",
            std::nullopt },
        { "no challenge", "Content-Length: 0", std::nullopt },
    };
    for (const Case &c : cases) {
        const std::optional<Challenge> picked
            = PickChallenge("HTTP/1.1 401 Unauthorized\r\n" + c.fields, "WWW-Authenticate");
        // ASSERT ends the test at the first row whose presence is wrong, so *c.scheme below is
        // never read when it holds nothing.
        ASSERT_EQ(picked.has_value(), c.scheme.has_value()) << c.why;
        if (picked) {
            EXPECT_EQ(picked->scheme, *c.scheme) << c.why;
            EXPECT_EQ(picked->realm, c.realm) << c.why;
        }
    }
    // Values come back unquoted, and sha-256 comes back upper-cased as SHA-256. qopAuth is set
    // when auth appears anywhere in the qop list, even after auth-int, and stale=TRUE is read in
    // capitals.
    const std::optional<Challenge> digest = PickChallenge(
        "HTTP/1.1 401 x\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"abc\", opaque=\"o\", "
        "algorithm=sha-256, qop=\"auth-int, auth\", stale=TRUE",
        "WWW-Authenticate");
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->nonce, "abc");
    EXPECT_EQ(digest->opaque, "o");
    EXPECT_EQ(digest->algorithm, "SHA-256");
    EXPECT_TRUE(digest->qopAuth);
    EXPECT_TRUE(digest->stale);
}

TEST(HttpAuthentication, CredentialsAsTheStandardsWorkThemOut)
{
    // RFC 7617 section 2.
    Challenge basic;
    // A default-constructed Challenge is answered as Basic; the method, URI, count and empty
    // cnonce leave the Basic value untouched.
    EXPECT_EQ(Credentials(basic, { "Aladdin", "open sesame" }, "GET", "/", 1, {}),
        "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");

    // RFC 7616 section 3.9.1, with MD5 and with SHA-256.
    Challenge digest;
    digest.scheme = Challenge::Scheme::Digest;
    digest.realm = "http-auth@example.org";
    digest.nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
    digest.opaque = "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS";
    digest.qopAuth = true;
    const Login mufasa { "Mufasa", "Circle of Life" };
    const QByteArray cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    digest.algorithm = "MD5";
    // The fifth argument is the request count, written in nc as eight hex digits (1 becomes
    // 00000001). With qop=auth set, nc and cnonce follow; the expected order is username, realm,
    // nonce, uri, response, algorithm, opaque, qop, nc, cnonce.
    EXPECT_EQ(Credentials(digest, mufasa, "GET", "/dir/index.html", 1, cnonce),
        "Digest username=\"Mufasa\", realm=\"http-auth@example.org\", "
        "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", uri=\"/dir/index.html\", "
        "response=\"8ca523f5e9506fed4657c9700eebdbec\", algorithm=MD5, "
        "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\", qop=auth, nc=00000001, "
        "cnonce=\"f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ\"");
    digest.algorithm = "SHA-256";
    EXPECT_TRUE(
        Credentials(digest, mufasa, "GET", "/dir/index.html", 1, cnonce)
            .contains("response=\"753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1\""));
    // RFC 2069's form, without qop: no nc or cnonce.
    digest.qopAuth = false;
    // With qop off and the algorithm cleared, neither nc nor an algorithm parameter may appear.
    digest.algorithm.clear();
    const QByteArray old = Credentials(digest, mufasa, "GET", "/dir/index.html", 1, cnonce);
    EXPECT_FALSE(old.contains("nc=")) << old.toStdString();
    EXPECT_FALSE(old.contains("algorithm")) << old.toStdString();
    // A quote in the user name stays inside its quoted string.
    EXPECT_TRUE(
        Credentials(digest, { "a\"b", "p" }, "GET", "/", 1, cnonce).startsWith("Digest username=\"a\\\"b\""));
}
