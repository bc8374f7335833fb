/*
 * Tests TfmMain's version texts. File versions come from a note built into an executable, and the
 * running program's version comes from the note declared below. A file without a note gives CRASH
 * values with build -1. UpdateCheckToken keeps the long text up to its first blank, turns dots
 * into underscores and appends "~" and the build. UpdateCheckAddress puts that token,
 * percent-encoded, under /vx/checkupdate/ on SiteHost(). The last test triggers the update menu
 * item and checks the address handed to the browser.
 */
#include "VorplexMain.h"

#include "TestProgramFiles.h"
#include "VersionNote.h"
#include "VorplexLngs.h"
#include "VorplexSite.h"

#include <QAction>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// The test program carries a version of its own, so that what the running program reports can be checked.
VORPLEX_VERSION_NOTE(2, 0, 2, 179);

namespace {

// Holds the five out-parameters of the version calls, so that each test can compare them as one
// value.
struct VersionText {
    QString Version, ShortText, LongText;
    bool IsDebug = false;
    Integer Build = 0;
};

VersionText OfFile(const QString &FileName)
{
    VersionText V;
    TfmMain::GetFileVersionText(FileName, V.Version, V.ShortText, V.LongText, V.IsDebug, V.Build);
    return V;
}

VersionText OfProgram()
{
    VersionText V;
    TfmMain::GetProgramVersionText(V.Version, V.ShortText, V.LongText, V.IsDebug, V.Build);
    return V;
}

class VersionTextTest : public LanguageStateTest {};

TEST_F(VersionTextTest, TheBuiltProgramCarriesTheProjectVersion)
{
    // VORPLEX_APP_PATH is the built application, as opposed to this test binary.
    const VersionText V = OfFile(VORPLEX_APP_PATH);
    EXPECT_EQ(V.Version, "1.0");
    EXPECT_EQ(V.ShortText, "1.0");
    EXPECT_EQ(V.LongText, "1.0.0 (build 1)");
    EXPECT_EQ(V.Build, 1);
    EXPECT_FALSE(V.IsDebug);
    // Trace: "1.0.0 (build 1)" is cut at its first blank to "1.0.0", the dots become "1_0_0", and
    // "~1" is appended.
    EXPECT_EQ(TfmMain::UpdateCheckToken(V.LongText, V.Build), "1_0_0~1");
    EXPECT_TRUE(TfmMain::UpdateCheckAddress(V.LongText, V.Build).endsWith("/vx/checkupdate/1_0_0~1"));
}

TEST_F(VersionTextTest, TheRunningProgramIsAsked)
{
    const VersionText V = OfProgram();
    EXPECT_EQ(V.ShortText, "2.0");
    EXPECT_EQ(V.LongText, "2.0.2 (build 179)");
    EXPECT_EQ(V.Build, 179);
}

TEST_F(VersionTextTest, AFileWithoutANoteGivesCrash)
{
    QTemporaryFile Text;
    ASSERT_TRUE(Text.open());
    Text.write("not a program");
    Text.close();
    // The three cases are a real executable without a note, a plain text file and a path that does
    // not exist, and all of them must give the same CRASH answer.
    for (const QString &File : {QStringLiteral("/bin/sh"), Text.fileName(), QStringLiteral("/no/such/file")}) {
        const VersionText V = OfFile(File);
        EXPECT_EQ(V.Version, "CRASH") << File.toStdString();
        EXPECT_EQ(V.ShortText, "CRASH") << File.toStdString();
        EXPECT_EQ(V.LongText, "CRASH.0 (build -1)") << File.toStdString();
        EXPECT_TRUE(V.IsDebug) << File.toStdString();
        EXPECT_EQ(V.Build, -1) << File.toStdString();
        // "CRASH.0 (build -1)" is cut at the blank to "CRASH.0", then becomes "CRASH_0~-1".
        EXPECT_EQ(TfmMain::UpdateCheckToken(V.LongText, V.Build), "CRASH_0~-1");
    }
}

TEST_F(VersionTextTest, ATranslatedBuildWordChangesTheTextButNotTheToken)
{
    // A new text for this message entry replaces the word "build" inside LongText. The token is
    // built from the part before the first blank plus Build, so it stays unchanged.
    MesTable[79].NewText = "Erstellung";
    const VersionText V = OfProgram();
    EXPECT_EQ(V.LongText, "2.0.2 (Erstellung 179)");
    EXPECT_EQ(TfmMain::UpdateCheckToken(V.LongText, V.Build), "2_0_2~179");
}

struct TokenCase {
    const char *What;
    QString LongText;
    Integer Build;
    QString Token;
    QString AddressPath; // behind the host
};

// Makes gtest name each parameter by its What text instead of dumping the struct's bytes.
void PrintTo(const TokenCase &C, std::ostream *Out) { *Out << C.What; }

class UpdateToken : public testing::TestWithParam<TokenCase> {};

TEST_P(UpdateToken, IsTheVersionUpToTheFirstBlankAndTheBuild)
{
    const TokenCase &C = GetParam();
    EXPECT_EQ(TfmMain::UpdateCheckToken(C.LongText, C.Build).toStdString(), C.Token.toStdString());
    EXPECT_EQ(TfmMain::UpdateCheckAddress(C.LongText, C.Build).toStdString(),
              ("https://" + SiteHost() + C.AddressPath).toStdString());
}

// In the fourth case the text is cut at " x", the dots become underscores, and + & / ? # % stay in
// the token but are percent-encoded in the address. The fifth case encodes é as its two UTF-8
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Version, UpdateToken,
    testing::Values(TokenCase{"every dot", "2.0.2 (build 179)", 179, "2_0_2~179", "/vx/checkupdate/2_0_2~179"},
                    TokenCase{"a product text stays out", "2.0.2 (build 179) beta 3", 179, "2_0_2~179",
                              "/vx/checkupdate/2_0_2~179"},
                    TokenCase{"no blank: the whole text", "2.0.2", 7, "2_0_2~7", "/vx/checkupdate/2_0_2~7"},
                    TokenCase{"other characters are encoded", "2.0+&/?#%.1 x", 0, "2_0+&/?#%_1~0",
                              "/vx/checkupdate/2_0%2B%26%2F%3F%23%25_1~0"},
                    TokenCase{"non-ASCII goes as UTF-8 bytes", QString::fromUtf8("1.\xC3\xA9"), 2,
                              QString::fromUtf8("1_\xC3\xA9~2"), "/vx/checkupdate/1_%C3%A9~2"}));

class UpdateCheckMenu : public ProgramFilesTest {};

TEST_F(UpdateCheckMenu, OpensTheRunningVersionsPageInTheBrowser)
{
    TfmMain Window;
    Window.miUpdates->trigger();
    // The expected token 2_0_2~179 comes from the version note this test binary declares.
    EXPECT_EQ(Joined(WaitOpened(1)), ("https://" + SiteHost() + "/vx/checkupdate/2_0_2~179").toStdString());
}

} // namespace
