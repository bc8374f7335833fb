/*
 * Tests registry-style calls that store keys and values in a per-user settings file: string and
 * integer reads with defaults, key creation, tree deletion, a root with no store, failed writes,
 * transactions and store read errors. The fixture points XDG_CONFIG_HOME at a fresh temporary
 * folder, so each test starts with no store file. Key paths may carry extra leading or trailing
 * backslashes, and key and value names match without regard to case. Only HKEY_CURRENT_USER has a
 * store: OtherRoot reads as absent and refuses writes.
 */
#include "zorUni_Lib_Registry.h"

#include "ScopedOverride.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QString ProgramKey = "Software\\Zorvane\\Vorplex";
// A root key that no store backs. Every test expects it to read as empty and refuse writes.
const HKEY OtherRoot = HKEY(0x80000002);

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FConfigHome.isValid()); }

    static QString ReadStr(const QString &keyPath, const QString &name, const QString &fallback)
    {
        // value starts as "untouched", so a read that left it unset would show up as a mismatch.
        QString value = "untouched";
        RegReadStr(HKEY_CURRENT_USER, keyPath, name, fallback, KEY_WOW64_64KEY, value);
        return value;
    }

    QTemporaryDir FConfigHome;
    // Declared after FConfigHome, so the folder exists before its path is read. Members are
    // destroyed in reverse order, so the variable is restored before the folder is removed.
    EnvOverride FConfigHomeVariable{"XDG_CONFIG_HOME", QFile::encodeName(FConfigHome.path())};
};

TEST_F(RegistryTest, StringsReadBackOrGiveTheDefault)
{
    ASSERT_EQ(RegWriteStr(HKEY_CURRENT_USER, ProgramKey, "Place", "abc", KEY_WOW64_64KEY), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteStr(HKEY_CURRENT_USER, ProgramKey, "Empty", "", KEY_WOW64_64KEY), ERROR_SUCCESS);
    ASSERT_TRUE(RegWriteInt(HKEY_CURRENT_USER, ProgramKey, "Number", 42, KEY_WOW64_64KEY));

    struct Case {
        QString KeyPath, Name, Expected;
    };
    // A leading backslash and the name's case do not matter. An empty string and an integer value
    // both read back as the fallback, as does a missing value or key.
    const Case cases[] = {
        {ProgramKey, "Place", "abc"}, {"\\" + ProgramKey, "PLACE", "abc"},
        {ProgramKey, "Empty", "x"},  // an empty text is stored without data
        {ProgramKey, "Number", "x"}, // another type is unreadable, not a character made of its bytes
        {ProgramKey, "Missing", "x"}, {ProgramKey + "\\Missing", "Place", "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadStr(c.KeyPath, c.Name, "x"), c.Expected)
            << c.KeyPath.toStdString() << " " << c.Name.toStdString();
}

TEST_F(RegistryTest, TryReadStrReportsWhetherAStringWasThere)
{
    ASSERT_EQ(RegWriteStr(HKEY_CURRENT_USER, ProgramKey, "LangCode", "de", 0), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteStr(HKEY_CURRENT_USER, ProgramKey, "Empty", "", 0), ERROR_SUCCESS);
    ASSERT_TRUE(RegWriteInt(HKEY_CURRENT_USER, ProgramKey, "Number", 1, 0));

    QString value = "stale";
    EXPECT_TRUE(RegTryReadStr(HKEY_CURRENT_USER, ProgramKey, "langcode", 0, value));
    EXPECT_EQ(value, "de");
    // Whenever RegTryReadStr returns false, it also clears the output to an empty string.
    for (const QString name : {"Empty", "Number", "Missing"}) {
        value = "stale";
        EXPECT_FALSE(RegTryReadStr(HKEY_CURRENT_USER, ProgramKey, name, 0, value)) << name.toStdString();
        EXPECT_EQ(value, "") << name.toStdString();
    }
}

TEST_F(RegistryTest, IntegersReadBackOrGiveTheDefault)
{
    // Zero, negatives and both 32-bit limits must round-trip exactly.
    for (const Integer stored : {0, -2, 9, 250000, INT32_MIN, INT32_MAX}) {
        ASSERT_TRUE(RegWriteInt(HKEY_CURRENT_USER, ProgramKey, "Priority", stored, KEY_WOW64_64KEY));
        EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey, "Priority", 5, KEY_WOW64_64KEY), stored);
    }
    ASSERT_EQ(RegWriteStr(HKEY_CURRENT_USER, ProgramKey, "Time", "20", KEY_WOW64_64KEY), ERROR_SUCCESS);
    // The string "20" is not parsed into a number, so the default 3 comes back.
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey, "Time", 3, KEY_WOW64_64KEY), 3) << "a string is not an integer";
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey, "Missing", 3, KEY_WOW64_64KEY), 3);
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey + "\\Missing", "Priority", 3, KEY_WOW64_64KEY), 3);
}

TEST_F(RegistryTest, WritesCreateEveryMissingLevel)
{
    // One write creates every missing key level down to "Quick run".
    ASSERT_TRUE(RegWriteInt(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\Quick run", "Time", 10, KEY_WOW64_64KEY));
    // Only direct subkeys are listed, and outer backslashes are ignored. A key with no subkeys
    // gives an empty list, and a missing key gives std::nullopt.
    EXPECT_EQ(RegGetSubKeyNames(HKEY_CURRENT_USER, "Software"), QStringList{"Zorvane"});
    EXPECT_EQ(RegGetSubKeyNames(HKEY_CURRENT_USER, "\\Software\\Zorvane\\"), QStringList{"Vorplex"});
    EXPECT_EQ(RegGetSubKeyNames(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\"), QStringList{"Quick run"});
    EXPECT_EQ(RegGetSubKeyNames(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\Quick run"), QStringList());
    EXPECT_EQ(RegGetSubKeyNames(HKEY_CURRENT_USER, ProgramKey + "\\Missing"), std::nullopt);
}

TEST_F(RegistryTest, DeletingAKeyTakesItsWholeTree)
{
    for (const QString name : {"a b c", "Second", "Third"}) {
        ASSERT_TRUE(RegWriteInt(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\" + name, "Threads", 4, 0));
        ASSERT_EQ(RegWriteStr(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\" + name + "\\Deeper", "Note", "n", 0),
                  ERROR_SUCCESS);
    }
    // The lowercase name still matches "Second", and its "Deeper" subkey goes with it. The
    // siblings stay.
    EXPECT_TRUE(RegDeleteKeyTree(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\second"));
    EXPECT_EQ(RegGetSubKeyNames(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\"), (QStringList{"a b c", "Third"}));
    EXPECT_EQ(RegGetSubKeyNames(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\Second"), std::nullopt);
    EXPECT_FALSE(RegDeleteKeyTree(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\Second")) << "already gone";
    // The root itself cannot be deleted.
    EXPECT_FALSE(RegDeleteKeyTree(HKEY_CURRENT_USER, "\\"));
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\Third", "Threads", 1, 0), 4);
}

TEST_F(RegistryTest, OtherRootKeysAreNotThereAndStayUntouched)
{
    QString value;
    RegReadStr(OtherRoot, ProgramKey, "Place", "d", 0, value);
    EXPECT_EQ(value, "d");
    EXPECT_FALSE(RegTryReadStr(OtherRoot, ProgramKey, "Place", 0, value));
    EXPECT_EQ(RegReadInt(OtherRoot, ProgramKey, "Time", 7, 0), 7);
    EXPECT_EQ(RegWriteStr(OtherRoot, ProgramKey, "Place", "p", 0), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(RegWriteInt(OtherRoot, ProgramKey, "Time", 1, 0));
    EXPECT_FALSE(RegDeleteKeyTree(OtherRoot, ProgramKey));
    EXPECT_EQ(RegGetSubKeyNames(OtherRoot, ""), std::nullopt);
    // No attempt on OtherRoot created the current user's store file.
    EXPECT_FALSE(QFile::exists(SettingsStore::CurrentUserFilePath())) << "nothing reached the user's store";
}

TEST_F(RegistryTest, FailedWritesReportFailure)
{
    // A plain file where the config folder should be makes the store unwritable.
    const QString blocker = FConfigHome.path() + "/not-a-folder";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const EnvOverride configHome("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    EXPECT_NE(RegWriteStr(HKEY_CURRENT_USER, ProgramKey, "Place", "p", 0), ERROR_SUCCESS);
    EXPECT_FALSE(RegWriteInt(HKEY_CURRENT_USER, ProgramKey, "Time", 1, 0));
    // The failed integer write stored nothing, so the default comes back.
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey, "Time", 20, 0), 20);
}

TEST_F(RegistryTest, ATransactionWritesItsValuesTogetherOrNotAtAll)
{
    // A transaction gathers writes and applies them only on Commit.
    TRegTransaction Writes(HKEY_CURRENT_USER);
    Writes.WriteInt(ProgramKey, "Time", 33);
    Writes.WriteStr(ProgramKey, "Place", "0:1920x1080:5,6");
    Writes.WriteInt(ProgramKey + "\\Templates\\A", "Threads", 4);
    ASSERT_EQ(Writes.Commit(), ERROR_SUCCESS);
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey, "Time", 20, 0), 33);
    EXPECT_EQ(ReadStr(ProgramKey, "Place", "none"), "0:1920x1080:5,6");
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey + "\\Templates\\A", "Threads", 1, 0), 4);

    TRegTransaction Broken(HKEY_CURRENT_USER);
    Broken.WriteInt(ProgramKey, "Time", 1);
    // The doubled backslash leaves an empty key name, so Commit refuses. Time stays 33, which
    // shows the valid first write was not applied either.
    Broken.WriteInt(ProgramKey + "\\\\", "Time", 1); // an empty key name: no such key can be written
    EXPECT_EQ(Broken.Commit(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, ProgramKey, "Time", 20, 0), 33) << "nothing of a failed write lands";
    TRegTransaction Other(OtherRoot);
    Other.WriteInt(ProgramKey, "Time", 2);
    EXPECT_EQ(Other.Commit(), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AStoreThatCannotBeReadIsToldApart)
{
    // RegStoreReadError gives an errno value. A store file that does not exist yet gives 0.
    EXPECT_EQ(RegStoreReadError(HKEY_CURRENT_USER), 0) << "nothing stored yet is no failure";
    EXPECT_EQ(RegStoreFile(HKEY_CURRENT_USER), SettingsStore::CurrentUserFilePath());
    // A folder at the store file's path makes reading fail with EISDIR.
    ASSERT_TRUE(QDir().mkpath(SettingsStore::CurrentUserFilePath()));
    EXPECT_EQ(RegStoreReadError(HKEY_CURRENT_USER), EISDIR);
    // OtherRoot has no store, so there is no error and the file path is empty.
    EXPECT_EQ(RegStoreReadError(OtherRoot), 0);
    EXPECT_EQ(RegStoreFile(OtherRoot), QString());
}

} // namespace
