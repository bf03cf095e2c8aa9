// Automatic resume in the download window's logic: scripted HTTP servers that drop the
// connection, answer with errors or go away, and what the window makes of each.

#include "AutoResume.h"
#include "DownloadFixture.h"
#include "HttpAnswers.h"
#include "common/ClosedPort.h"
#include "servers/ScriptedHttpServer.h"

#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace httpanswers;
using namespace std::chrono_literals;

namespace {

// A resume asks for a range starting this many bytes before the end of the file on disk, so it can
// compare them first.
constexpr qint64 kCheckSpan = 65536; // the bytes a resume compares before it writes

// Keeps only the countdown lines from a status history.
QStringList reconnectTexts(const QStringList &statuses)
{
    return statuses.filter(QStringLiteral("Reconnecting in"));
}

} // namespace

TEST(AutoResumeSchedule, WaitsDoubleFromTwoSecondsUpToAMinute)
{
    // The wait doubles from 2 s per attempt and is capped at 60: attempt 5 gives 32, and attempt 6
    // would give 64 but is held at 60.
    const int expected[] = { 2, 4, 8, 16, 32, 60, 60, 60 };
    for (int attempt = 1; attempt <= 8; ++attempt)
        EXPECT_EQ(AutoResume::waitSeconds(attempt), expected[attempt - 1]) << attempt;
    EXPECT_EQ(AutoResume::waitSeconds(1000), 60);
    // The arguments are the seconds, the attempt number and the count allowed.
    EXPECT_EQ(AutoResume::statusText(8, 3, 5), "Reconnecting in 8 s (attempt 3 of 5)");
}

TEST(AutoResumeSchedule, TheSettingCountsTheAttempts)
{
    struct Case {
        const char *stored; // nullptr: not stored
        int attempts;
    };
    const Case cases[]
        = { { nullptr, 5 }, { "0", 0 }, { "3", 3 }, { " 12 ", 12 }, { "-2", 0 }, { "many", 5 } };
    for (const Case &c : cases) {
        FixedSettings settings;
        if (c.stored)
            settings.set(settings::kAutoResume, c.stored);
        EXPECT_EQ(AutoResume::attemptsAllowed(settings), c.attempts) << (c.stored ? c.stored : "(none)");
    }

    // scheduleNext(max) numbers each attempt and returns no text once max attempts are spent.
    // restart() begins the count again.
    AutoResume autoResume;
    autoResume.setSecondLength(1ms);
    EXPECT_EQ(autoResume.scheduleNext(2), "Reconnecting in 2 s (attempt 1 of 2)");
    EXPECT_EQ(autoResume.scheduleNext(2), "Reconnecting in 4 s (attempt 2 of 2)");
    EXPECT_EQ(autoResume.scheduleNext(2), std::nullopt); // spent
    autoResume.restart();
    EXPECT_FALSE(autoResume.isWaiting());
    EXPECT_EQ(autoResume.scheduleNext(2), "Reconnecting in 2 s (attempt 1 of 2)");
    // Zero attempts means auto-resume is off, so the first call already returns no text.
    EXPECT_EQ(AutoResume().scheduleNext(0), std::nullopt); // off
}

class AutoResumeDownload : public DownloadFixture {
protected:
    // Each "second" of waiting lasts 5 ms, so the 2, 4 and 8 s waits take 10, 20 and 40 ms.
    AutoResumeDownload() { controller.autoResume().setSecondLength(5ms); }
};

TEST_F(AutoResumeDownload, ThreeDropsInTheMiddleOfTheFileAreCured)
{
    const QByteArray content = body(300'000);
    // A one-second HTTP timeout turns the stall in answer 2 into a drop the test can wait for.
    settings.set(settings::kHttpTimeout, "1");
    // A clean close, a reset and a stall, each in the middle of the file, then the rest.
    ScriptedHttpServer server([&](const QByteArray &request, int index) {
        switch (index) {
        case 0:
            return ScriptedResponse { { answerUpTo(content, request, 100'000) } };
        case 1:
            return ScriptedResponse::resetAfterSending(answerUpTo(content, request, 180'000));
        case 2:
            return ScriptedResponse::stalledAfter(answerUpTo(content, request, 250'000));
        default:
            return ScriptedResponse { { answerUpTo(content, request, content.size()) } };
        }
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());

    EXPECT_EQ(outcomes, QList { TransferOutcome::Completed });
    EXPECT_EQ(readFile(target()), content);
    // Three drops give three countdowns, doubling from 2 s.
    EXPECT_EQ(reconnectTexts(frontEnd.statusHistory),
        QStringList({ "Reconnecting in 2 s (attempt 1 of 5)", "Reconnecting in 4 s (attempt 2 of 5)",
            "Reconnecting in 8 s (attempt 3 of 5)" }));
    // Each attempt says it is reconnecting; "Download Resumed" waits for bytes, which the last
    // attempt may bring all at once, straight to the end.
    EXPECT_EQ(frontEnd.statusHistory.count(QStringLiteral("Reconnecting\u2026")), 3);
    EXPECT_EQ(frontEnd.statusBar, "Download Completed");
    EXPECT_TRUE(frontEnd.messages.isEmpty()); // nothing to tell: the file is whole
    // Each attempt is a resume that first checks the bytes before the point it continues from.
    ASSERT_EQ(server.requests().size(), 4);
    // The first request has no Range header.
    EXPECT_EQ(rangeStart(server.requests()[0]), -1);
    // The first resume starts at 100,000 − 65,536 = 34,464.
    EXPECT_EQ(rangeStart(server.requests()[1]), 100'000 - kCheckSpan);
    // A reset may drop bytes the client had not read yet: the attempt continues from the
    // file's true end, at most where the server's bytes stopped.
    EXPECT_GE(rangeStart(server.requests()[2]), 100'000 - kCheckSpan);
    EXPECT_LE(rangeStart(server.requests()[2]), 180'000 - kCheckSpan);
    // The last resume starts at 250,000 − 65,536 = 184,464, and the log confirms that those bytes
    // matched.
    EXPECT_EQ(rangeStart(server.requests()[3]), 250'000 - kCheckSpan);
    EXPECT_TRUE(frontEnd.log.contains("Resume check: the 65536 bytes before offset 250000 match"));
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(controller.isTransferring());
}

TEST_F(AutoResumeDownload, AnAnswerThatARetryCannotCureEndsAtOnce)
{
    const QByteArray content = body(200'000);
    QByteArray changed = content;
    // Byte 90,000 lies between 120,000 − 65,536 = 54,464 and the 120,000 on disk, so the resume's
    // comparison sees the change.
    changed[90'000] = char(changed[90'000] ^ 0x5a); // within the span the resume compares
    struct Case {
        const char *why;
        std::function<QByteArray(const QByteArray &request)> secondAnswer;
        const char *said;
    };
    // Each case pairs a second answer with the message it must start with. None of these can be
    // cured by another attempt.
    const Case cases[] = {
        { "404",
            [](const QByteArray &) { return ScriptedResponse::response("HTTP/1.0 404 Not Found", {}, ""); },
            "File Not Found: The file requested was not found on the server!" },
        { "403",
            [](const QByteArray &) { return ScriptedResponse::response("HTTP/1.0 403 Forbidden", {}, ""); },
            "Download Failed: The server refused the download:\r\nHTTP/1.0 403 Forbidden" },
        { "resume refused", [&](const QByteArray &) { return okResponse(content); },
            "No Resuming Support: Server did not accept resuming." },
        { "file changed",
            [&](const QByteArray &request) { return partialResponse(changed, rangeStart(request)); },
            "File Changed: The file on the server has changed since the partial download." },
    };
    // The fixture is shared across cases, so each case clears what the last one recorded and
    // removes the partial file.
    for (const Case &c : cases) {
        outcomes.clear();
        frontEnd.messages.clear();
        frontEnd.questions.clear();
        frontEnd.statusHistory.clear();
        QFile::remove(target());
        ScriptedHttpServer server([&](const QByteArray &request, int index) {
            if (index == 0)
                return ScriptedResponse { { answerUpTo(content, request, 120'000) } };
            return ScriptedResponse { { c.secondAnswer(request) } };
        });
        download("http://" + server.hostAndPort() + "/a.zip", target());
        ASSERT_TRUE(waitForOutcome()) << c.why;
        // One countdown, then a failure with no further attempts.
        EXPECT_EQ(outcomes, QList { TransferOutcome::Failed }) << c.why;
        EXPECT_EQ(reconnectTexts(frontEnd.statusHistory), QStringList("Reconnecting in 2 s (attempt 1 of 5)"))
            << c.why;
        EXPECT_EQ(server.requests().size(), 2) << c.why;
        const QString said = (frontEnd.messages + frontEnd.questions).join('\n');
        EXPECT_TRUE(said.startsWith(c.said)) << c.why << ": " << said.toStdString();
        // The transfer ends on the answer itself, not because the attempts ran out.
        EXPECT_FALSE(said.contains("Automatic resume gave up")) << c.why;
        // A failed resume leaves the first 120,000 bytes on disk untouched.
        EXPECT_EQ(readFile(target()), content.left(120'000)) << c.why;
        EXPECT_FALSE(controller.autoResume().isWaiting()) << c.why;
        EXPECT_TRUE(frontEnd.buttons["Download"]) << c.why;
    }
}

TEST_F(AutoResumeDownload, AServerErrorIsRetriedEvenBeforeTheFirstByte)
{
    const QByteArray content = body(50'000);
    // The second answer ignores any range: with nothing on disk the attempt must not ask for one.
    ScriptedHttpServer server([&](const QByteArray &, int index) {
        if (index == 0)
            return ScriptedResponse { { ScriptedResponse::response(
                "HTTP/1.0 503 Service Unavailable", { "Content-Length: 4" }, "busy") } };
        // The second answer is a plain full response that ignores any Range header.
        return ScriptedResponse { { okResponse(content) } };
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, QList { TransferOutcome::Completed });
    EXPECT_EQ(readFile(target()), content);
    EXPECT_EQ(reconnectTexts(frontEnd.statusHistory), QStringList("Reconnecting in 2 s (attempt 1 of 5)"));
    ASSERT_EQ(server.requests().size(), 2);
    // Nothing was written before the 503, so the retry asks for the whole file.
    EXPECT_EQ(rangeStart(server.requests()[1]), -1);
}

TEST_F(AutoResumeDownload, ARefusedConnectionIsRetriedOnlyOnceTheServerHadAnswered)
{
    // Before any answer: most likely a wrong address, said at once.
    download(QStringLiteral("http://127.0.0.1:%1/a.zip").arg(closedPort()), target());
    // Port closed from the start: no answer ever came, so there is no countdown.
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, QList { TransferOutcome::Failed });
    EXPECT_TRUE(reconnectTexts(frontEnd.statusHistory).isEmpty());

    // After one: a server away for a moment, tried again until the attempts are spent.
    outcomes.clear();
    frontEnd.messages.clear();
    settings.set(settings::kAutoResume, "2");
    // A "second" of 100 ms makes the first wait 200 ms, enough time to shut the server down during
    // it.
    controller.autoResume().setSecondLength(100ms); // time to take the server away in the wait
    const QByteArray content = body(100'000);
    auto server = std::make_unique<ScriptedHttpServer>([&](const QByteArray &request, int) {
        return ScriptedResponse { { answerUpTo(content, request, 40'000) } };
    });
    download("http://" + server->hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitUntil([&] { return controller.autoResume().isWaiting(); }));
    // Destroying the server makes every later attempt refused. Refusals after a first answer are
    // retried until both attempts are spent.
    server.reset();
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, QList { TransferOutcome::Failed });
    EXPECT_EQ(reconnectTexts(frontEnd.statusHistory),
        QStringList({ "Reconnecting in 2 s (attempt 1 of 2)", "Reconnecting in 4 s (attempt 2 of 2)" }));
    ASSERT_EQ(frontEnd.messages.size(), 1);
    EXPECT_TRUE(frontEnd.messages.first().startsWith("Connection Failed: "));
    // The failure message ends with how many attempts were made.
    EXPECT_TRUE(frontEnd.messages.first().endsWith("Automatic resume gave up after 2 attempts."));
    EXPECT_EQ(readFile(target()), content.left(40'000));
    EXPECT_EQ(frontEnd.statusBar, "Download Failed");
}

TEST_F(AutoResumeDownload, StopEndsTheWait)
{
    controller.autoResume().setSecondLength(100ms); // a wait that the test cuts short
    const QByteArray content = body(100'000);
    ScriptedHttpServer server([&](const QByteArray &request, int) {
        return ScriptedResponse { { answerUpTo(content, request, 30'000) } };
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitUntil([&] { return controller.autoResume().isWaiting(); }));
    EXPECT_EQ(frontEnd.statusBar, "Reconnecting in 2 s (attempt 1 of 5)");
    EXPECT_EQ(frontEnd.statusLabel, "Reconnecting in 2 s (attempt 1 of 5)");
    EXPECT_TRUE(frontEnd.buttons["Stop"]);
    // The transfer still counts as running during the wait, so Stop remains available.
    EXPECT_TRUE(controller.isTransferring()); // the file stays held through the wait

    // Stop takes effect at once. The outcome is Aborted, the wait is cancelled, and the partial
    // file keeps its 30,000 bytes.
    controller.onToolbarButton("Stop");
    EXPECT_EQ(outcomes, QList { TransferOutcome::Aborted });
    EXPECT_FALSE(controller.autoResume().isWaiting());
    EXPECT_EQ(frontEnd.statusBar, "Download Aborted");
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(frontEnd.buttons["Stop"]);
    EXPECT_FALSE(controller.isTransferring());
    EXPECT_EQ(readFile(target()), content.left(30'000));
    // 600 ms is well past the 200 ms wait that Stop cut short, so a late attempt would show as a
    // second request.
    QTest::qWait(600); // past the wait Stop cut short: no attempt comes
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(outcomes.size(), 1);
}

TEST_F(AutoResumeDownload, PauseDuringTheWaitHoldsTheTransferUntilTheUserResumes)
{
    // Real seconds make the first wait 2 s, which leaves time for the Pause below to land inside
    // it.
    controller.autoResume().setSecondLength(1s);
    const QByteArray content = body(100'000);
    ScriptedHttpServer server([&](const QByteArray &request, int index) {
        if (index == 0)
            return ScriptedResponse { { answerUpTo(content, request, 30'000) } };
        return ScriptedResponse { { answerUpTo(content, request, content.size()) } };
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitUntil([&] { return controller.autoResume().isWaiting(); }));
    // Pausing cancels the wait, and the status says Paused rather than showing a countdown.
    controller.onToolbarButton("Pause");
    EXPECT_FALSE(controller.autoResume().isWaiting());
    EXPECT_EQ(frontEnd.statusBar, "Download Paused");

    // A second Pause resumes, and that one attempt fetches the rest of the file.
    controller.onToolbarButton("Pause");
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes, QList { TransferOutcome::Completed });
    EXPECT_EQ(readFile(target()), content);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(AutoResumeDownload, OffMeansOneDropEndsTheTransfer)
{
    // Zero attempts turns auto-resume off.
    settings.set(settings::kAutoResume, "0");
    const QByteArray content = body(100'000);
    ScriptedHttpServer server([&](const QByteArray &request, int) {
        return ScriptedResponse { { answerUpTo(content, request, 30'000) } };
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    // With auto-resume off, a drop ends as Interrupted, after one request and with no countdown.
    EXPECT_EQ(outcomes, QList { TransferOutcome::Interrupted });
    EXPECT_TRUE(reconnectTexts(frontEnd.statusHistory).isEmpty());
    ASSERT_EQ(frontEnd.messages.size(), 1);
    EXPECT_FALSE(frontEnd.messages.first().contains("Automatic resume"));
    EXPECT_EQ(server.requests().size(), 1);
}
