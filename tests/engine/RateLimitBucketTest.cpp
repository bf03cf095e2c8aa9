#include "ProgramSpeedLimit.h"
#include "RateLimit.h"
#include "Settings.h"
#include "SettingsStore.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(RateLimitBucket, HandsOutSharesAndSaysWhenTheNextIsThere)
{
    RateLimit limit;
    // Without a rate, everything asked is given, at once.
    EXPECT_EQ(limit.take(5'000'000), 5'000'000);
    EXPECT_EQ(limit.untilShare(), 0ns);

    // 1,000,000 bytes a second: a share is 25,000 bytes; a new limit starts with one.
    limit.setRate(1'000'000);
    EXPECT_EQ(limit.take(1'000'000), 25'000);
    EXPECT_EQ(limit.take(1'000'000), 0); // the next share is 25 ms away
    EXPECT_GT(limit.untilShare(), 15ms);
    EXPECT_LE(limit.untilShare(), 25ms);
    // Less than a share is given as soon as the budget holds it.
    limit.giveBack(10'000);
    EXPECT_EQ(limit.take(8'000), 8'000);

    // What was read without asking is owed: the wait grows by its time at the rate.
    limit.charge(100'000);
    EXPECT_GT(limit.untilShare(), 110ms);
    EXPECT_LE(limit.untilShare(), 125ms + 5ms);

    // Lifted, the debt is forgotten; set again, a new share opens it.
    limit.setRate(0);
    EXPECT_EQ(limit.take(77), 77);
    limit.setRate(2'000'000);
    EXPECT_EQ(limit.take(1'000'000), 50'000);
}

TEST(RateLimitBucket, NeverHoldsMoreThanATenthOfASecond)
{
    RateLimit limit;
    limit.setRate(400'000);
    // Given back far more than it could ever hold: a tenth of a second's worth stays.
    limit.giveBack(10'000'000);
    qint64 taken = 0;
    while (const qint64 share = limit.take(1'000'000))
        taken += share;
    EXPECT_GE(taken, 40'000);
    EXPECT_LE(taken, 40'000 + 10'000); // a share's worth may refill meanwhile
}

TEST(ProgramSpeedLimitSetting, ReadsKibASecondAndPutsItOnTheSharedBudget)
{
    struct Case {
        const char *stored; // nullptr: not stored
        qint64 bytes;
    };
    const QList<Case> cases {
        { nullptr, 0 },
        { "0", 0 },
        { "100", 100 * 1024 },
        { " 50 ", 50 * 1024 },
        { "102400", 100 * 1024 * 1024 },
        { "-5", 0 },
        { "fast", 0 },
        { "1.5", 0 },
        { "99999999999999", 0 },
    };
    const auto limit = std::make_shared<RateLimit>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        FixedSettings settings;
        if (c.stored)
            settings.set(settings::kSpeedLimit, QString::fromLatin1(c.stored));
        EXPECT_EQ(ProgramSpeedLimit::bytesPerSecond(settings), c.bytes);
        ProgramSpeedLimit applied(settings, limit);
        EXPECT_EQ(limit->rate(), c.bytes);
    }
}
