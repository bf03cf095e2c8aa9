// The settings window's rules without its widgets: the key filter, the enabling rules, how
// stored values become box states, and a save that names where and why it failed.

#include "OptionsFields.h"
#include "OptionsRules.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "common/TempConfigHome.h"
#include "registry/Registry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::registry::RegistryKey;
using Root = platform::registry::Root;

// KeyPasses lets through only the ASCII digits '0' to '9', backspace (8) and carriage return (13).
// The neighbours '/' and ':' check both ends of that range; Ctrl+V arrives as character 22, so a
// paste by key is refused; U+0663 is a Unicode digit, so a plain digit-class test would wrongly
// pass it.
TEST(OptionsRules, KeyFilterPassesDigitsBackspaceAndEnterOnly)
{
    const struct {
        char16_t typed;
        bool passes;
        const char *why;
    } cases[] = {
        { u'0', true, "lowest digit" },
        { u'9', true, "highest digit" },
        { 8, true, "backspace" },
        { 13, true, "Enter" },
        { u'a', false, "a letter" },
        { u'-', false, "a sign" },
        { u'/', false, "just below 0" },
        { u':', false, "just above 9" },
        { u' ', false, "a blank" },
        { 22, false, "Ctrl+V is typed too" },
        { u'\u0663', false, "a digit of another script" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(options::KeyPasses(QChar(c.typed)), c.passes) << c.why;
}

TEST(OptionsRules, RollbackAndProxyBoxesFollowTheirCheckBoxes)
{
    using options::BoxColour;
    // All four pairs of the two boxes are tried: each group of controls follows only its own box,
    // and FTP-through-proxy follows the proxy box. Enabled, the rollback box turns White while the
    // proxy boxes take the Window colour.
    for (bool rollback : { false, true }) {
        for (bool proxy : { false, true }) {
            const options::ControlStates states = options::UpdateControlStates(rollback, proxy);
            EXPECT_EQ(states.rollbackEnabled, rollback);
            EXPECT_EQ(states.rollbackColour, rollback ? BoxColour::White : BoxColour::ButtonFace);
            EXPECT_EQ(states.proxyBoxesEnabled, proxy);
            EXPECT_EQ(states.proxyBoxesColour, proxy ? BoxColour::Window : BoxColour::ButtonFace);
            EXPECT_EQ(states.ftpThroughProxyEnabled, proxy);
        }
    }
}

TEST(OptionsFields, EverySettingHasOneControlInTheSaveOrder)
{
    QStringList names;
    // The other fields are listed first, then the proxy fields, which is the order Save writes
    // them in.
    for (const options::Field &field : options::OtherFields())
        names << field.setting;
    for (const options::Field &field : options::ProxyFields())
        names << field.setting;
    // The expected list fixes both the set of 21 settings and their order; a setting added,
    // dropped or repeated in either list fails here.
    EXPECT_EQ(names,
        (QStringList { "Rollback Amount", "Rollback", "Clipboard", "Download Drop", "FTP Timeout", "FTP PASV",
            "ADD TO STARTUP", "HTTP Timeout", "Verify Resume", "Auto Resume", "CA File", "Max Downloads",
            "Download Folder", "Speed Limit", "Connections", "Proxy IP", "Proxy Port", "Proxy Use",
            "Proxy FTP", "Proxy Type", "Proxy User" }));
}

TEST(OptionsFields, StoredTextBecomesABoxState)
{
    // The last member is the text used as the stored value when the setting is absent.
    const options::Field checkedByDefault { "chkRollback", settings::kRollback, options::Kind::CheckBox,
        "1" };
    const options::Field uncheckedByDefault { "chkProxy", settings::kProxyUse, options::Kind::CheckBox, "0" };
    const struct {
        const char *stored; // nullptr: absent
        bool checkedWithDefault1;
        bool checkedWithDefault0;
    } cases[] = {
        { nullptr, true, false },
        { "1", true, true },
        { "0", false, false },
        { "", true, false },
        { "2", true, true },
        { "yes", true, false },
    };
    // Rule the cases trace: a stored number decides on its own, "2" checks both boxes and "0"
    // clears both; absent, empty and non-numeric text ("yes") fall back to the field's default, so
    // they give true with default "1" and false with default "0".
    for (const auto &c : cases) {
        FixedSettings store;
        if (c.stored) {
            store.set(settings::kRollback, QString::fromUtf8(c.stored));
            store.set(settings::kProxyUse, QString::fromUtf8(c.stored));
        }
        // An empty stored text reads as absent in the registry; FixedSettings keeps it, and it is no number.
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        EXPECT_EQ(options::LoadChecked(store, checkedByDefault), c.checkedWithDefault1);
        EXPECT_EQ(options::LoadChecked(store, uncheckedByDefault), c.checkedWithDefault0);
    }
}

TEST(OptionsFields, SaveWritesEveryValueGivenInOrder)
{
    TempConfigHome home;
    // Save gives no failure on success, hence ASSERT_FALSE; the emptied Rollback Amount is
    // written, not skipped.
    ASSERT_FALSE(options::Save({ { settings::kRollbackAmount, "" }, { settings::kProxyIP, "proxy.local" } }));
    // The key is opened read-only and directly, to see the raw stored text rather than what
    // RegistrySettings would make of it.
    const auto key = RegistryKey::open(
        Root::LocalMachine, "Software\\Vornafetch\\Settings", platform::registry::Access::ReadOnly);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->queryValue(settings::kRollbackAmount), QString())
        << "an emptied box is stored as empty text";
    EXPECT_EQ(key->queryValue(settings::kProxyIP), QStringLiteral("proxy.local"));
    // Through RegistrySettings the stored empty text reads as the default, 1024.
    EXPECT_EQ(RegistrySettings().read(settings::kRollbackAmount, "1024"), QStringLiteral("1024"));
}

TEST(OptionsFields, AFailedSaveNamesTheFileAndWhy)
{
    TempConfigHome home;
    ASSERT_TRUE(settings::save(settings::kProxyPort, "8080"));
    const QString hive = RegistryKey::hiveFilePath(Root::LocalMachine);
    // The hive is made read-only after one successful save, so the next save fails on the file
    // itself.
    ASSERT_TRUE(QFile::setPermissions(hive, QFile::ReadOwner));

    const std::optional<options::SaveFailure> failure
        = options::Save({ { settings::kProxyPort, "3128" }, { settings::kProxyIP, "h" } });
    ASSERT_TRUE(failure);
    // The failure names Proxy Port, the first entry of the list given to Save.
    EXPECT_EQ(failure->setting, settings::kProxyPort);
    EXPECT_EQ(failure->file, hive);
    EXPECT_EQ(failure->reason, QStringLiteral("the file is read-only"));
    const QString message = options::SaveFailureMessage(*failure);
    EXPECT_TRUE(message.contains(hive)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("read-only"))) << message.toStdString();
    // The earlier 8080 survives the failed save.
    EXPECT_EQ(RegistrySettings().read(settings::kProxyPort, ""), QStringLiteral("8080"))
        << "nothing was stored";
}

TEST(OptionsFields, AFolderThatCannotBeMadeIsNamed)
{
    TempConfigHome home;
    // The configuration folder's place is taken by a file.
    QFile blocker(home.path() + QStringLiteral("/vornafetch"));
    // An empty file is created at home/vornafetch, so a folder of that name cannot be made there;
    // the reason then reads "the folder ... cannot be created".
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::optional<options::SaveFailure> failure = options::Save({ { settings::kClipboard, "0" } });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->reason.startsWith(QStringLiteral("the folder "))) << failure->reason.toStdString();
    EXPECT_TRUE(failure->reason.endsWith(QStringLiteral("cannot be created")))
        << failure->reason.toStdString();
}
