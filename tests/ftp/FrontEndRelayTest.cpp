// The window's questions and log for a transfer on another thread.
#include "FrontEndRelay.h"
#include "common/ScriptedPrompts.h"
#include "common/Wait.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

struct RecordingLog : EventLog {
    QString text;
    void addText(const QString &added) override { text += added; }
    void replaceAll(const QString &all) override { text = all; }
};

} // namespace

class FrontEndRelayTest : public ::testing::Test {
protected:
    QObject context;
    ScriptedPrompts prompts;
    RecordingLog log;
    FrontEndRelay relay { context, prompts, log };
};

TEST_F(FrontEndRelayTest, AQuestionIsAnsweredOnTheFrontEndsThreadAndLinesKeepTheirOrder)
{
    prompts.retries = { true };
    std::atomic<int> answer { -1 };
    std::unique_ptr<QThread> asker(QThread::create([&] {
        relay.addText("one ");
        relay.addText("two ");
        answer
            = relay.askRetryCancel("Server returned an error", "VORNA", DownloadPrompts::Icon::None) ? 1 : 0;
        relay.addText("three");
    }));
    asker->start();
    ASSERT_TRUE(waitUntil([&] { return asker->isFinished(); }));
    waitUntil([&] { return log.text.endsWith("three"); }, 1000);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(prompts.questions, QStringList { "VORNA: Server returned an error" });
    EXPECT_EQ(log.text, "one two three");
}

TEST_F(FrontEndRelayTest, AnAbandonedTransferIsAnsweredCancelWithoutTheFrontEndsThread)
{
    // The front end's thread is busy (a stop that waits for the transfer) and never shows
    // the question: abandoning answers it, and it is not shown afterwards either.
    prompts.retries = { true };
    std::atomic<int> answer { -1 };
    std::unique_ptr<QThread> asker(QThread::create([&] {
        answer
            = relay.askRetryCancel("Server returned an error", "VORNA", DownloadPrompts::Icon::None) ? 1 : 0;
    }));
    asker->start();
    QThread::msleep(50); // the question is posted and waits
    relay.abandon();
    ASSERT_TRUE(asker->wait(5000));
    EXPECT_EQ(answer, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.questions.isEmpty());

    // Until reopened, questions are answered at once.
    EXPECT_FALSE(relay.askYesNo("Download it again?", "VORNA", DownloadPrompts::Icon::Question));
    relay.reopen();
    prompts.yesNo = true;
    std::unique_ptr<QThread> again(QThread::create([&] {
        answer = relay.askYesNo("Download it again?", "VORNA", DownloadPrompts::Icon::Question) ? 1 : 0;
    }));
    again->start();
    ASSERT_TRUE(waitUntil([&] { return again->isFinished(); }));
    EXPECT_EQ(answer, 1);
}
