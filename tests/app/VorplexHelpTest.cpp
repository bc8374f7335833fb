#include "VorplexMain.h"

#include "MessageReader.h"
#include "ScopedOverride.h"
#include "TestProgramFiles.h"
#include "VorplexLng.h"
#include "WinShell.h"

#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Chm = QStringLiteral("application/vnd.ms-htmlhelp");

struct HelpCase {
    const char *What;
    QString LangCode;
    QStringList Files;         // beside the program
    QStringList TypesNoViewer; // types the desktop has no application for
    bool Cautions;             // the Cautions! item instead of the help index
    QString Expected;          // opened, beside the program
};

void PrintTo(const HelpCase &C, std::ostream *Out) { *Out << C.What; }

class HelpFiles : public ProgramFilesTest, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpFiles, TheFirstThatCanOpenIsOpened)
{
    const HelpCase &C = GetParam();
    for (const QString &File : C.Files)
        WriteFile(File);
    SetNoViewerFor(C.TypesNoViewer);
    TfmMain Window;
    CurLangCode = C.LangCode; // the window has loaded the stored language, none
    (C.Cautions ? Window.miCautions : Window.miHelpHelp)->trigger();
    EXPECT_EQ(Joined(WaitOpened(1)), (GetExeFolder() + C.Expected).toStdString());
}

const QStringList AllChm = {"Docs/Vorplex (de).chm", "Docs/Vorplex (en).chm", "Docs/Vorplex.chm"};
const QStringList Html = {"Docs/Vorplex (en)/index.html", "Docs/Vorplex (en)/cautions.html"};

INSTANTIATE_TEST_SUITE_P(
    Help, HelpFiles,
    testing::Values(
        HelpCase{"the chosen language first", "de", AllChm, {}, false, "Docs/Vorplex (de).chm"},
        HelpCase{"then English", "de", AllChm.mid(1), {}, false, "Docs/Vorplex (en).chm"},
        HelpCase{"then the plain name", "de", AllChm.mid(2), {}, false, "Docs/Vorplex.chm"},
        HelpCase{"without a chosen language English comes first", "", AllChm, {}, false, "Docs/Vorplex (en).chm"},
        HelpCase{"a language code that names another folder is passed over",
                 "../x",
                 {"Docs/Vorplex (../x).chm", "Docs/Vorplex.chm"},
                 {},
                 false,
                 "Docs/Vorplex.chm"},
        HelpCase{"the compiled help before the pages", "", AllChm + Html, {}, false, "Docs/Vorplex (en).chm"},
        HelpCase{"the pages when no application opens the compiled help",
                 "de",
                 AllChm + Html,
                 {Chm},
                 false,
                 "Docs/Vorplex (en)/index.html"},
        HelpCase{"the pages in the chosen language",
                 "de",
                 {"Docs/Vorplex (de)/index.html", "Docs/Vorplex.chm"},
                 {Chm},
                 false,
                 "Docs/Vorplex (de)/index.html"},
        HelpCase{"the cautions page of the HTML help", "", Html, {}, true, "Docs/Vorplex (en)/cautions.html"},
        HelpCase{"the HTML help's index when it has no such page",
                 "",
                 Html.mid(0, 1),
                 {},
                 true,
                 "Docs/Vorplex (en)/index.html"},
        HelpCase{
            "the compiled help opens at its start for a page", "", AllChm + Html, {}, true, "Docs/Vorplex (en).chm"}));

using HelpAnswer = ProgramFilesTest;

// F1 answers while it is handled: the desktop's records are read in the program, no lookup program is waited for.
TEST_F(HelpAnswer, ComesAtOnce)
{
    WriteFile("Docs/Vorplex (en)/index.html");
    SetNoViewerFor({"text/html"});
    TfmMain Window;
    const TMessageReader Reader;
    Window.miHelpHelp->trigger();
    EXPECT_EQ(Reader.Messages.size(), 1) << "no answer when F1 was handled";
    SetNoViewerFor({});
    Window.miHelpHelp->trigger();
    EXPECT_EQ(Joined(WaitOpened(1)), (GetExeFolder() + "Docs/Vorplex (en)/index.html").toStdString());
}

// When no help opens, a message says why: the files that are there have no application to show them, or there
// is no help file at all.
class HelpMissing : public ProgramFilesTest {
protected:
    // The message that the item shows, once the desktop has answered.
    static QString MessageOf(QAction *Item)
    {
        const TMessageReader Reader;
        Item->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Reader.Messages.isEmpty(); }, 60000));
        return Reader.Messages.value(0);
    }
};

TEST_F(HelpMissing, FilesThatNothingShowsAreNamed)
{
    WriteFile("Docs/Vorplex (en).chm/x");         // a folder of that name is no help file
    WriteFile("Docs/Vorplex (de)/cautions.html"); // pages without their index are no help
    SetNoViewerFor({"text/html"});
    WriteFile("Docs/Vorplex (en)/index.html"); // and this one no application opens
    TfmMain Window;
    CurLangCode = "de";
    const QString Expected = "Cannot open file \"" + GetExeFolder() +
                             "Docs/Vorplex (en)/index.html\". No application on this desktop shows such a file.";
    EXPECT_EQ(MessageOf(Window.miHelpHelp), Expected);
    EXPECT_EQ(MessageOf(Window.miCautions), Expected);
    // The opener is started once more on purpose: a start for the help would have come first.
    ASSERT_EQ(ShellStartProgram({"xdg-open", "marker"}, QString()), 0u);
    EXPECT_EQ(Joined(WaitOpened(1)), "marker");
}

// With no application for either kind of help, the message names the pages, which any web browser shows once
// there is one, or which the user opens by hand.
TEST_F(HelpMissing, TheMessageNamesThePagesBeforeTheCompiledHelp)
{
    WriteFile("Docs/Vorplex (en).chm");
    WriteFile("Docs/Vorplex (en)/index.html");
    SetNoViewerFor({Chm, "text/html"});
    TfmMain Window;
    EXPECT_EQ(MessageOf(Window.miHelpHelp), "Cannot open file \"" + GetExeFolder() +
                                                "Docs/Vorplex (en)/index.html\". No application on this desktop "
                                                "shows such a file.");
    EXPECT_TRUE(Opened().isEmpty());
}

// In a translated window the message is translated too, by the language file that ships with the program; the
// Cautions! item names its own page.
TEST_F(HelpMissing, TheMessageIsInTheWindowsLanguageAndNamesThePageAsked)
{
    const TestLangsFolder Langs;
    ASSERT_TRUE(Langs.Locked());
    ASSERT_TRUE(
        QFile::copy(QFileInfo(QStringLiteral(VORPLEX_APP_PATH)).path() + "/Langs/de.lng", GetLangsFolder() + "de.lng"));
    WriteFile("Docs/Vorplex (en)/index.html");
    WriteFile("Docs/Vorplex (en)/cautions.html");
    SetNoViewerFor({Chm, "text/html"});
    TfmMain Window;
    CurLangCode = "de";
    LoadLangFile();
    const QString Docs = GetExeFolder() + "Docs/Vorplex (en)/";
    const auto Shown = [&](const QString &File, const char *Why) {
        return "Die Datei \"" + (Docs + File).toStdString() + "\" kann nicht ge\u00f6ffnet werden. " + Why;
    };
    const char *NoApplication = "Keine Anwendung auf diesem Desktop zeigt eine solche Datei an.";
    EXPECT_EQ(MessageOf(Window.miHelpHelp).toStdString(), Shown("index.html", NoApplication));
    EXPECT_EQ(MessageOf(Window.miCautions).toStdString(), Shown("cautions.html", NoApplication));
    QDir(Docs).removeRecursively();
    EXPECT_EQ(MessageOf(Window.miHelpHelp).toStdString(), Shown("index.html", "Datei oder Verzeichnis nicht gefunden"));
}

TEST_F(HelpMissing, WithoutAnOpenerOrAFileTheMessageSaysSo)
{
    WriteFile("Docs/Vorplex (en).chm");
    TfmMain Window;
    {
        const EnvOverride NoPrograms("PATH", QByteArray("/nonexistent"));
        EXPECT_TRUE(MessageOf(Window.miHelpHelp)
                        .endsWith("Vorplex (en).chm\". No application on this desktop "
                                  "shows such a file."));
    }
    QFile::remove(GetExeFolder() + "Docs/Vorplex (en).chm");
    const QString Missing = GetExeFolder() + "Docs/Vorplex (en)/index.html";
    EXPECT_EQ(MessageOf(Window.miHelpHelp), "Cannot open file \"" + Missing + "\". No such file or directory");
    EXPECT_TRUE(Opened().isEmpty());
}

} // namespace
