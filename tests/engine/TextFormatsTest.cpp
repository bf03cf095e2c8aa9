#include "TextFormats.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace textformats;

class TextFormats : public ::testing::Test {
protected:
    // The examples use "," between digit groups and "." before decimals.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(TextFormats, SizeText)
{
    const std::pair<qint64, const char *> cases[] = {
        { 0, "0 Bytes" }, { 512, "512 Bytes" }, { 1023, "1023 Bytes" },
        { 1024, "1.00 KB" }, // the one count neither the bytes nor the KB row took
        { 1536, "1.50 KB" }, { 1048576, "1024.00 KB" }, { 1572864, "1.50 MB" }, { 1288490189, "1,228.80 MB" },
        { 5LL * 1024 * 1024 * 1024, "5,120.00 MB" }, // beyond 32 bits
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(SizeText(bytes), QString::fromLatin1(text)) << bytes;
}

TEST_F(TextFormats, TimesAndSpeeds)
{
    EXPECT_EQ(ConvertTime(45), "00:00:45");
    EXPECT_EQ(ConvertTime(60), "00:01:00");
    EXPECT_EQ(ConvertTime(3725), "01:02:05");
    EXPECT_EQ(ConvertTime(100), "00:01:40"); // 1,024,000 bytes left at 10.00
    EXPECT_EQ(ConvertTime(200 * 3600), "200:00:00");
    EXPECT_EQ(ElapsedText(1, 1, 1), "01:01:01");

    EXPECT_EQ(SpeedText(52.35), "52.35 Kbps");
    EXPECT_EQ(SpeedText(0.5), ".50 Kbps");
    EXPECT_EQ(SpeedText(1234.5), "1234.50 Kbps");
}

TEST_F(TextFormats, PercentAndSpeedNeverDivideByZero)
{
    EXPECT_EQ(PercentOf(333, 1000), 33);
    EXPECT_EQ(PercentOf(6, 1000), 1);
    EXPECT_EQ(PercentOf(5, 0), 0);
    EXPECT_EQ(PercentOf(1200, 1000), 100);
    EXPECT_EQ(PercentOf(3LL << 32, 4LL << 32), 75);

    EXPECT_DOUBLE_EQ(TransferSpeed(52350, 1.0), 52.35);
    EXPECT_DOUBLE_EQ(TransferSpeed(1000, 0.0), 1000.0); // no measurable time: one millisecond
    EXPECT_DOUBLE_EQ(TransferSpeed(0, 2.0), 0.0);
}
