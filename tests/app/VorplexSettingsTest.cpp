/*
 * Tests the settings accessors. Integers and strings are written under the program's key, or under
 * a subkey path appended to it. Reading a value gives the caller's default when the value is
 * missing, empty or of the other type. Template subkeys can be listed, and deleting one removes it
 * together with everything below it. Each test gets a fresh empty settings file from its fixture.
 */
#include "VorplexSettings.h"

#include "TestLangsFolder.h"
#include "zorUni_Lib_Registry.h"

#include <gtest/gtest.h>

namespace {

using Settings = LanguageStateTest; // an empty settings file of the test's own

// The blanks in this name pass unchanged into the registry path checked below.
const QString Templ = "\\Templates\\a b c";

TEST_F(Settings, ValuesLiveUnderTheProgramsKeyAndItsSubkeys)
{
    ASSERT_TRUE(WriteSettingInt("Threads", 8));
    ASSERT_TRUE(WriteSettingStr("LangCode", "de"));
    ASSERT_TRUE(WriteSettingInt("Threads", 3, Templ));

    // What the accessors wrote is what the registry helpers see on the key itself.
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, "Software\\Zorvane\\Vorplex", "threads", -1, 0), 8);
    // The line above asks for "threads" in lower case and still finds the value written as
    // "Threads", so value names match without regard to case.
    EXPECT_EQ(RegReadInt(HKEY_CURRENT_USER, "Software\\Zorvane\\Vorplex\\Templates\\a b c", "Threads", -1, 0), 3);
    EXPECT_EQ(ReadSettingInt("Threads", -1), 8);
    EXPECT_EQ(ReadSettingInt("Threads", -1, Templ), 3);
    EXPECT_EQ(ReadSettingStr("LangCode", "en"), "de");
}

TEST_F(Settings, MissingOrMistypedValuesGiveTheDefault)
{
    // Integer and string values are kept apart: the string "20" does not read as an integer, an
    // integer does not read as a string, and an empty string counts as missing.
    ASSERT_TRUE(WriteSettingStr("Time", "20"));
    ASSERT_TRUE(WriteSettingInt("Place", 5));
    ASSERT_TRUE(WriteSettingStr("LatestTempl", ""));
    EXPECT_EQ(ReadSettingInt("Time", 7), 7);
    EXPECT_EQ(ReadSettingInt("Missing", 7), 7);
    EXPECT_EQ(ReadSettingInt("Time", 7, "\\Templates\\none"), 7);
    EXPECT_EQ(ReadSettingStr("Place", "d"), "d");
    EXPECT_EQ(ReadSettingStr("LatestTempl", "d"), "d");
    EXPECT_EQ(ReadSettingStr("Missing", "d", Templ), "d");
}

TEST_F(Settings, TemplateKeysAreListedAndDeletedWithEverythingBelow)
{
    // Before any template exists, there is no list at all (nullopt) rather than an empty one.
    EXPECT_FALSE(GetSettingsSubKeyNames("\\Templates\\").has_value());
    ASSERT_TRUE(WriteSettingInt("Time", 1, "\\Templates\\b"));
    ASSERT_TRUE(WriteSettingInt("Time", 2, "\\Templates\\A"));
    ASSERT_TRUE(WriteSettingInt("Time", 3, "\\Templates\\A\\deeper"));
    ASSERT_TRUE(WriteSettingInt("Compact", 0));

    // Only direct children are listed; "deeper" under A does not appear.
    EXPECT_EQ(GetSettingsSubKeyNames("\\Templates\\"), QStringList({"A", "b"}));
    // Key names match without regard to case, so "a" deletes "A". The second delete fails because
    // the key is gone.
    EXPECT_TRUE(DeleteSettingsKey("\\Templates\\a"));
    EXPECT_FALSE(DeleteSettingsKey("\\Templates\\a"));
    EXPECT_EQ(GetSettingsSubKeyNames("\\Templates\\"), QStringList({"b"}));
    EXPECT_EQ(ReadSettingInt("Time", -1, "\\Templates\\A\\deeper"), -1);
    EXPECT_EQ(ReadSettingInt("Compact", 1), 0); // the settings key itself is untouched
}

} // namespace
