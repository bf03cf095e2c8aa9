#include "FtpReply.h"

#include <gtest/gtest.h>

using namespace ftpreply;

TEST(FtpReply, CodeNeedsThreeDigits)
{
    EXPECT_EQ(code("220 ready\r\n"), 220);
    EXPECT_EQ(code("230-first line"), 230);
    EXPECT_EQ(code("22"), 0); // too short
    EXPECT_EQ(code(" 230 x"), 0); // continuation line
    EXPECT_EQ(code("hello\r\n"), 0); // no code at all
    EXPECT_EQ(code("2a0 x"), 0);
}

// A reply is taken only when it is whole; what follows stays for the next command.
TEST(FtpReply, CompleteRepliesAcrossPiecesAndLines)
{
    struct Case {
        const char *why;
        QByteArray buffer;
        QByteArray taken;
        QByteArray left;
    };
    const Case cases[] = {
        { "no line end yet", "220 rea", "", "220 rea" },
        { "single line", "200 ok\r\n", "200 ok\r\n", "" },
        { "single line, next reply follows", "150 go\r\n226 done\r\n", "150 go\r\n", "226 done\r\n" },
        { "multi-line still open", "230-Welcome\r\n230-more\r\n", "", "230-Welcome\r\n230-more\r\n" },
        { "multi-line closing line not ended", "230-Welcome\r\n230 done", "", "230-Welcome\r\n230 done" },
        { "multi-line closed", "230-Welcome\r\n 230 inside text\r\n230-x\r\n230 done\r\n257 \"/\"\r\n",
            "230-Welcome\r\n 230 inside text\r\n230-x\r\n230 done\r\n", "257 \"/\"\r\n" },
        { "other code inside does not close", "220-a\r\n221 b\r\n220 c\r\n", "220-a\r\n221 b\r\n220 c\r\n",
            "" },
        { "reply without a code ends at its line end", "hello there\r\nrest", "hello there\r\n", "rest" },
    };
    for (const Case &c : cases) {
        QByteArray buffer = c.buffer;
        EXPECT_EQ(takeComplete(buffer), c.taken) << c.why;
        EXPECT_EQ(buffer, c.left) << c.why;

        // The same replies arriving one byte at a time, the line ends split included.
        ReplyBuffer replies;
        for (const char byte : c.buffer)
            replies.append(QByteArrayView(&byte, 1));
        EXPECT_EQ(replies.takeComplete(), c.taken) << c.why << " (byte by byte)";
        QByteArray left = c.left;
        EXPECT_EQ(replies.takeComplete(), takeComplete(left)) << c.why << " (byte by byte)";
    }
}

// A reply that never ends is noticed once it passes the bound; a long one that ends is not.
TEST(FtpReply, AReplyThatNeverEndsOverflows)
{
    const QByteArray line = "220-" + QByteArray(60, 'x') + "\r\n";
    ReplyBuffer endless;
    qsizetype appended = 0;
    for (int i = 0; i < 5000 && !endless.overflowed(); ++i) {
        endless.append(line);
        appended += line.size();
    }
    EXPECT_TRUE(endless.overflowed());
    EXPECT_LE(appended, ReplyBuffer::kMaxReplySize + line.size());
    EXPECT_TRUE(endless.takeComplete().isEmpty());

    ReplyBuffer longButWhole;
    for (int i = 0; i < 500; ++i)
        longButWhole.append(line);
    longButWhole.append("220 Ready.\r\n");
    EXPECT_FALSE(longButWhole.overflowed());
    EXPECT_EQ(longButWhole.takeComplete().size(), 500 * line.size() + 12);
    EXPECT_TRUE(longButWhole.isEmpty());
}

TEST(FtpReply, EchoOfChunks)
{
    EXPECT_EQ(echo("220 ready\r\n"), QByteArray("220 ready\r\n"));
    // Without its CR LF a chunk loses its last two characters in the log.
    EXPECT_EQ(echo("250 okay"), QByteArray("250 ok\r\n"));
    EXPECT_EQ(echo("\n"), QByteArray());
    EXPECT_EQ(echo("2"), QByteArray("2\r\n"));
}

TEST(FtpReply, LineBreaksAreUnsafeArguments)
{
    EXPECT_TRUE(isSafeArgument("pub/file name.zip"));
    EXPECT_FALSE(isSafeArgument("x\r\nDELE y"));
    EXPECT_FALSE(isSafeArgument("x\nDELE y"));
    EXPECT_FALSE(isSafeArgument("x\r"));
}
