/*
 * Tests CRegister's key and value handling, and the typed readers of RegistrySettings, against a
 * throwaway configuration home. Each test makes its own TempConfigHome before any CRegister or
 * settings call, so its saves land in a fresh hive and no test sees another's values. The cases
 * cover key paths written with and without outer backslashes, missing and empty values, a hive
 * whose file is read-only, deletion of one value or of a whole key, and the conversion of stored
 * text into numbers and truth values.
 */
#include "CRegister.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/TempConfigHome.h"

#include <QFile>

#include <gtest/gtest.h>

using Root = CRegister::Root;

// The same key is saved with a backslash at both ends and read back with none and with a leading
// one only; all three spellings must reach the value.
TEST(CRegister, KeyPathsWithOrWithoutOuterBackslashesNameTheSameKey)
{
    TempConfigHome home;
    CRegister reg;
    ASSERT_TRUE(
        reg.REGSaveSetting(Root::LocalMachine, "\\Software\\Vornafetch\\Settings\\", "Proxy IP", "10.0.0.1"));
    EXPECT_EQ(reg.REGGetSetting(Root::LocalMachine, "Software\\Vornafetch\\Settings", "Proxy IP", "none"),
        "10.0.0.1");
    EXPECT_EQ(reg.REGGetSetting(Root::LocalMachine, "\\Software\\Vornafetch\\Settings", "Proxy IP", "none"),
        "10.0.0.1");
}

TEST(CRegister, MissingOrEmptyValuesReadAsTheReadersDefault)
{
    TempConfigHome home;
    CRegister reg;
    EXPECT_EQ(reg.REGGetSetting(Root::LocalMachine, settings::kSettingsKey, "Download Drop", "0"),
        "0"); // no key at all
    // An empty stored text counts as no value: the reader gets its own default, 1024, not the
    // empty string.
    ASSERT_TRUE(reg.REGSaveSetting(Root::LocalMachine, settings::kSettingsKey, "Rollback Amount", ""));
    EXPECT_EQ(
        reg.REGGetSetting(Root::LocalMachine, settings::kSettingsKey, "Rollback Amount", "1024"), "1024");
    EXPECT_EQ(reg.REGGetSetting(Root::LocalMachine, settings::kSettingsKey, "Absent", "dflt"), "dflt");
}

TEST(CRegister, ReadOnlyHiveStillReadsButSavingStoresNothing)
{
    TempConfigHome home;
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(Root::LocalMachine, settings::kSettingsKey, "Proxy Port", "8080"));
    // After a successful save the hive's file is made readable by its owner only; reads still
    // work, but the save returns false and the old value 8080 remains.
    QFile::setPermissions(
        platform::registry::RegistryKey::hiveFilePath(Root::LocalMachine), QFile::ReadOwner);
    EXPECT_EQ(reg.REGGetSetting(Root::LocalMachine, settings::kSettingsKey, "Proxy Port", ""), "8080");
    EXPECT_FALSE(reg.REGSaveSetting(Root::LocalMachine, settings::kSettingsKey, "Proxy Port", "3128"));
    EXPECT_EQ(reg.REGGetSetting(Root::LocalMachine, settings::kSettingsKey, "Proxy Port", ""), "8080");
}

TEST(CRegister, DeleteRemovesAValueOrWithAnEmptyNameTheKey)
{
    TempConfigHome home;
    CRegister reg;
    ASSERT_TRUE(reg.REGSaveSetting(Root::CurrentUser, "Software\\X", "a", "1"));
    // The value name "*" is stored and read like any other name.
    ASSERT_TRUE(reg.REGSaveSetting(Root::CurrentUser, "Software\\X", "*", "default"));
    EXPECT_EQ(reg.REGGetSetting(Root::CurrentUser, "Software\\X", "*", ""), "default");
    EXPECT_TRUE(reg.REGDeleteSetting(Root::CurrentUser, "Software\\X", "a"));
    EXPECT_EQ(reg.REGGetSetting(Root::CurrentUser, "Software\\X", "a", "gone"), "gone");
    // Deleting a value that is already gone returns false.
    EXPECT_FALSE(reg.REGDeleteSetting(Root::CurrentUser, "Software\\X", "a"));
    // An empty value name deletes the whole key, so the "*" value stored in it goes too.
    EXPECT_TRUE(reg.REGDeleteSetting(Root::CurrentUser, "Software\\X", ""));
    EXPECT_EQ(reg.REGGetSetting(Root::CurrentUser, "Software\\X", "*", "gone"), "gone");
}

TEST(Settings, NumbersThatDoNotConvertReadAsTheDefault)
{
    struct Case {
        const char *stored;
        qint16 expected;
        const char *why;
    };
    // readInt16 converts only when the whole text, blanks aside, is an integer in qint16's range
    // of -32768 to 32767; otherwise it returns the default 1024. "40000" is over 32767, and "0"
    // must come back as 0 and not be taken for a failure.
    const Case cases[] = {
        { "512", 512, "a plain number" },
        { " 77 ", 77, "blanks around the digits" },
        { "0", 0, "zero is a number" },
        { "-5", -5, "a negative number converts" },
        { "12abc", 1024, "trailing text" },
        { "abc", 1024, "no digits" },
        { "40000", 1024, "above the 16-bit range" },
    };
    for (const Case &c : cases) {
        // A fresh home for each case, so every case saves into an empty hive.
        TempConfigHome home;
        ASSERT_TRUE(settings::save(settings::kRollbackAmount, c.stored));
        EXPECT_EQ(RegistrySettings().readInt16(settings::kRollbackAmount, "1024"), c.expected) << c.why;
    }
}

TEST(Settings, TruthReadersApplyTheirOwnRule)
{
    TempConfigHome home;
    EXPECT_FALSE(
        RegistrySettings().readIsOne(settings::kDownloadDrop, "0")); // first run: the reader's default
    // With "2" stored, readIsNonZero is true but readIsOne is false: the same text reads
    // differently by reader, and the defaults passed are not used because a value exists.
    ASSERT_TRUE(settings::save(settings::kRollback, "2"));
    EXPECT_TRUE(RegistrySettings().readIsNonZero(settings::kRollback, "1"));
    EXPECT_FALSE(RegistrySettings().readIsOne(settings::kRollback, "1"));
}
