#include "LocalNames.h"
#include "DownloadUrl.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LocalNames, AFreeNameIsCountedBeforeTheLastSuffix)
{
    QTemporaryDir dir;
    for (const char *taken : { "a.zip", "a (1).zip", "README", "a.tar.gz" }) {
        QFile file(dir.filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char *wanted;
        const char *free;
    } cases[] = {
        { "a.zip", "a (2).zip" }, { "README", "README (1)" }, { "a.tar.gz", "a.tar (1).gz" },
        { "new.bin", "new.bin" }, // nothing there: the name itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(localnames::freeAt(dir.filePath(c.wanted)), dir.filePath(c.free)) << c.wanted;
}

TEST(LocalNames, AnAddressNamingAFolderSavesAsIndexHtml)
{
    EXPECT_EQ(localnames::forUrl(DownloadUrl::parse("http://example.com/")), "index.html");
    EXPECT_EQ(localnames::forUrl(DownloadUrl::parse("http://example.com/a/b.iso?x=1")), "b.iso");
}
