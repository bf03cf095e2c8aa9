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

TEST(PiecePlan, AFinishedConnectionTakesTheFarPartOfThePieceThatWouldEndLast)
{
    PiecePlan plan = PiecePlan::split(8 * kMiB, 2);
    plan.setDone(0, 4 * kMiB); // the first is done
    plan.setDone(1, 1 * kMiB); // 3 MiB left of the second
    // Paces not known yet: half of what is left.
    const std::optional<int> taken = plan.shareSlowest({ { 1, 0 } }, 0, 0.25);
    ASSERT_EQ(taken, 2) << "earlier indices stay";
    EXPECT_EQ(plan.piece(1), (Piece { 4 * kMiB, 13 * kMiB / 2, kMiB }));
    EXPECT_EQ(plan.piece(2), (Piece { 13 * kMiB / 2, 8 * kMiB, 0 }));
    EXPECT_EQ(plan.toText(), "0-4194304:4194304,4194304-6815744:1048576,6815744-8388608:0");
    EXPECT_EQ(plan.size(), 8 * kMiB);

    // At 300 KiB/s among connections that fetch 1 MiB/s, the slower one keeps a part it
    // ends when the taker ends the rest, though a faster one holds more; one whose pace is
    // not known yet counts as the taker's.
    const double kiB = 1024;
    PiecePlan paced
        = *PiecePlan::fromText(QStringLiteral("0-4194304:1000,4194304-8388608:2097152,8388608-9437184:0"));
    const std::vector<PiecePlan::Holder> holders { { 0, 300 * kiB }, { 1, 1024 * kiB }, { 2, 0 } };
    ASSERT_EQ(paced.shareSlowest(holders, 1024 * kiB, 0.25), 3);
    const double holderEnds = double(paced.piece(0).left()) / (300 * kiB);
    const double takerEnds = double(paced.piece(3).left()) / (1024 * kiB);
    EXPECT_NEAR(holderEnds, takerEnds, 0.01);
    EXPECT_EQ(paced.piece(3).end, 4 * kMiB);
    // The next free connection shares the piece that now ends last: the slower one again.
    ASSERT_EQ(paced.shareSlowest(holders, 1024 * kiB, 0.25), 4);
    EXPECT_EQ(paced.piece(4).end, paced.piece(3).start);

    // At a tenth of the taker's pace it keeps only what it has: its piece is done, and the
    // taker has all the rest. A taker as slow as it shares as above.
    PiecePlan trickling = *PiecePlan::fromText(QStringLiteral("0-4194304:1000,4194304-8388608:4194304"));
    ASSERT_EQ(trickling.shareSlowest({ { 0, 100 * kiB } }, 1024 * kiB, 0.25), 2);
    EXPECT_TRUE(trickling.piece(0).isDone());
    EXPECT_EQ(trickling.piece(2), (Piece { 1000, 4 * kMiB, 0 }));
    // Spread over four connections, what it gives up is four pieces, the first one taken.
    PiecePlan spread = *PiecePlan::fromText(QStringLiteral("0-4194304:1000,4194304-8388608:4194304"));
    ASSERT_EQ(spread.shareSlowest({ { 0, 100 * kiB } }, 1024 * kiB, 0.25, 4), 2);
    EXPECT_EQ(spread.toText(),
        "0-1000:1000,1000-1049326:0,1049326-2097652:0,2097652-3145978:0,"
        "3145978-4194304:0,4194304-8388608:4194304");
    EXPECT_EQ(spread.piece(2).start, 1000);
    const std::optional<int> next = spread.firstFree({ 2 });
    ASSERT_TRUE(next);
    EXPECT_EQ(spread.piece(*next).start, 1049326) << "the next is free for another connection";
    // Never into pieces smaller than a connection is worth.
    PiecePlan little = *PiecePlan::fromText(QStringLiteral("0-600000:1000"));
    ASSERT_EQ(little.shareSlowest({ { 0, 1 } }, 1024 * kiB, 0.25, 16), 1);
    EXPECT_EQ(little.count(), 3) << little.toText().toStdString();
    PiecePlan alike = *PiecePlan::fromText(QStringLiteral("0-4194304:1000"));
    ASSERT_EQ(alike.shareSlowest({ { 0, 100 * kiB } }, 100 * kiB, 0.25), 1);
    EXPECT_EQ(alike.piece(1).end - alike.piece(1).start, (4 * kMiB - 1000) / 2);
    // One that has not a byte of its own yet keeps a share: a piece is never left empty.
    PiecePlan unstarted = *PiecePlan::fromText(QStringLiteral("0-4194304:0"));
    ASSERT_EQ(unstarted.shareSlowest({ { 0, 100 * kiB } }, 1024 * kiB, 0.25), 1);
    EXPECT_GT(unstarted.piece(0).size(), 0);
    EXPECT_FALSE(unstarted.piece(0).isDone());

    const struct {
        const char *why;
        const char *text;
        std::vector<PiecePlan::Holder> holders;
        double soonEnough;
    } kept[] = {
        { "too little left to share", "0-1048576:1000000", { { 0, 8 * kMiB } }, 0 },
        { "it ends within the time a new connection costs", "0-1048576:0", { { 0, 0 } }, 0.25 },
        { "a trickle that ends within that time too", "0-1048576:1042000", { { 0, 32 * kiB } }, 0.25 },
        { "nothing is held", "0-1048576:0", {}, 0.25 },
        { "the held piece is done", "0-1048576:1048576", { { 0, 0 } }, 0.25 },
    };
    for (const auto &c : kept) {
        PiecePlan plan = *PiecePlan::fromText(QString::fromLatin1(c.text));
        EXPECT_EQ(plan.shareSlowest(c.holders, 8 * kMiB, c.soonEnough), std::nullopt) << c.why;
        EXPECT_EQ(plan.count(), 1) << c.why;
    }
}

TEST(PiecePlan, FirstFreeIsTheFirstUndonePieceNobodyHolds)
{
    PiecePlan plan = *PiecePlan::fromText(QStringLiteral("0-100:100,100-200:10,200-300:0"));
    EXPECT_EQ(plan.firstFree({}), 1);
    EXPECT_EQ(plan.firstFree({ 1 }), 2);
    EXPECT_EQ(plan.firstFree({ 1, 2 }), std::nullopt);
    // A split piece comes last among the indices but in its place in the file.
    PiecePlan split = PiecePlan::split(4 * kMiB, 1);
    ASSERT_EQ(split.shareSlowest({ { 0, 0 } }, 0, 0.25), 1);
    EXPECT_EQ(split.firstFree({ 0 }), 1);
    EXPECT_EQ(split.toText(), "0-2097152:0,2097152-4194304:0");
}

TEST(PiecePlan, ACutLeavesTheDonePartWhereItIsAndTheRestAsANewPiece)
{
    struct Case {
        const char *why;
        qint64 at;
        std::optional<int> made;
        const char *text;
    };
    const Case cases[] = {
        { "inside the part left", 150, 2, "0-100:100,100-150:20,150-300:0" },
        { "at the next byte: the piece keeps what it has done", 120, 2, "0-120:120,120-300:0" },
        { "inside the done part", 110, std::nullopt, "0-100:100,100-300:20" },
        { "at the end", 300, std::nullopt, "0-100:100,100-300:20" },
    };
    for (const Case &c : cases) {
        PiecePlan plan = *PiecePlan::fromText(QStringLiteral("0-100:100,100-300:20"));
        EXPECT_EQ(plan.cut(1, c.at), c.made) << c.why;
        EXPECT_EQ(plan.toText(), QLatin1String(c.text)) << c.why;
    }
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
