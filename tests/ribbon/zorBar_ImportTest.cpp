// Buttons from another file manager's button bar: its clipboard text and its bar files.
#include "ToolsTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds Text to DoLoadTools through the scan reader: lines are pulled by the line lambda until the
// scan text ends, and ids go to Ids if it is given. The text is cleared afterwards, so nothing
// stays in the list's scan buffer.
bool ReadOutside(TTools &L, const QByteArray &Text, TToolTextFormat Format, TStringArray *Ids = nullptr,
                 Integer StartInd = -1)
{
    L.FData.FScanText = Text;
    L.FData.FScanPos = 1;
    const bool Res = L.DoLoadTools(
        Format, false, StartInd, 0, 0, 0, false, false, [&L] { return L.IsScanTextEnd(); },
        [&L](QByteArray &S) { L.ReadScanTextLine(S); }, QString(), Ids, nullptr, false, false);
    L.FData.FScanText.clear();
    return Res;
}

// What a case expects of one tool.
struct Want {
    TToolType Type;
    const char *Cmd;
    const char *Params;
    const char *IconFile;
    Integer IconIndex;
    const char *Hint;
    const char *WorkPath;
};

void ExpectTools(const TTools &L, std::initializer_list<Want> Wanted)
{
    // ASSERT stops the case before GetItem could index past the list.
    ASSERT_EQ(L.Count(), Integer(Wanted.size()));
    Integer I = 0;
    for (const Want &W : Wanted) {
        SCOPED_TRACE(I);
        const TToolData &D = L.GetItem(I++)->D;
        EXPECT_EQ(D.ToolType, W.Type);
        EXPECT_EQ(D.CmdW, QString::fromUtf8(W.Cmd));
        EXPECT_EQ(D.ParamsW, QString::fromUtf8(W.Params));
        EXPECT_EQ(D.IconFromFileW, QString::fromUtf8(W.IconFile));
        EXPECT_EQ(D.IconInFileIndex, W.IconIndex);
        EXPECT_EQ(D.ToolHintW, QString::fromUtf8(W.Hint));
        EXPECT_EQ(D.WorkPathW, QString::fromUtf8(W.WorkPath));
        // Every imported tool gets a fresh 32-character id.
        EXPECT_EQ(D.UniqId.size(), 32);
    }
}

TEST(ImportClipboard, Entries)
{
    struct Case {
        const char *Name;
        const char *Text;
        bool Result;
        std::initializer_list<Want> Tools;
    };
    // A clipboard entry is a head followed by up to five lines: command, parameters, icon file
    // with an optional index after a comma, hint and work path. The head matches in any case,
    // lines before it and past the fifth are ignored, and values are trimmed. An entry whose lines
    // are all empty becomes a separator. A bad index gives 0, and " 12" is read as 12.
    const Case Cases[] = {
        {"two entries in order; an empty command is a separator",
         "ignored line\r\nTOTALCMD#BAR#DATA\r\n  notepad.exe  \r\n-n file.txt\r\nC:\\icons.dll,5\r\nEdit "
         "it\r\nC:\\work\r\n"
         "line beyond the fifth\r\ntotalcmd#bar#data\r\n\r\n\r\n\r\n\r\n\r\n",
         true,
         {{ttButton, "notepad.exe", "-n file.txt", "C:\\icons.dll", 5, "Edit it", "C:\\work"},
          {ttVerSeparator, "", "", "", 0, "", ""}}},
        {"a head as the very last line gives nothing", "TOTALCMD#BAR#DATA", false, {}},
        {"a head with only its break gives nothing", "TOTALCMD#BAR#DATA\r\n", false, {}},
        {"a failed entry before a good one does not fail the text",
         "TOTALCMD#BAR#DATA\nTOTALCMD#BAR#DATA\ncmd\n",
         true,
         {{ttButton, "cmd", "", "", 0, "", ""}}},
        {"an entry cut short ends at the next head",
         "TOTALCMD#BAR#DATA\ncmd1\np1\nTOTALCMD#BAR#DATA\ncmd2\np2\nico.ico\nhint\npath",
         true,
         {{ttButton, "cmd1", "p1", "", 0, "", ""}, {ttButton, "cmd2", "p2", "ico.ico", 0, "hint", "path"}}},
        {"icon without comma, with a bad index, with a spaced index",
         "TOTALCMD#BAR#DATA\na\n\nfile.ico\nTOTALCMD#BAR#DATA\nb\n\nx.dll,abc\nTOTALCMD#BAR#DATA\nc\n\ny.dll, 12\n",
         true,
         {{ttButton, "a", "", "file.ico", 0, "", ""},
          {ttButton, "b", "", "x.dll", 0, "", ""},
          {ttButton, "c", "", "y.dll", 12, "", ""}}},
        {"a value with the UTF-8 mark is UTF-8",
         "TOTALCMD#BAR#DATA\n\xEF\xBB\xBF"
         "caf\xC3\xA9\n",
         true,
         {{ttButton, "caf\xC3\xA9", "", "", 0, "", ""}}},
        {"text without a head gives nothing and fails nothing", "cmd\nparams\n", true, {}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        auto L = NewTools();
        // A head with nothing after it fails the read, while text with no head at all succeeds
        // with no tools.
        EXPECT_EQ(ReadOutside(*L, C.Text, ttfTotalClipboard), C.Result);
        ExpectTools(*L, C.Tools);
    }
}

TEST(ImportBarFile, Entries)
{
    struct Case {
        const char *Name;
        const char *Text;
        bool Result;
        std::initializer_list<Want> Tools;
    };
    // In a bar file, a buttonN line opens an entry with its icon, and cmdN, paramN, pathN and
    // menuN fill command, parameters, work path and hint. Keys match in any case. An empty buttonN
    // value makes a separator, whose later keys are dropped ("never read"). A quote pair around a
    // value is removed, while a single quote stays. The icon value is split at the comma into file
    // and index.
    const Case Cases[] = {
        {"buttons, a separator and ignored lines",
         "[Buttonbar]\r\nButtoncount=3\r\nbutton1=%TOOLS%\\icons.dll,7\r\ncmd1=copy_files\r\nmenu1=\"Copy files\"\r\n"
         "extra1=1\r\nbutton2=\r\ncmd2=never "
         "read\r\nBUTTON3=tool.exe\r\nparam3=-x\r\npath3=\"C:\\dir\"\r\ncmd3=tool.exe\r\n",
         true,
         {{ttButton, "copy_files", "", "%TOOLS%\\icons.dll", 7, "Copy files", ""},
          {ttVerSeparator, "", "", "", 0, "", ""},
          {ttButton, "tool.exe", "-x", "tool.exe", 0, "", "C:\\dir"}}},
        {"the number in a key is not compared; a later line overwrites",
         "button1=a.ico\ncmd9=first\nCMD1=second\nmenu=no digit\nx=1\nmenu1=\"\nparam1=\"half",
         true,
         {{ttButton, "second", "\"half", "a.ico", 0, "\"", ""}}},
        {"a count line inside an entry is ignored",
         "button1=a.ico\ncmd1=x\nButtoncount=1",
         true,
         {{ttButton, "x", "", "a.ico", 0, "", ""}}},
        {"a count line handled last fails the text",
         "button1=\nButtoncount=1\n",
         false,
         {{ttVerSeparator, "", "", "", 0, "", ""}}},
        {"entry lines without digits and \"=\" fail and add nothing",
         "Buttoncount=2\nbutton=x\nbutton12\nbutton1x=y",
         false,
         {}},
        {"a value with the UTF-8 mark is UTF-8",
         "button1=i.ico\nmenu1=\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n",
         true,
         {{ttButton, "", "", "i.ico", 0, "\xC3\xA9t\xC3\xA9", ""}}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        auto L = NewTools();
        EXPECT_EQ(ReadOutside(*L, C.Text, ttfTotalFile), C.Result);
        ExpectTools(*L, C.Tools);
    }
}

TEST(ImportBarFile, ValuesWithoutMarkAreInTheLocalCodePage)
{
    auto L = NewTools();
    const QByteArray Bytes("caf\xE9");
    ASSERT_TRUE(ReadOutside(*L, "button1=i.ico\ncmd1=" + Bytes + "\n", ttfTotalFile));
    // Without the UTF-8 mark, bytes are converted by the local code page, so the result is
    // compared with the same conversion rather than a fixed string.
    EXPECT_EQ(L->GetItem(0)->D.CmdW, QString::fromLocal8Bit(Bytes));
}

TEST(Import, IconImagesComeFromTheIconFile)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Png = Dir.filePath(QStringLiteral("b.png"));
    QImage Img(32, 32, QImage::Format_ARGB32);
    Img.fill(0xFF00AA00);
    // A real PNG is written, so the first entry's icon file can be loaded; the second names a file
    // that does not exist.
    ASSERT_TRUE(Img.save(Png));
    auto L = NewTools();
    const QByteArray Text = "TOTALCMD#BAR#DATA\ncmd\n\n" + QDir::toNativeSeparators(Png).toUtf8() + "\n" +
                            "TOTALCMD#BAR#DATA\nother\n\n" + Dir.filePath(QStringLiteral("none.png")).toUtf8() + "\n";
    ASSERT_TRUE(ReadOutside(*L, Text, ttfTotalClipboard));
    ASSERT_EQ(L->Count(), 2);
    const TTool *Found = L->GetItem(0);
    EXPECT_EQ(Found->IcoMems.size(), 2); // small and large
    EXPECT_TRUE(Found->D.IsSaveIcon);
    const TTool *Missing = L->GetItem(1);
    EXPECT_TRUE(Missing->IcoMems.isEmpty());
    // A missing icon file gives no images and is not marked for saving.
    EXPECT_FALSE(Missing->D.IsSaveIcon);
}

TEST(Import, InsertedTextIsPlacedSavedAndFitted)
{
    TTestHost Host;
    Host.SubMax = 3;
    auto L = NewTools(&Host, 0, true);
    L->AddTool(ttButton, "a", -1, 0, 0);
    L->AddTool(ttButton, "z", -1, 0, 0);
    TTools *Shown = nullptr;
    TStringArray Ids;
    ASSERT_TRUE(L->InsertToolsFromText("button1=x.ico\ncmd1=one\nbutton2=\nbutton3=y.ico\ncmd3=three\n", ttfTotalFile,
                                       false, 1, 1, 2, false, Shown, &Ids));
    ASSERT_EQ(L->Count(), 5);
    EXPECT_EQ(L->GetItem(0)->D.UniqId, "a");
    EXPECT_EQ(L->GetItem(1)->D.CmdW, QStringLiteral("one"));
    EXPECT_EQ(L->GetItem(2)->D.ToolType, ttVerSeparator);
    EXPECT_EQ(L->GetItem(3)->D.CmdW, QStringLiteral("three"));
    EXPECT_EQ(L->GetItem(4)->D.UniqId, "z");
    ASSERT_EQ(Ids.size(), 3);
    for (Integer I = 1; I <= 3; ++I) {
        SCOPED_TRACE(I);
        const TToolData &D = L->GetItem(I)->D;
        // Ids follow the order of the inserted tools.
        EXPECT_EQ(Ids[I - 1], D.UniqId);
        // Fitted into sub-lines 1 .. 2 and stored so.
        EXPECT_EQ(D.SubLineTop, 1);
        EXPECT_EQ(D.SubLineCount, 2);
        EXPECT_EQ(D.SubLineTop_Start, 1);
        EXPECT_EQ(D.SubLineCount_Start, 2);
        // A fitted tool is never narrower than the minimum for its type.
        EXPECT_GE(D.Width, MinToolWidth(D.ToolType));
    }
    EXPECT_EQ(Host.Saved, (QList<TTool *>{L->GetItem(1), L->GetItem(2), L->GetItem(3)}));
    // The three new tools are saved in order, each with a count that falls by one: 3, 2, 1.
    EXPECT_EQ(Host.SavedCounts, (QList<Integer>{3, 2, 1}));
}

TEST(Import, EntriesAreCopiedIntoTheParentBarOnce)
{
    TTestHost Host;
    auto Parent = NewTools();
    Parent->AddTool(ttButton, "a", -1, 0, 0);
    // The parent already holds a tool with id "a", as the child does, so only the new entry is
    // copied and the parent grows from 1 to 2.
    Host.Parent = Parent.get();
    auto L = NewTools(&Host);
    L->AddTool(ttButton, "a", -1, 0, 0);
    TTools *Shown = nullptr;
    ASSERT_TRUE(
        L->InsertToolsFromText("TOTALCMD#BAR#DATA\ncmd\n", ttfTotalClipboard, false, -1, 1, 2, false, Shown, nullptr));
    ASSERT_EQ(L->Count(), 2);
    ASSERT_EQ(Parent->Count(), 2);
    const TToolData &Copy = Parent->GetItem(1)->D;
    EXPECT_EQ(Copy.UniqId, L->GetItem(1)->D.UniqId);
    EXPECT_EQ(Copy.CmdW, QStringLiteral("cmd"));
    // The copy is made once the fitted sub-lines are the stored ones.
    EXPECT_EQ(Copy.SubLineTop_Start, 1);
    EXPECT_EQ(Copy.SubLineCount_Start, 2);
}

TEST(Import, OnlyCheckingForAToolStopsAfterTheFirst)
{
    auto L = NewTools();
    // With this flag the read stops after the first tool and still succeeds.
    L->IsOnlyCheckToolExists = true;
    EXPECT_TRUE(ReadOutside(*L, "button1=a\nbutton2=b\n", ttfTotalFile));
    EXPECT_EQ(L->Count(), 1);
}

} // namespace
