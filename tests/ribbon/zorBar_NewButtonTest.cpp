// The button a dropped file or folder becomes, headless, in a temporary folder: command, working folder, hint and
// captions, its icon from a picture, the picture hook, and the argument vector the host is asked to run.
#include "DropTestSupport.h"

#include "zorBar_Drop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NewButton : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        NewList();
    }
    void NewList()
    {
        L = std::make_unique<TTools>(ItemClassOf<TTool>, 0, TestRibbon(), TestBar(), QByteArray(), &Host);
    }
    void TearDown() override { ResetRibbonState(); }
    QString MakeFile(const QString &Name)
    {
        const QString P = Dir.filePath(Name);
        QFile F(P);
        F.open(QIODevice::WriteOnly);
        F.write("x");
        return P;
    }
    QString MakePng(const QString &Name, Integer Size)
    {
        const QString P = Dir.filePath(Name);
        QImage Img(Size, Size, QImage::Format_ARGB32);
        Img.fill(0xFF3366CC);
        Img.save(P, "PNG");
        return P;
    }
    TTool *Drop(const QString &Path, bool IsFile, const QString &Hint = {}, bool AutoCaptions = false)
    {
        return L->AddTool_Button_AndSaveW(-1, 0, 0, IsFile, Path, Hint, {}, AutoCaptions, QStringLiteral("/b.bar"));
    }

    QTemporaryDir Dir;
    TDropHost Host;
    std::unique_ptr<TTools> L;
};

} // namespace

// Command, working folder and hint of a dropped file or folder.
TEST_F(NewButton, CommandFolderAndHint)
{
    const QString Plain = MakeFile(QStringLiteral("plain.txt"));
    const QString Blank = MakeFile(QStringLiteral("with blank.txt"));
    const QString Folder = Dir.filePath(QStringLiteral("a folder"));
    QDir().mkdir(Folder);
    struct Case {
        const char *Name;
        QString Path;
        bool IsFile;
        QString Hint;
        QString Cmd, Work, ToolHint;
    };
    const Case Cases[] = {
        {"a plain file", Plain, true, {}, Plain, Dir.path() + u'/', QStringLiteral("plain")},
        {"a blank quotes the command",
         Blank,
         true,
         {},
         u'"' + Blank + u'"',
         Dir.path() + u'/',
         QStringLiteral("with blank")},
        {"a folder", Folder, false, {}, QStringLiteral("cd ") + Folder, {}, QStringLiteral("cd ") + Folder},
        {"a given hint, made safe for mark-up", Plain, true, QStringLiteral("see [this]"), Plain, Dir.path() + u'/',
         QStringLiteral("see ^[this^]")},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TTool *T = Drop(X.Path, X.IsFile, X.Hint);
        ASSERT_NE(T, nullptr);
        EXPECT_EQ(T->D.CmdW, X.Cmd);
        EXPECT_EQ(T->D.WorkPathW, X.Work);
        EXPECT_EQ(T->D.ToolHintW, X.ToolHint);
        EXPECT_TRUE(T->D.ParamsW.isEmpty());
        EXPECT_TRUE(T->D.CDCmdW.isEmpty());
    }
    EXPECT_EQ(Host.Saved.size(), 4);
}

// A caption keeps mark-up characters as they are; its menu form is escaped, and set only when that differs.
TEST_F(NewButton, Captions)
{
    TTool *Marked = Drop(MakeFile(QStringLiteral("a[b];c.txt")), true, {}, true);
    ASSERT_NE(Marked, nullptr);
    EXPECT_EQ(Marked->D.ToolCaptionW, QStringLiteral("a[b];c"));
    EXPECT_EQ(Marked->D.ToolCaptionInMenuW, QStringLiteral("a^[b^]^;c"));
    TTool *Plain = Drop(MakeFile(QStringLiteral("plain.txt")), true, {}, true);
    EXPECT_EQ(Plain->D.ToolCaptionW, QStringLiteral("plain"));
    EXPECT_TRUE(Plain->D.ToolCaptionInMenuW.isEmpty());
    const QString Folder = Dir.filePath(QStringLiteral("docs"));
    QDir().mkdir(Folder);
    EXPECT_EQ(Drop(Folder + u'/', false, {}, true)->D.ToolCaptionW, QStringLiteral("docs"));
    EXPECT_TRUE(Drop(MakeFile(QStringLiteral("n.txt")), true)->D.ToolCaptionW.isEmpty());
}

// A picture becomes the icon, no larger than 64 px, and is marked converted so that its images are saved.
TEST_F(NewButton, PictureBecomesTheIcon)
{
    RibbonOptions().IsSaveIconsOfNewButtons = false;
    TTool *T = Drop(MakePng(QStringLiteral("big.png"), 100), true);
    ASSERT_NE(T, nullptr);
    ASSERT_FALSE(T->IcoMems.isEmpty());
    for (const TIconInstance &I : T->IcoMems) {
        EXPECT_LE(I.Width, 64);
        EXPECT_LE(I.Height, 64);
    }
    EXPECT_EQ(T->IcoMems.last().Width, 64);
    EXPECT_TRUE(T->D.IsSaveIcon);
    EXPECT_EQ(T->D.IconFromFileW, Dir.filePath(QStringLiteral("big.png")));

    // A bar's own largest icon and a quick-access row's one sub-line lower the limit.
    Host.MaxIconSize = 40;
    EXPECT_EQ(Drop(MakePng(QStringLiteral("b2.png"), 100), true)->IcoMems.last().Width, 40);
    Host.PanelType = rptQuickAccess;
    EXPECT_EQ(Drop(MakePng(QStringLiteral("b3.png"), 100), true)->IcoMems.last().Width, 22);

    // A text file's icon is no conversion: it is saved only by the unit switch.
    Host.PanelType = rptStandard;
    EXPECT_FALSE(Drop(MakeFile(QStringLiteral("t.txt")), true)->D.IsSaveIcon);
    RibbonOptions().IsSaveIconsOfNewButtons = true;
    EXPECT_TRUE(Drop(MakeFile(QStringLiteral("u.txt")), true)->D.IsSaveIcon);
}

TEST_F(NewButton, RefusalsGiveNil)
{
    Host.SaveResult = false;
    EXPECT_EQ(Drop(MakeFile(QStringLiteral("a.txt")), true), nullptr);
    EXPECT_EQ(L->Count(), 0);
    Host.SaveResult = true;
    Host.DuplicateBarResult = false;
    EXPECT_EQ(L->AddTool_Button_AndSaveW(-1, 0, 0, true, MakeFile(QStringLiteral("b.txt")), {}, {}, false, {}),
              nullptr);
    EXPECT_EQ(L->Count(), 0);
}

// The hook's picture is used and deleted when the hook made it; a file it did not make stays, even when it is the
// dropped file and the hook claims to have made it. A hook that frees the list gives no button, and the same holds.
TEST_F(NewButton, FetchedPictureIsDeletedOnlyWhenTheHookMadeItAlsoWhenTheHookMayFreeTheList)
{
    const QString Dropped = MakePng(QStringLiteral("dropped.png"), 20);
    const QString Made = Dir.filePath(QStringLiteral("fetched.png"));
    struct Case {
        const char *Name;
        QString Returned;
        bool ClaimsCreated, FreesList;
        bool DroppedStays, MadeStays;
    };
    const Case Cases[] = {
        {"a picture it made", Made, true, false, true, false},
        {"the dropped file, not made", Dropped, false, false, true, true},
        {"the dropped file, claimed made", Dropped, true, false, true, true},
        {"another file, not made", Made, false, false, true, true},
        {"a picture it made, the list freed", Made, true, true, true, false},
        {"the dropped file, claimed made, the list freed", Dropped, true, true, true, true},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        MakePng(QStringLiteral("fetched.png"), 24);
        QString SeenSource;
        RibbonOptions().PictureFetchHook = [&](QWidget *, QString &Source, QString &Picture, bool &IsCreated) {
            SeenSource = Source;
            Picture = X.Returned;
            IsCreated = X.ClaimsCreated;
            if (X.FreesList)
                L.reset();
            return true;
        };
        TTool *T = Drop(Dropped, true);
        EXPECT_EQ(SeenSource, Dropped); // an empty icon source starts as the dropped path
        EXPECT_EQ(QFileInfo::exists(Dropped), X.DroppedStays);
        EXPECT_EQ(QFileInfo::exists(Made), X.MadeStays);
        if (X.FreesList) {
            EXPECT_EQ(T, nullptr);
            NewList();
            continue;
        }
        ASSERT_NE(T, nullptr);
        EXPECT_FALSE(T->IcoMems.isEmpty());
        EXPECT_TRUE(T->D.IsSaveIcon);
    }
}

// A command is data: shell characters and host variables in a dropped path reach the host as they are, as one
// argument, never a shell; its hint and its icon's file keep the host's variables too.
TEST_F(NewButton, CommandsReachTheHostAsArgumentVectors)
{
    const QString Folder = Dir.filePath(QStringLiteral(" spaced $(HOME) %HOME% "));
    QDir().mkdir(Folder);
    const QString Odd = MakeFile(QStringLiteral(" spaced $(HOME) %HOME% /a;rm -rf x $(y) %HOME%.txt"));
    const QString Victim = MakeFile(QStringLiteral("x"));
    TTool *File = Drop(Odd, true);
    TTool *Cd = Drop(Folder, false);
    ASSERT_TRUE(File && Cd);
    EXPECT_TRUE(RunToolCommand(File));
    EXPECT_TRUE(RunToolCommand(Cd));
    ASSERT_EQ(Host.Runs.size(), 2);
    EXPECT_EQ(Host.Runs[0], QStringList{Odd});
    EXPECT_EQ(Host.RunFolders[0], Folder + u'/');
    EXPECT_EQ(Host.Runs[1], (QStringList{QStringLiteral("cd"), Folder}));
    EXPECT_TRUE(QFileInfo::exists(Victim));
    EXPECT_EQ(File->GetHintW(false), QStringLiteral("a^;rm -rf x $(y) %HOME%")); // made safe for mark-up only
    EXPECT_EQ(File->GetHintW(true), Odd);
    EXPECT_EQ(Cd->GetHintW(false), QStringLiteral("cd ") + Folder);
    const QString Picture = MakePng(QStringLiteral("%HOME%.png"), 20);
    EXPECT_EQ(Host.ReplaceVariablesInStringW(Drop(Picture, true)->D.IconFromFileW), Picture);

    struct Case {
        const char *Name;
        QString Cmd, Params;
        QStringList Argv;
    };
    const Case Cases[] = {
        {"empty", QStringLiteral("  "), QStringLiteral("a"), {}},
        {"program only", QStringLiteral("/bin/ls"), {}, {QStringLiteral("/bin/ls")}},
        {"quoted program keeps inner quotes", QStringLiteral("\"/t/a\"b c\""), {}, {QStringLiteral("/t/a\"b c")}},
        {"parameters split, quotes kept whole",
         QStringLiteral("prog"),
         QStringLiteral("-a \"b c\" $(d);e"),
         {QStringLiteral("prog"), QStringLiteral("-a"), QStringLiteral("b c"), QStringLiteral("$(d);e")}},
        {"cd with a quoted folder",
         QStringLiteral("CD \"/t/x y\""),
         {},
         {QStringLiteral("cd"), QStringLiteral("/t/x y")}},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        EXPECT_EQ(ToolCommandArgv(X.Cmd, X.Params), X.Argv);
    }
    // A host variable's value stays one argument.
    File->D.ParamsW = QStringLiteral("%HOME% \"two words\"");
    RunToolCommand(File);
    EXPECT_EQ(Host.Runs.last(), (QStringList{Odd, QStringLiteral("/home/u"), QStringLiteral("two words")}));
}
