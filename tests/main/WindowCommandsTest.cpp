// The window's commands around a transfer's ends: Run after a cancelled question, a new
// name beside an existing file, Stop while paused, what the window shows at an end and
// while a resume has received nothing, and no file before the server has answered.

#include "DownloadFixture.h"
#include "HttpAnswers.h"
#include "TextFormats.h"
#include "common/ClosedPort.h"
#include "servers/ScriptedHttpServer.h"

using namespace httpanswers;

namespace {

// Notes, while each message is up, whether the target file exists.
struct TargetWatchingFrontEnd : RecordingFrontEnd {
    QString watched;
    QList<bool> existedAtMessage;

    void showMessage(const QString &text, const QString &title, Icon icon) override
    {
        existedAtMessage << QFileInfo::exists(watched);
        RecordingFrontEnd::showMessage(text, title, icon);
    }
};

class WindowCommands : public DownloadFixture {
protected:
    QString completedFile;

    WindowCommands()
    {
        QObject::connect(&controller, &DownloadController::openRequested,
            [this](const QString &target) { completedFile = target; });
    }
};

} // namespace

TEST_F(WindowCommands, RunStaysForTheLastDownloadWhenFileExistsIsCancelled)
{
    const QByteArray content = body(5000);
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse { { okResponse(content) } }; });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_TRUE(frontEnd.buttons["Run"]);

    // The same file again, or another existing file: Cancel starts nothing and changes nothing.
    writeFile(target("other.zip"), "other");
    for (const QString &again : { target(), target("other.zip") }) {
        outcomes.clear();
        frontEnd.existChoice = DownloadPrompts::Cancel;
        download("http://" + server.hostAndPort() + "/a.zip", again);
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(outcomes.first(), TransferOutcome::Cancelled);
        EXPECT_TRUE(frontEnd.buttons["Run"]) << again.toStdString();
        controller.onToolbarButton("Run");
        EXPECT_EQ(completedFile, target()) << "Run opens the download that completed";
    }

    // Gone from disk, the file cannot be run.
    QFile::remove(target());
    outcomes.clear();
    download("http://" + server.hostAndPort() + "/a.zip", target("other.zip"));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_FALSE(frontEnd.buttons["Run"]);
}

TEST_F(WindowCommands, NewNameSavesBesideTheExistingFile)
{
    const QByteArray content = body(3000);
    ScriptedHttpServer server(
        [&](const QByteArray &) { return ScriptedResponse { { okResponse(content) } }; });
    writeFile(target("a.zip"), "old");
    frontEnd.existChoice = DownloadPrompts::NewName;
    for (const char *expected : { "a (1).zip", "a (2).zip" }) {
        outcomes.clear();
        download("http://" + server.hostAndPort() + "/a.zip", target("a.zip"));
        ASSERT_TRUE(waitForOutcome());
        EXPECT_EQ(outcomes.first(), TransferOutcome::Completed) << expected;
        EXPECT_EQ(readFile(target(expected)), content) << expected;
        EXPECT_EQ(frontEnd.labels[DownloadView::Label::SavingTo], target(expected));
        EXPECT_EQ(controller.download().request().TargetFile, target(expected));
    }
    EXPECT_EQ(readFile(target("a.zip")), "old");
    EXPECT_EQ(frontEnd.existQuestions, 2);
}

TEST_F(WindowCommands, StopEndsAPausedTransferAndShowsWhatIsOnDisk)
{
    const QByteArray content = body(64 * 1024);
    ScriptedHttpServer server(rangeServer(content, 4096, 40));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= 2 * 4096; }));

    controller.onToolbarButton("Pause");
    ASSERT_TRUE(controller.isPaused());
    EXPECT_TRUE(frontEnd.buttons["Stop"]) << "Stop ends a paused transfer too";
    // Whatever the last tick showed, the end shows the file.
    frontEnd.labels[DownloadView::Label::Received].clear();
    controller.onToolbarButton("Stop");
    ASSERT_FALSE(outcomes.isEmpty());
    EXPECT_EQ(outcomes.last(), TransferOutcome::Aborted);
    EXPECT_FALSE(controller.isTransferring());
    EXPECT_EQ(frontEnd.statusBar, "Download Aborted");
    EXPECT_TRUE(frontEnd.buttons["Download"]);
    EXPECT_FALSE(frontEnd.buttons["Stop"]);
    EXPECT_FALSE(frontEnd.pausedLook);
    const QByteArray kept = readFile(target());
    EXPECT_GE(kept.size(), 2 * 4096);
    EXPECT_EQ(kept, content.left(kept.size()));
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Received], textformats::SizeText(kept.size()));
}

TEST_F(WindowCommands, EveryEndShowsTheSizeOnDisk)
{
    const QByteArray content = body(20000);
    settings.set(settings::kAutoResume, "0");
    // Part of the file, then the connection drops.
    ScriptedHttpServer server([&](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response(
            "HTTP/1.0 200 OK", { "Content-Length: 20000" }, content.left(7000)) } };
    });
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Interrupted);
    EXPECT_EQ(QFileInfo(target()).size(), 7000);
    EXPECT_EQ(frontEnd.labels[DownloadView::Label::Received], textformats::SizeText(7000));
}

TEST_F(WindowCommands, AResumeSaysReconnectingUntilBytesCome)
{
    const QByteArray content = body(64 * 1024);
    ScriptedHttpServer server(rangeServer(content, 4096, 40));
    download("http://" + server.hostAndPort() + "/a.zip", target());
    ASSERT_TRUE(waitUntil([&] { return controller.session().BytesReceived >= 2 * 4096; }));
    controller.onToolbarButton("Pause");
    const qint64 atPause = controller.session().BytesReceived;

    frontEnd.statusHistory.clear();
    controller.onToolbarButton("Pause");
    EXPECT_EQ(frontEnd.statusBar, QStringLiteral("Reconnecting\u2026"));
    ASSERT_TRUE(waitUntil([&] { return frontEnd.statusBar == "Download Resumed"; }));
    EXPECT_NE(controller.session().BytesReceived, atPause) << "resumed only once bytes came";
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcomes.first(), TransferOutcome::Completed);
    EXPECT_EQ(readFile(target()), content);
}

TEST(TargetCreation, NoFileExistsWhileARefusalIsShown)
{
    TempConfigHome config;
    QTemporaryDir dir;
    FixedSettings settings;
    settings.set(settings::kAutoResume, "0");
    TargetWatchingFrontEnd frontEnd;
    DownloadController controller(frontEnd, frontEnd, frontEnd, settings);
    QList<TransferOutcome> outcomes;
    QObject::connect(&controller, &DownloadController::transferFinished,
        [&](TransferOutcome outcome, const QString &) { outcomes << outcome; });

    ScriptedHttpServer notFound([](const QByteArray &) {
        return ScriptedResponse { { ScriptedResponse::response("HTTP/1.0 404 Not Found", {}, "gone") } };
    });
    const QString urls[] = {
        "http://" + notFound.hostAndPort() + "/a.zip",
        QStringLiteral("http://127.0.0.1:%1/a.zip").arg(closedPort()),
    };
    for (const QString &url : urls) {
        outcomes.clear();
        frontEnd.existedAtMessage.clear();
        frontEnd.watched = dir.filePath("new.zip");
        frontEnd.url = url;
        frontEnd.savePath = frontEnd.watched;
        controller.onToolbarButton("Download");
        EXPECT_TRUE(controller.isTransferring()) << "the file is held before the answer";
        ASSERT_TRUE(waitUntil([&] { return !outcomes.isEmpty(); }, 40000)) << url.toStdString();
        EXPECT_EQ(frontEnd.existedAtMessage, QList<bool> { false }) << url.toStdString();
        EXPECT_FALSE(QFile::exists(frontEnd.watched)) << url.toStdString();
    }
}
