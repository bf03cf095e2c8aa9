#include "PiecePlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Piece = PiecePlan::Piece;
constexpr qint64 kMiB = 1024 * 1024;

std::vector<Piece> piecesOf(const QString &text)
{
    const std::optional<PiecePlan> plan = PiecePlan::fromText(text);
    return plan ? plan->pieces() : std::vector<Piece> {};
}

} // namespace

TEST(PiecePlan, SplitsASizeIntoNearlyEqualPiecesThatTileIt)
{
    struct Case {
        const char *why;
        qint64 size;
        int count;
        QString expected;
    };
    const Case cases[] = {
        { "even", 8 * kMiB, 4, "0-2097152:0,2097152-4194304:0,4194304-6291456:0,6291456-8388608:0" },
        { "the remainder goes to the first pieces", 3 * kMiB + 2, 3,
            "0-1048577:0,1048577-2097154:0,2097154-3145730:0" },
        { "one connection: one piece", 5 * kMiB, 1, "0-5242880:0" },
        { "no piece below the smallest", 600 * 1024, 16, "0-307200:0,307200-614400:0" },
        { "a small file stays whole", 1000, 4, "0-1000:0" },
        { "a count below one is one", 4 * kMiB, 0, "0-4194304:0" },
        { "beyond 4 GiB", 5LL << 30, 2, "0-2684354560:0,2684354560-5368709120:0" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PiecePlan::split(c.size, c.count).toText(), c.expected) << c.why;
    EXPECT_EQ(PiecePlan::split(0, 4).count(), 0);
}

TEST(PiecePlan, CountsWhatIsDoneAndTheDonePrefix)
{
    struct Case {
        const char *why;
        QString text;
        qint64 doneBytes;
        qint64 prefix;
        bool done;
    };
    const Case cases[] = {
        { "nothing yet", "0-100:0,100-200:0", 0, 0, false },
        { "the first under way", "0-100:40,100-200:70", 110, 40, false },
        { "the first done, the second under way", "0-100:100,100-200:70", 170, 170, false },
        { "a hole after the first", "0-100:100,100-200:0,200-300:100", 200, 100, false },
        { "all done", "0-100:100,100-200:100", 200, 200, true },
    };
    for (const Case &c : cases) {
        const PiecePlan plan = *PiecePlan::fromText(c.text);
        EXPECT_EQ(plan.doneBytes(), c.doneBytes) << c.why;
        EXPECT_EQ(plan.donePrefix(), c.prefix) << c.why;
        EXPECT_EQ(plan.isDone(), c.done) << c.why;
    }
}

TEST(PiecePlan, AFinishedConnectionTakesTheFarHalfOfTheLargestRemainingPiece)
{
    PiecePlan plan = PiecePlan::split(8 * kMiB, 2);
    plan.setDone(0, 4 * kMiB); // the first is done
    plan.setDone(1, 1 * kMiB); // 3 MiB left of the second
    const std::optional<int> taken = plan.splitLargest();
    ASSERT_EQ(taken, 2) << "earlier indices stay";
    EXPECT_EQ(plan.piece(1), (Piece { 4 * kMiB, 13 * kMiB / 2, kMiB }));
    EXPECT_EQ(plan.piece(2), (Piece { 13 * kMiB / 2, 8 * kMiB, 0 }));
    EXPECT_EQ(plan.toText(), "0-4194304:4194304,4194304-6815744:1048576,6815744-8388608:0");
    // The first piece cut in two: the file keeps its size.
    PiecePlan first = PiecePlan::split(8 * kMiB, 2);
    ASSERT_EQ(first.splitLargest(), 2);
    EXPECT_EQ(first.size(), 8 * kMiB);

    // An odd remainder leaves the byte more with the running connection.
    PiecePlan odd = *PiecePlan::fromText(QStringLiteral("0-1048577:0"));
    ASSERT_EQ(odd.splitLargest(), 1);
    EXPECT_EQ(odd.piece(0).end, 524289);

    // Too little left to share: the connection that finished gets nothing.
    PiecePlan small = *PiecePlan::fromText(QStringLiteral("0-1048576:600000"));
    EXPECT_EQ(small.splitLargest(), std::nullopt);
    EXPECT_EQ(PiecePlan().splitLargest(), std::nullopt);
}

TEST(PiecePlan, FirstFreeIsTheFirstUndonePieceNobodyHolds)
{
    PiecePlan plan = *PiecePlan::fromText(QStringLiteral("0-100:100,100-200:10,200-300:0"));
    EXPECT_EQ(plan.firstFree({}), 1);
    EXPECT_EQ(plan.firstFree({ 1 }), 2);
    EXPECT_EQ(plan.firstFree({ 1, 2 }), std::nullopt);
    // A split piece comes last among the indices but in its place in the file.
    PiecePlan split = PiecePlan::split(4 * kMiB, 1);
    ASSERT_EQ(split.splitLargest(), 1);
    EXPECT_EQ(split.firstFree({ 0 }), 1);
    EXPECT_EQ(split.toText(), "0-2097152:0,2097152-4194304:0");
}

TEST(PiecePlan, DoneIsKeptWithinThePiece)
{
    PiecePlan plan = PiecePlan::split(4 * kMiB, 2);
    plan.setDone(0, 3 * kMiB);
    plan.setDone(1, -5);
    EXPECT_EQ(plan.piece(0).done, 2 * kMiB);
    EXPECT_EQ(plan.piece(1).done, 0);
}

TEST(PiecePlan, TextRoundTripsAndRefusesWhatDoesNotTileAFile)
{
    const QString kept = QStringLiteral("0-100:100,100-250:3,250-1000:0");
    ASSERT_TRUE(PiecePlan::fromText(kept));
    EXPECT_EQ(PiecePlan::fromText(kept)->toText(), kept);
    EXPECT_EQ(PiecePlan::fromText(kept)->size(), 1000);
    // Pieces done side by side are kept as one.
    EXPECT_EQ(PiecePlan::fromText(QStringLiteral("0-100:100,100-200:100,200-300:5,300-400:100,400-500:100"))
                  ->toText(),
        QStringLiteral("0-200:200,200-300:5,300-500:200"));

    const char *refused[] = {
        "", // nothing
        "0-100", // no count
        "10-100:0", // not from the first byte
        "0-100:0,150-200:0", // a gap
        "0-100:0,50-200:0", // an overlap
        "0-100:101", // more done than the piece holds
        "0-100:-1", // less than nothing
        "0-0:0", // an empty piece
        "0-x:0", // no number
        "0-100:0,", // a trailing comma
    };
    for (const char *text : refused)
        EXPECT_EQ(piecesOf(QString::fromLatin1(text)), std::vector<Piece> {}) << text;
}
