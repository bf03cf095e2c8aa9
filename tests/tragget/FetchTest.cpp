// GetURL against scripted servers on loopback: events and their order, redirections,
// headers, the not-found page, time-outs, both failure reports, and HeadersOnly.
#include "EventRecorder.h"
#include "InternetErrorText.h"
#include "RoutedServer.h"
#include "ctlLumbro.h"

#include <automation/AutomationError.h>
#include <automation/PropertyBag.h>
#include <common/ClosedPort.h>

#include <gtest/gtest.h>

using namespace platform::automation;
using tragget::ctlLumbro;

namespace {

// Drives ctlLumbro::GetURL against RoutedServer instances on loopback, which answer set paths with
// fixed or scripted responses and record each request. Each test builds a Fixture whose
// EventRecorder subscribes at construction, so its lines hold every event from the first call on.
// Results are read back through Status, FileURL, rawContent and GetFileInfo. Failures arrive
// either as an AutomationError thrown from GetURL or, with RaiseErrorEvent set, as an Error event.
// bodyOf makes bodies of a known size that can be rebuilt for comparison.
QByteArray bodyOf(int size)
{
    QByteArray body;
    // Appends the digits 0 to 9 over and over and trims to size: bodyOf(12) is "012345678901".
    for (int i = 0; body.size() < size; ++i)
        body += QByteArray::number(i % 10);
    return body.left(size);
}

struct Fixture {
    std::shared_ptr<ctlLumbro> control = std::make_shared<ctlLumbro>();
    // Members initialise in declaration order, so control exists before the recorder subscribes to
    // it.
    EventRecorder events { *control };
};

} // namespace

TEST(LumbroFetch, PlainFetchRaisesItsEventsInOrder)
{
    RoutedServer server;
    server.page("/dir/page.html", bodyOf(3000));
    Fixture f;
    // With 1024-byte chunks the 3000-byte body is read in three steps, 1024, 2048, then the last
    // 952, hence three progress events.
    f.control->setChunkSize(tragget::lbr1024Bytes);
    const QString url = server.url(QStringLiteral("/dir/page.html"));
    // GetURL takes a non-const QString reference, so the URL is passed through a copy.
    QString strURL = url;
    f.control->GetURL(strURL);

    // "Redirected to URL" is raised even without a redirection, naming the URL about to be read.
    EXPECT_EQ(f.events.lines,
        (QStringList {
            "ReadURLStarted",
            "Status(Getting File Information)",
            "Status(Redirected to URL: " + url + ")",
            "Status(Reading File " + url + ")",
            "ReadURLProgress(1024,3000)",
            "ReadURLProgress(2048,3000)",
            "ReadURLProgress(3000,3000)",
            "Status(Reading File " + url + " OK)",
            "ReadURLCompleted",
            "Status(Ready)",
        }));
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
    EXPECT_EQ(f.control->rawContent(), bodyOf(3000));
    EXPECT_EQ(f.control->FileURL(), url);
    // Info items come back as text, so the length reads "3000" and the status code "200".
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentLength), QLatin1String("3000"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentType), QLatin1String("text/html"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrStatusCode), QLatin1String("200"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrStatusText), QLatin1String("OK"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrRequestMethod2), QLatin1String("GET"));
    EXPECT_TRUE(
        f.control->GetFileInfo(tragget::lbrRequestHeaders).startsWith("GET /dir/page.html HTTP/1.1\r\n"));
    // The agent the request actually carried, and the raw headers without separators.
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrUserAgent), QLatin1String("VORNA UserAgent"));
    EXPECT_TRUE(server.requests().value(0).contains("User-Agent: VORNA UserAgent\r\n"));
    EXPECT_TRUE(
        f.control->GetFileInfo(tragget::lbrRawHeaders).startsWith("HTTP/1.1 200 OKContent-Type: text/html"));
    EXPECT_TRUE(
        f.control->GetFileInfo(tragget::lbrResponseHeaders).startsWith("HTTP/1.1 200 OK\r\nContent-Type"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrRedirections), QString()); // the first answer was final
    // Indexes outside 0 to kInfoRequestCount - 1 answer an empty string; both ends are checked.
    EXPECT_EQ(f.control->GetFileInfo(tragget::kInfoRequestCount), QString());
    EXPECT_EQ(f.control->GetFileInfo(-1), QString());
}

TEST(LumbroFetch, OmittedArgumentFetchesFileUrlAndHandsItBack)
{
    RoutedServer server;
    server.page("/a.txt", "alpha");
    Fixture f;
    f.control->setFileURL(server.url(QStringLiteral("/a.txt")));
    QList<Variant> args { Variant(QString()) };
    // The call goes by dispatch id with an empty string argument; afterwards the argument holds
    // the FileURL that was fetched.
    f.control->call(0x60030017, args);
    EXPECT_EQ(args[0].toText(), server.url(QStringLiteral("/a.txt")));
    EXPECT_EQ(f.control->rawContent(), QByteArray("alpha"));
    f.control->call(u"GetURL"); // left off entirely
    // A second fetch appends to the content instead of replacing it, giving "alphaalpha".
    EXPECT_EQ(f.control->rawContent(), QByteArray("alphaalpha"));
}

TEST(LumbroFetch, ResponseWithoutLengthReportsProgressOnceAtTheEnd)
{
    RoutedServer server;
    // No Content-Length on an HTTP/1.0 answer, sent in 700-byte pieces 20 ms apart: the body ends
    // only when the server closes, so the total is known only at the end.
    ScriptedResponse r = ScriptedResponse::inPieces(
        ScriptedResponse::response("HTTP/1.0 200 OK", { "Content-Type: text/plain" }, bodyOf(2500)), 700, 20);
    server.route("/nolength", r);
    Fixture f;
    QString url = server.url(QStringLiteral("/nolength"));
    f.control->GetURL(url);
    // Exactly one progress event, carrying the final size as both done and total.
    EXPECT_EQ(f.events.count(QStringLiteral("ReadURLProgress")), 1);
    EXPECT_TRUE(f.events.lines.contains(QStringLiteral("ReadURLProgress(2500,2500)")));
    // Without the header, the length reported is the byte count received.
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentLength), QLatin1String("2500"));
    EXPECT_EQ(f.control->rawContent().size(), 2500);
}

TEST(LumbroFetch, SecondFetchAppendsAndKeepsTheSecondHeaders)
{
    RoutedServer server;
    // The third argument is the Content-Type sent, checked on the second page below.
    server.page("/one", "first|", "text/one");
    server.page("/two", "second", "text/two");
    Fixture f;
    QString one = server.url(QStringLiteral("/one"));
    QString two = server.url(QStringLiteral("/two"));
    f.control->GetURL(one);
    f.control->GetURL(two);
    // Content builds up across fetches while the file info describes only the latest response.
    EXPECT_EQ(f.control->rawContent(), QByteArray("first|second"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentType), QLatin1String("text/two"));
    EXPECT_EQ(f.control->GetRawHTML(), QLatin1String("first|second"));

    f.events.lines.clear();
    // Reset clears status, every info item and the content, and raises a single status event.
    f.control->Reset();
    EXPECT_EQ(f.events.lines, QStringList { "Status(Reset OK)" });
    EXPECT_EQ(f.control->Status(), tragget::lbrNone);
    for (int i = 0; i < tragget::kInfoRequestCount; ++i)
        EXPECT_EQ(f.control->GetFileInfo(i), QString()) << i;
    EXPECT_EQ(f.control->GetRawHTML(), QString());
    EXPECT_EQ(f.control->FileURL(), two); // FileURL and UserAgent survive a reset
}

TEST(LumbroFetch, RedirectionOnTheSameHostKeepsItsHostAndTakesTheNewPath)
{
    RoutedServer server;
    // A relative Location, resolved against the same host and port.
    server.route("/old/start.html", "HTTP/1.1 302 Found",
        { "Location: /new/final.html?x=1", "Content-Length: 0" }, {});
    // The route includes the query, so the final request must carry ?x=1 as given in Location.
    server.page("/new/final.html?x=1", "final");
    Fixture f;
    QString url = server.url(QStringLiteral("/old/start.html"));
    f.control->GetURL(url);
    const QString expected = server.url(QStringLiteral("/new/final.html?x=1"));
    EXPECT_EQ(f.control->FileURL(), expected);
    // The caller's argument stays as passed after a redirection; only FileURL moves.
    EXPECT_EQ(url, server.url(QStringLiteral("/old/start.html"))); // the caller's own text stays
    EXPECT_TRUE(f.events.lines.contains("Status(Redirected to URL: " + expected + ")"));
    // The "Reading File ... OK" status names the URL as the caller passed it, not the redirection
    // target.
    EXPECT_TRUE(f.events.lines.contains("Status(Reading File " + url + " OK)"));
    EXPECT_EQ(f.control->rawContent(), QByteArray("final"));
}

TEST(LumbroFetch, RedirectionToAnotherHostNamesThatHost)
{
    RoutedServer target;
    target.page("/landing/file.bin", "elsewhere");
    RoutedServer origin;
    // An absolute Location to a server on another port.
    origin.route("/go", "HTTP/1.1 301 Moved Permanently",
        { "Location: " + target.url(QStringLiteral("/landing/file.bin")).toLatin1(), "Content-Length: 0" },
        {});
    Fixture f;
    QString url = origin.url(QStringLiteral("/go"));
    f.control->GetURL(url);
    EXPECT_EQ(f.control->FileURL(), target.url(QStringLiteral("/landing/file.bin")));
    EXPECT_EQ(f.control->rawContent(), QByteArray("elsewhere"));
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
}

TEST(LumbroFetch, TheRedirectionsFollowedAreAnsweredInOrderAsTheServersSentThem)
{
    RoutedServer target;
    // The second hop is relative, resolved against the host the first hop reached.
    target.route("/hop", "HTTP/1.1 302 Found", { "Location: /landing/file.bin", "Content-Length: 0" }, {});
    target.page("/landing/file.bin", "elsewhere");
    RoutedServer origin;
    const QByteArray hop = target.url(QStringLiteral("/hop")).toLatin1();
    origin.route("/go", "HTTP/1.1 301 Moved Permanently", { "Location: " + hop, "Content-Length: 0" }, {});
    Fixture f;
    QString url = origin.url(QStringLiteral("/go"));
    f.control->GetURL(url);
    EXPECT_EQ(f.control->FileURL(), target.url(QStringLiteral("/landing/file.bin")));
    // Each redirecting status line and its Location, in the order received, each line ended by CR
    // LF.
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrRedirections),
        QString::fromLatin1("HTTP/1.1 301 Moved Permanently\r\nLocation: " + hop
            + "\r\nHTTP/1.1 302 Found\r\nLocation: /landing/file.bin\r\n"));
    // A fetch that is not redirected answers none, not the ones before it.
    url = target.url(QStringLiteral("/landing/file.bin"));
    f.control->GetURL(url);
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrRedirections), QString());
}

// FileURL becomes the URL finally requested also where the request line misleads: a query
// that holds "http://", a request whose headers pass the header cache's 1024 bytes.
TEST(LumbroFetch, FileUrlIsTheFinalRequestsUrlWhateverItsQueryAndLength)
{
    // The path is 8 + 2000 + 7 = 2015 bytes, about twice the 1024 bytes of the header cache.
    const QByteArray longQuery = "/find?q=" + QByteArray(2000, 'k') + "&page=2";
    struct Case {
        const char *reason;
        QByteArray start; // the path asked for
        QByteArray final; // where it ends, after a redirection when it differs
    };
    const Case cases[] = {
        { "query holding http://", "/go?to=http://example.org/x", "/go?to=http://example.org/x" },
        { "redirected to such a query", "/start", "/landing?from=http://example.org/&y=1" },
        { "a long URL", longQuery, longQuery },
        { "redirected to a long URL", "/short", longQuery },
    };
    for (const Case &c : cases) {
        // A fresh server per case keeps one case's routes out of the next.
        RoutedServer server;
        // A redirect route is added only when the case starts elsewhere; otherwise the page is
        // served at its own path.
        if (c.start != c.final)
            server.route(c.start, "HTTP/1.1 302 Found", { "Location: " + c.final, "Content-Length: 0" }, {});
        server.page(c.final, "done");
        Fixture f;
        QString url = server.url(QString::fromLatin1(c.start));
        f.control->GetURL(url);
        const QString expected = server.url(QString::fromLatin1(c.final));
        EXPECT_EQ(f.control->Status(), tragget::lbrReady) << c.reason;
        EXPECT_EQ(f.control->FileURL(), expected) << c.reason;
        EXPECT_TRUE(f.events.lines.contains("Status(Redirected to URL: " + expected + ")")) << c.reason;
        EXPECT_EQ(f.control->rawContent(), QByteArray("done")) << c.reason;
    }
}

// FileURL keeps the scheme and host as its caller wrote them and takes the path and query of
// the request that was made, also where the address names no path before its query or
// fragment.
TEST(LumbroFetch, FileUrlKeepsItsOriginAsWrittenAndTakesThePathRequested)
{
    RoutedServer server;
    server.page("/a.txt", "a");
    server.page("/?x=1", "q");
    server.page("/", "root");
    // An empty path gives the origin alone, with no trailing slash.
    const QString origin = server.url(QString()); // "http://127.0.0.1:port"
    const QString authority = origin.mid(QStringLiteral("http://").size());
    // Scheme, user and host are kept as typed, an empty path becomes "/", a query gets "/" before
    // it and a fragment is dropped.
    const struct {
        const char *reason;
        QString given;
        QString final;
    } cases[] = {
        { "a plain address", origin + "/a.txt", origin + "/a.txt" },
        { "the scheme in capitals", "HTTP://" + authority + "/a.txt", "HTTP://" + authority + "/a.txt" },
        { "a user", "http://someone@" + authority + "/a.txt", "http://someone@" + authority + "/a.txt" },
        { "no path", origin, origin + "/" },
        { "a query without a path", origin + "?x=1", origin + "/?x=1" },
        { "a fragment without a path", origin + "#top", origin + "/" },
    };
    for (const auto &c : cases) {
        Fixture f;
        QString url = c.given;
        f.control->GetURL(url);
        EXPECT_EQ(f.control->Status(), tragget::lbrReady) << c.reason;
        EXPECT_EQ(f.control->FileURL(), c.final) << c.reason;
        EXPECT_TRUE(f.events.lines.contains("Status(Redirected to URL: " + c.final + ")")) << c.reason;
    }
}

// An agent with a line break would add request headers of its own: refused when set,
// and never sent when it comes from a saved state.
TEST(LumbroFetch, AnAgentWithALineBreakIsRefusedAndNeverSent)
{
    // Each form of line break is refused: CR LF, LF alone and CR alone.
    for (const QString &agent : { QStringLiteral("Agent\r\nX-Injected: 1"),
             QStringLiteral("Agent\nX-Injected: 1"), QStringLiteral("Agent\rX-Injected: 1") }) {
        Fixture f;
        // put throws instead of storing the value, so UserAgent still reads the default
        // afterwards.
        try {
            f.control->put(u"UserAgent", Variant(agent));
            ADD_FAILURE() << "taken";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), 5);
        }
        EXPECT_EQ(f.control->UserAgent(), QLatin1String("VORNA UserAgent"));
    }

    RoutedServer server;
    server.page("/a.txt", "alpha");
    MemoryPropertyBag bag;
    // load accepts the agent that put refused, so GetURL is the one that must stop it.
    bag.write(QStringLiteral("UserAgent"), Variant(QStringLiteral("Agent\r\nX-Injected: 1")));
    Fixture f;
    f.control->load(bag);
    QString url = server.url(QStringLiteral("/a.txt"));
    try {
        f.control->GetURL(url);
        ADD_FAILURE() << "fetched";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.source(), QLatin1String("GetURL"));
    }
    // No request reached the server and the status stays at lbrNone: the refusal came before any
    // connection.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(f.control->Status(), tragget::lbrNone);
}

TEST(LumbroFetch, NotFoundPageFailsAndKeepsNothingOfIt)
{
    RoutedServer server;
    server.route("/missing.html", "HTTP/1.1 404 Not Found", { "Content-Type: text/html" },
        "<html><head><title>Error 404</title></head><body>gone</body></html>");
    Fixture f;
    QString url = server.url(QStringLiteral("/missing.html"));
    try {
        f.control->GetURL(url);
        ADD_FAILURE() << "no failure";
    } catch (const AutomationError &e) {
        // The same number written as a hex constant cast to 32 bits and as its negative decimal
        // value.
        EXPECT_EQ(e.number(), std::int32_t(0x80040035));
        EXPECT_EQ(e.number(), -2147221451);
        EXPECT_EQ(e.source(), QLatin1String("GetURL"));
        EXPECT_EQ(e.description(), QLatin1String("File not found"));
    }
    EXPECT_EQ(f.control->Status(), tragget::lbrNone);
    // The 404 body is not kept as content.
    EXPECT_TRUE(f.control->rawContent().isEmpty());
    // The last status event is "Error", and no completion event is raised.
    EXPECT_EQ(f.events.statuses().last(), QLatin1String("Error"));
    EXPECT_EQ(f.events.count(QStringLiteral("ReadURLCompleted")), 0);
}

TEST(LumbroFetch, FailuresGoToTheErrorEventOrToTheCaller)
{
    struct Case {
        const char *what;
        QString url;
        qint32 number;
    };
    const quint16 port = closedPort();
    const Case cases[] = {
        { "unresolved host", QStringLiteral("http://no-such-host.invalid/x"), 12007 },
        { "refused connection", QStringLiteral("http://127.0.0.1:%1/x").arg(port), 12029 },
        { "unknown scheme", QStringLiteral("gopher://127.0.0.1/x"), 12006 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The description expected is whatever InternetErrorText gives for the same number.
        const QString text = tragget::InternetErrorText(c.number);
        {
            // First without the error event: GetURL throws, and the events stop at Status(Error).
            Fixture f;
            f.control->setRetryCountToConnect(0);
            QString url = c.url;
            try {
                f.control->GetURL(url);
                ADD_FAILURE() << "no failure";
            } catch (const AutomationError &e) {
                EXPECT_EQ(e.number(), c.number);
                EXPECT_EQ(e.source(), QLatin1String("GetURL"));
                EXPECT_EQ(e.description(), text);
            }
            EXPECT_EQ(f.events.lines, (QStringList { "ReadURLStarted", "Status(Error)" }));
            EXPECT_EQ(f.control->Status(), tragget::lbrNone);
        }
        {
            // Then with RaiseErrorEvent set: GetURL returns normally and the same number and text
            // arrive as an Error event after Status(Error).
            Fixture f;
            f.control->setRetryCountToConnect(0);
            f.control->setRaiseErrorEvent(1); // any non-zero value
            QString url = c.url;
            EXPECT_NO_THROW(f.control->GetURL(url));
            EXPECT_EQ(f.events.lines,
                (QStringList { "ReadURLStarted", "Status(Error)",
                    QStringLiteral("Error(%1,%2)").arg(c.number).arg(text) }));
        }
    }
}

TEST(LumbroFetch, SilentServerEndsInTheTimeOut)
{
    RoutedServer server;
    ScriptedResponse stall;
    // The headers promise 5000 bytes but only "only a little" follows; the next piece waits 20 s
    // on an open connection, so only the 300 ms time-outs can end the read.
    stall.pieces << ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 5000" }, "only a little")
                 << QByteArray("never");
    stall.pauseMs = 20000;
    stall.closeAfter = false;
    server.route("/slow", stall);
    Fixture f;
    // Both time-outs are 300 ms, so the test ends long before the 20 s pause.
    f.control->setReceiveTimeout(300);
    f.control->setDataReceiveTimeout(300);
    QString url = server.url(QStringLiteral("/slow"));
    try {
        f.control->GetURL(url);
        ADD_FAILURE() << "no failure";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 12002);
        EXPECT_EQ(e.description(), QLatin1String("The request has timed out."));
    }
    EXPECT_EQ(f.control->Status(), tragget::lbrNone);
    // The headers were in before the read failed.
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentLength), QString()); // refused: not ready
    EXPECT_TRUE(f.events.lines.contains("Status(Reading File " + url + " OK)"));
}

TEST(LumbroFetch, HeadersOnlyStopsBeforeTheBody)
{
    RoutedServer server;
    server.route("/start", "HTTP/1.1 302 Found", { "Location: /big.bin", "Content-Length: 0" }, {});
    // A 4 MiB body in 256 KiB pieces 200 ms apart takes at least 3 s in full, so an early stop is
    // plain.
    const QByteArray big = bodyOf(4 * 1024 * 1024);
    ScriptedResponse slowBig = ScriptedResponse::inPieces(
        ScriptedResponse::response("HTTP/1.1 200 OK",
            { "Content-Type: application/x-big", "Content-Length: " + QByteArray::number(big.size()) }, big),
        256 * 1024, 200);
    server.route("/big.bin", slowBig);
    Fixture f;
    // Set by dispatch id and read back by name; both reach the same HeadersOnly value.
    f.control->put(0x6803000F, Variant(true));
    EXPECT_TRUE(f.control->get(u"HeadersOnly").toBool());
    QString url = server.url(QStringLiteral("/start"));
    f.control->GetURL(url);
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
    EXPECT_EQ(f.control->FileURL(), server.url(QStringLiteral("/big.bin")));
    // The content stays empty while the info holds the final response's type and length.
    EXPECT_TRUE(f.control->rawContent().isEmpty());
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentType), QLatin1String("application/x-big"));
    EXPECT_EQ(f.control->GetFileInfo(tragget::lbrContentLength), QString::number(big.size()));
    const QString redirected = "Status(Redirected to URL: " + server.url(QStringLiteral("/big.bin")) + ")";
    // No "Reading File" status and no progress: the body is never read, yet completion and Ready
    // are still raised.
    EXPECT_EQ(f.events.lines,
        (QStringList { "ReadURLStarted", "Status(Getting File Information)", redirected, "ReadURLCompleted",
            "Status(Ready)" }));
}

TEST(LumbroFetch, HandlerMayFetchAgainInTheMiddleOfAFetch)
{
    RoutedServer server;
    // The outer answer arrives in several pieces 30 ms apart, so it is still in progress when the
    // handler runs.
    ScriptedResponse outer = ScriptedResponse::inPieces(
        ScriptedResponse::response("HTTP/1.1 200 OK", { "Content-Length: 4096" }, QByteArray(4096, 'o')),
        1024, 30);
    server.route("/outer", outer);
    server.page("/inner", "inner");
    Fixture f;
    f.control->setChunkSize(tragget::lbr1024Bytes);
    bool nested = false;
    // On the first event with id 3, the handler starts a nested GetURL inside the outer one;
    // nested keeps it to one.
    f.events.onEvent = [&](DispId id, QList<Variant> &) {
        if (id == 3 && !nested) {
            nested = true;
            QString inner = server.url(QStringLiteral("/inner"));
            f.control->GetURL(inner);
        }
    };
    QString url = server.url(QStringLiteral("/outer"));
    f.control->GetURL(url);
    EXPECT_TRUE(nested);
    // Both bodies end up in the content: all 4096 'o' bytes and the inner text, which holds no
    // 'o'.
    EXPECT_EQ(f.control->rawContent().count('o'), 4096);
    EXPECT_TRUE(f.control->rawContent().contains("inner"));
    EXPECT_EQ(f.control->Status(), tragget::lbrReady);
}

TEST(LumbroFetch, InternetErrorTextsAreThoseOfTheTable)
{
    // Numbers without an entry, including 0 and numbers between listed ones, give the fallback
    // text.
    const QString none = QStringLiteral("Error details not available.");
    EXPECT_EQ(tragget::InternetErrorText(12032), none);
    EXPECT_EQ(tragget::InternetErrorText(12035), none);
    EXPECT_EQ(tragget::InternetErrorText(12999), none);
    EXPECT_EQ(tragget::InternetErrorText(0), none);
    // Two numbers may share one text, and the expected strings keep their trailing space exactly.
    EXPECT_EQ(tragget::InternetErrorText(12021), tragget::InternetErrorText(12022));
    EXPECT_EQ(
        tragget::InternetErrorText(12021), QLatin1String("A required registry value could not be located. "));
    EXPECT_EQ(tragget::InternetErrorText(12011),
        QLatin1String("The request option can not be set, only queried. "));
    EXPECT_EQ(tragget::InternetErrorText(12007), QLatin1String("The server name could not be resolved."));
    // This text has no final period; texts are compared exactly as stored.
    EXPECT_EQ(tragget::InternetErrorText(12033), QLatin1String("The request to the proxy was invalid"));
    EXPECT_EQ(tragget::InternetErrorText(12036),
        QLatin1String("The request failed because the handle already exists."));
}
