#include "registry/Registry.h"
#include "common/TempConfigHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace platform::registry;

TEST(Registry, ValuesRoundTripWithAnyName)
{
    TempConfigHome home;
    auto key = RegistryKey::create(Root::ClassesRoot, QStringLiteral("CLSID\\{1234}\\InprocServer32"));
    ASSERT_TRUE(key);
    const QStringList names = { "*", "Proxy IP", "a/b\\c", "ThreadingModel", "%41" };
    for (const QString &name : names)
        EXPECT_EQ(key->setValue(name, "value of " + name), Success) << name.toStdString();

    auto reopened = RegistryKey::open(
        Root::ClassesRoot, QStringLiteral("CLSID\\{1234}\\InprocServer32"), Access::ReadOnly);
    ASSERT_TRUE(reopened);
    for (const QString &name : names)
        EXPECT_EQ(reopened->queryValue(name).value_or("<missing>"), "value of " + name) << name.toStdString();
    EXPECT_EQ(reopened->valueNames().size(), names.size());
    EXPECT_FALSE(reopened->queryValue("absent"));

    auto parent = RegistryKey::open(Root::ClassesRoot, QStringLiteral("CLSID"), Access::ReadOnly);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->subKeyNames(), QStringList { "{1234}" });
}

TEST(Registry, MissingKeyIsNotFoundAndDeletedKeyIsGone)
{
    TempConfigHome home;
    long status = Success;
    EXPECT_FALSE(RegistryKey::open(Root::LocalMachine, "Software\\Nothing", Access::Full, &status));
    EXPECT_EQ(status, FileNotFound);

    auto key = RegistryKey::create(Root::LocalMachine, "Software\\Empty");
    ASSERT_TRUE(key);
    EXPECT_TRUE(
        RegistryKey::open(Root::LocalMachine, "Software\\Empty", Access::Full)); // exists without values
    EXPECT_EQ(key->deleteKey(), Success);
    EXPECT_FALSE(RegistryKey::open(Root::LocalMachine, "Software\\Empty", Access::Full, &status));
    EXPECT_EQ(status, FileNotFound);
}

TEST(Registry, ReadOnlyHiveDeniesFullAccessAndWritesStoreNothing)
{
    TempConfigHome home;
    auto key = RegistryKey::create(Root::LocalMachine, "Software\\Vornafetch\\Settings");
    ASSERT_TRUE(key);
    ASSERT_EQ(key->setValue("Rollback", "1"), Success);
    const QString hive = RegistryKey::hiveFilePath(Root::LocalMachine);
    QFile::setPermissions(hive, QFile::ReadOwner);

    long status = Success;
    EXPECT_FALSE(
        RegistryKey::open(Root::LocalMachine, "Software\\Vornafetch\\Settings", Access::Full, &status));
    EXPECT_EQ(status, AccessDenied);
    auto readOnly = RegistryKey::open(Root::LocalMachine, "Software\\Vornafetch\\Settings", Access::ReadOnly);
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(readOnly->queryValue("Rollback"), QString("1"));
    EXPECT_EQ(key->setValue("Rollback", "0"), AccessDenied);
    EXPECT_EQ(readOnly->queryValue("Rollback"), QString("1"));
}

TEST(Registry, ABatchKeepsItsWritesForOneWriteThatAnotherProgramCanRead)
{
    TempConfigHome home;
    const QString hive = RegistryKey::hiveFilePath(Root::ClassesRoot);
    const auto fileText = [&] {
        QFile file(hive);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(RegistryKey::create(Root::ClassesRoot, "Before")->setValue("*", "kept") == Success);
    const QByteArray before = fileText();
    {
        WriteBatch batch(Root::ClassesRoot);
        auto key = RegistryKey::create(Root::ClassesRoot, "CLSID\\{1234}\\InprocServer32");
        ASSERT_TRUE(key);
        ASSERT_EQ(key->setValue("*", "/lib/one.so"), Success);
        ASSERT_EQ(RegistryKey::open(Root::ClassesRoot, "Before", Access::Full)->deleteKey(), Success);
        // This thread reads what the batch keeps; the file is as it was.
        EXPECT_EQ(RegistryKey::open(Root::ClassesRoot, "CLSID", Access::ReadOnly)->subKeyNames(),
            QStringList { "{1234}" });
        EXPECT_EQ(key->queryValue("*"), QString("/lib/one.so"));
        EXPECT_FALSE(RegistryKey::open(Root::ClassesRoot, "Before", Access::ReadOnly));
        EXPECT_EQ(fileText(), before);
        EXPECT_EQ(batch.commit(), Success);
        // After the commit, writes go to disk at once again.
        ASSERT_EQ(key->setValue("ThreadingModel", "Both"), Success);
    }
    const QByteArray after = fileText();
    EXPECT_TRUE(after.contains("/lib/one.so")) << after.constData();
    EXPECT_TRUE(after.contains("Both")) << after.constData();
    EXPECT_FALSE(after.contains("kept")) << after.constData();
}

TEST(Registry, ABatchOnAReadOnlyHiveStoresNothingAndSaysSo)
{
    TempConfigHome home;
    ASSERT_EQ(RegistryKey::create(Root::ClassesRoot, "Before")->setValue("*", "kept"), Success);
    const QString hive = RegistryKey::hiveFilePath(Root::ClassesRoot);
    QFile::setPermissions(hive, QFile::ReadOwner);
    WriteBatch batch(Root::ClassesRoot);
    long status = Success;
    EXPECT_FALSE(RegistryKey::create(Root::ClassesRoot, "New", &status));
    EXPECT_EQ(status, AccessDenied);
    EXPECT_EQ(batch.commit(), Success); // nothing was kept, so nothing had to be written
    EXPECT_EQ(
        RegistryKey::open(Root::ClassesRoot, "Before", Access::ReadOnly)->queryValue("*"), QString("kept"));
}

TEST(Registry, WriteToUnwritableFolderFailsAndStoresNothing)
{
    TempConfigHome home;
    // A file where the hive's folder should be: no one, root included, can create the hive.
    QFile blocker(home.path() + "/vornafetch");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(RegistryKey::create(Root::LocalMachine, "Software\\Vornafetch\\Settings"));
    EXPECT_FALSE(RegistryKey::open(Root::LocalMachine, "Software\\Vornafetch\\Settings", Access::ReadOnly));
}

TEST(Registry, TwoProgramsWritingTheSameHiveKeepEveryValue)
{
    TempConfigHome home;
    ASSERT_TRUE(RegistryKey::create(Root::CurrentUser, "Shared"));
    // Another process writes other values of the same key at the same time as this one.
    QProcess other;
    other.setProgram(QStringLiteral(VORNA_BIN_DIR "/platform_tests"));
    other.setArguments(
        { "--gtest_filter=Registry.DISABLED_HelperWritesValues", "--gtest_also_run_disabled_tests" });
    other.start();
    auto key = RegistryKey::open(Root::CurrentUser, "Shared", Access::Full);
    ASSERT_TRUE(key);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(key->setValue(QStringLiteral("mine%1").arg(i), QString::number(i)), Success);
    ASSERT_TRUE(other.waitForFinished(30000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(key->queryValue(QStringLiteral("mine%1").arg(i)), QString::number(i));
        EXPECT_EQ(key->queryValue(QStringLiteral("theirs%1").arg(i)), QString::number(i));
    }
}

// Run only as the other program of the test above, which shares its XDG_CONFIG_HOME.
TEST(Registry, DISABLED_HelperWritesValues)
{
    auto key = RegistryKey::open(Root::CurrentUser, "Shared", Access::Full);
    ASSERT_TRUE(key);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(key->setValue(QStringLiteral("theirs%1").arg(i), QString::number(i)), Success);
}
