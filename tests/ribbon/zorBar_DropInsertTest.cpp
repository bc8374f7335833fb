// What a drop inserts, headless: the tools of a dropped block, buttons for dropped files and folders (in a
// temporary folder), and a button's command as the argument vector the host runs.
#include "DropTestSupport.h"

#include "zorBar_Drop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

QByteArray OwnBlock(const QByteArray &Text, const QString &File = QStringLiteral("/bars/other.bar"))
{
    return EncodeToolBlock({MainThreadID(), Text, File});
}

// A tool text nested Depth levels below its first tool.
QByteArray NestedText(Integer Depth)
{
    QByteArray T;
    for (Integer I = 0; I <= Depth; ++I)
        T += "Tool=" + QByteArray::number(I) + ",Button,n" + QByteArray::number(I) + "\r\n\r\n";
    return T;
}

class DropInsert : public testing::Test {
protected:
    void SetUp() override
    {
        L = std::make_unique<TTools>(ItemClassOf<TTool>, 0, TestRibbon(), TestBar(), QByteArray(), &Host);
        L->AddTool(ttButton, "old", -1, 0, 0);
        Place.Index = 1;
        ToolDrag().DragSourceBarOrderName = Host.BarOrderNameW(TestBar());
    }
    void TearDown() override { ResetRibbonState(); }

    TDropHost Host;
    std::unique_ptr<TTools> L;
    TInsertPlace Place;
};

} // namespace

// ---- Dropped tools ----

// The move flag stays only when the tools arrived, so that the source deletes nothing that was not inserted.
TEST_F(DropInsert, MoveFlagOnlyWhenInserted)
{
    constexpr Integer C = DROPEFFECT_COPY, M = DROPEFFECT_MOVE;
    const QByteArray Good = OwnBlock("Tool=0,Button,a\r\nCommand=/bin/true\r\n");
    struct Case {
        const char *Name;
        QByteArray Block;
        bool Saves, BarFile;
        Integer Effect, Result;
        Integer Count;
    };
    const Case Cases[] = {
        {"inserted and moved", Good, true, true, M, M, 2},
        {"inserted and copied", Good, true, true, C, C, 2},
        {"the save fails", Good, false, true, M, 0, 1},
        {"the save fails on copy or move", Good, false, true, C | M, C, 1},
        {"the host names no bar file", Good, true, false, M, 0, 1},
        {"a damaged block", Good.left(14), true, true, M, 0, 1},
        {"a nested text beyond the deepest list", OwnBlock(NestedText(MaxToolLevel + 1)), true, true, M, 0, 1},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        SetUp();
        Host.SaveResult = X.Saves;
        Host.DuplicateBarResult = X.BarFile;
        const TToolDropResult R = InsertDroppedTools(*L, X.Block, Place, X.Effect, nullptr);
        EXPECT_EQ(R.Effect, X.Result);
        EXPECT_EQ(R.IsInserted, X.Count == 2);
        EXPECT_EQ(L->Count(), X.Count);
        EXPECT_TRUE(ToolDrag().DragSourceBarOrderName.isEmpty()); // the drop read it
    }
}

// Lists as deep as a bar may have come in whole; one level more is refused rather than flattened.
TEST_F(DropInsert, NestingUpToTheDeepestList)
{
    EXPECT_EQ(ToolTextShape(NestedText(MaxToolLevel)).Depth, MaxToolLevel);
    const TToolTextShape Wide =
        ToolTextShape("TOOL=3,Button,a\r\nTool=4,Button,b\r\nTool=99999999999,Button,c\r\nTool=x,Button,d");
    EXPECT_EQ(Wide.Depth, std::numeric_limits<Integer>::max()); // beyond any cap, and no wrap
    const TToolDropResult R =
        InsertDroppedTools(*L, OwnBlock(NestedText(MaxToolLevel)), Place, DROPEFFECT_MOVE, nullptr);
    ASSERT_TRUE(R.IsInserted);
    const TTools *Level = L.get();
    Integer Depth = 0;
    for (const TTool *T = Level->GetItem(1); T->D.ListItems && T->D.ListItems->Count() > 0;
         T = T->D.ListItems->GetItem(0))
        ++Depth;
    EXPECT_EQ(Depth, MaxToolLevel);
}

namespace {
// The tools of a list and of the drop-down lists below it.
Integer ToolsAtAllLevels(const TTools &List)
{
    Integer Count = List.Count();
    for (Integer I = 0; I < List.Count(); ++I)
        if (const TTools *Items = List.GetItem(I)->D.ListItems)
            Count += ToolsAtAllLevels(*Items);
    return Count;
}

// Tools in the bar until it holds Count, three of them in a drop-down list of its first tool.
void FillBar(TTools &Bar, Integer Count)
{
    TTool *Owner = Bar.GetItem(0);
    Owner->D.ListItems = Bar.NewItemsList(Owner->D.UniqId, 1);
    Owner->D.IsWithDropList = true;
    for (Integer I = 0; I < 3; ++I)
        Owner->D.ListItems->AddTool(ttButton, "in" + QByteArray::number(I), -1, 0, 0);
    for (Integer I = ToolsAtAllLevels(Bar); I < Count; ++I)
        Bar.AddTool(ttButton, "t" + QByteArray::number(I), -1, 0, 0);
}

// The bar read back from its text, as its next start reads its file.
Integer ToolsReadBack(TTools &Bar)
{
    auto Read = NewTools();
    Read->FData.FScanText = Bar.GetToolsString_ForSave(0, Bar.Count() - 1, -1);
    Read->DoLoadTools(
        ttfRyn, false, -1, 0, 0, 0, false, false, [&] { return Read->IsScanTextEnd(); },
        [&](QByteArray &S) { Read->ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
    return ToolsAtAllLevels(*Read);
}
} // namespace

// A bar holds no more tools than a read of it gives back: every way of adding tools counts what the bar holds, its
// drop-down lists too, and from a panel the bar the panel dropped from. What does not fit is refused whole, so that
// a move takes nothing from its source; what is taken reads back whole.
TEST_F(DropInsert, NoMoreToolsThanTheBarHolds)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    enum TWay { Copy, Move, Files, NewButton, Paste, Import };
    struct Case {
        const char *Name;
        TWay Way;
        Integer Held, Adding;
        bool Taken;
        bool IntoPanel = false;
    };
    const Case Cases[] = {
        {"a copy past the room", Copy, MaxToolsInText - 2, 5, false},
        {"a copy up to the room", Copy, MaxToolsInText - 2, 2, true},
        {"a move past the room", Move, MaxToolsInText - 2, 5, false},
        {"a move up to the room", Move, MaxToolsInText - 5, 5, true},
        {"more than a bar ever holds", Move, 1, MaxToolsInText, false},
        {"into a panel of a full bar", Copy, MaxToolsInText - 2, 5, false, true},
        {"into a panel with room in its bar", Copy, MaxToolsInText - 5, 5, true, true},
        {"dropped files past the room", Files, MaxToolsInText - 2, 5, false},
        {"dropped files up to the room", Files, MaxToolsInText - 5, 5, true},
        {"a new button for a full bar", NewButton, MaxToolsInText, 1, false},
        {"a new button for the last place", NewButton, MaxToolsInText - 1, 1, true},
        {"a paste past the room", Paste, MaxToolsInText - 2, 5, false},
        {"a paste up to the room", Paste, MaxToolsInText - 5, 5, true},
        {"an import past the room", Import, MaxToolsInText - 2, 5, false},
        {"an import up to the room", Import, MaxToolsInText - 5, 5, true},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        SetUp();
        Host.Saved.clear();
        FillBar(*L, X.Held);
        auto Panel = NewTools(&Host);
        Panel->AddTool(ttButton, "shown", -1, 0, 0);
        Host.Parent = X.IntoPanel ? L.get() : nullptr;
        TTools &Target = X.IntoPanel ? *Panel : *L;
        const Integer Before = ToolsAtAllLevels(Target);
        QByteArray Text;
        QList<TDroppedItem> Items;
        for (Integer I = 0; I < X.Adding; ++I) {
            const QByteArray N = QByteArray::number(I);
            if (X.Way == Paste)
                Text += "TOTALCMD#BAR#DATA\r\n/bin/p" + N + "\r\n\r\n\r\nhint\r\n\r\n";
            else if (X.Way == Import)
                Text += "button" + N + "=/bin/i" + N + "\r\ncmd" + N + "=/bin/i" + N + "\r\n";
            else
                Text += "Tool=0,Button,d" + N + "\r\n";
            const QString File = Dir.filePath("f" + N);
            QFile(File).open(QIODevice::WriteOnly);
            Items.append({File, {}, {}});
        }
        bool Taken = false;
        TTools *Shown = nullptr;
        switch (X.Way) {
        case Copy:
        case Move: {
            const Integer Effect = X.Way == Move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
            const TToolDropResult R = InsertDroppedTools(Target, OwnBlock(Text), Place, Effect, nullptr);
            Taken = R.IsInserted;
            EXPECT_EQ(R.Effect, Taken ? Effect : X.Way == Move ? 0 : DROPEFFECT_COPY);
            break;
        }
        case Files:
            Taken = AddDroppedFiles(Target, Items, Place, false, Host.BarFileName, nullptr, nullptr, nullptr);
            break;
        case NewButton:
            Taken = Target.AddTool_Button_AndSaveW(1, 0, 0, true, Items[0].Path, {}, {}, false, Host.BarFileName) !=
                    nullptr;
            break;
        case Paste:
        case Import:
            Taken = Target.InsertToolsFromText(Text, X.Way == Paste ? ttfTotalClipboard : ttfTotalFile, false, 1, 0, 0,
                                               false, Shown, nullptr);
            break;
        }
        EXPECT_EQ(Taken, X.Taken);
        EXPECT_EQ(ToolsAtAllLevels(Target), Before + (X.Taken ? X.Adding : 0));
        EXPECT_EQ(Host.Saved.size(), X.Taken ? X.Adding : 0) << "written to the bar's file";
        if (!X.IntoPanel) {
            EXPECT_EQ(ToolsReadBack(*L), ToolsAtAllLevels(*L));
        }
    }
}

// A move within the bar takes its tools out once their copies are in: they count once, so a full bar still takes
// one. What comes from elsewhere, or is copied, counts whole.
TEST_F(DropInsert, AMoveWithinTheBarCountsItsToolsOnce)
{
    const QByteArray T10 = "Tool=0,Button,t10\r\n\r\n", T11 = "Tool=0,Button,t11\r\n\r\n",
                     New = "Tool=0,Button,new\r\n\r\n";
    const QByteArray OwnList = "Tool=0,Button,old\r\n\r\nTool=1,Button,in0\r\n\r\nTool=1,Button,in1\r\n\r\n"
                               "Tool=1,Button,in2\r\n";
    constexpr Integer Full = MaxToolsInText, Move = DROPEFFECT_MOVE;
    const DWORD Own = MainThreadID();
    struct Case {
        const char *Name;
        Integer Held;
        QByteArray Text;
        Integer Effect;
        bool Taken;
        DWORD ThreadId;
        QString SourceBar = {}; // empty: this bar
    };
    const Case Cases[] = {
        {"one tool in a full bar", Full, T10, Move, true, Own},
        {"two tools in a bar one short", Full - 1, T10 + T11, Move, true, Own},
        {"a tool with its list in a full bar", Full, OwnList, Move, true, Own},
        {"a tool named twice in a bar one short", Full - 1, T10 + T10, Move, true, Own},
        {"with a new tool, in a bar one short", Full - 1, T10 + New, Move, true, Own},
        {"with a new tool, in a full bar", Full, T10 + New, Move, false, Own},
        {"a copy in a full bar", Full, T10, DROPEFFECT_COPY, false, Own},
        {"from another bar", Full, T10, Move, false, Own, "Other"},
        {"from another process", Full, T10, Move, false, Own + 1},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        SetUp();
        Host.Saved.clear();
        FillBar(*L, X.Held);
        if (!X.SourceBar.isEmpty())
            ToolDrag().DragSourceBarOrderName = X.SourceBar;
        const TToolDropResult R = InsertDroppedTools(*L, EncodeToolBlock({X.ThreadId, X.Text, QStringLiteral("/b")}),
                                                     Place, X.Effect, nullptr);
        EXPECT_EQ(R.IsInserted, X.Taken);
        EXPECT_EQ(R.Effect, X.Taken ? X.Effect : X.Effect & ~Move) << "the source deletes only what arrived";
        if (!X.Taken) {
            EXPECT_EQ(ToolsAtAllLevels(*L), X.Held);
            continue;
        }
        // The source's part of the move: its tools leave the bar; their copies have ids of their own.
        for (const QByteArray Id : {"t10", "t11", "old"})
            delete L->ToolByUniqIdStr(Id);
        EXPECT_LE(ToolsAtAllLevels(*L), MaxToolsInText);
        EXPECT_EQ(ToolsReadBack(*L), ToolsAtAllLevels(*L));
    }
}

// Tools dropped into the drop-down list of one of themselves: the host says so, nothing moves.
TEST_F(DropInsert, IntoItsOwnDropDownIsRefused)
{
    auto Items = std::make_unique<TTools>(ItemClassOf<TTool>, 1, TestRibbon(), TestBar(), QByteArray("a"), &Host);
    const TToolDropResult R =
        InsertDroppedTools(*Items, OwnBlock("Tool=0,Button,a\r\n", Host.BarFileName), {0}, DROPEFFECT_MOVE, nullptr);
    EXPECT_EQ(R.Effect, 0);
    EXPECT_FALSE(R.IsInserted);
    EXPECT_EQ(Host.RefusedMessages, 1);
    EXPECT_EQ(Items->Count(), 0);
}

// Tools from another process, or from another bar, count as foreign; their commands are stored, never run.
TEST_F(DropInsert, ForeignToolsAreOnlyStored)
{
    const QByteArray Text = "Tool=0,Button,a\r\nCommand=/bin/sh\r\nParams=-c \"touch pwned\"\r\n";
    struct Case {
        const char *Name;
        DWORD ThreadId;
        QString SourceBar;
        bool Foreign;
    };
    const Case Cases[] = {
        {"this process, same bar", MainThreadID(), Host.BarOrderNameW(TestBar()), false},
        {"another process", MainThreadID() + 1, Host.BarOrderNameW(TestBar()), true},
        {"this process, another bar", MainThreadID(), QStringLiteral("Other"), true},
        {"no drag of this process", MainThreadID(), QString(), true},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        SetUp();
        ToolDrag().DragSourceBarOrderName = X.SourceBar;
        TStringArray Ids;
        const TToolDropResult R =
            InsertDroppedTools(*L, EncodeToolBlock({X.ThreadId, Text, QStringLiteral("/b")}), Place, 2, &Ids);
        EXPECT_TRUE(R.IsInserted);
        EXPECT_EQ(R.IsForeign, X.Foreign);
        ASSERT_EQ(Ids.size(), 1);
        EXPECT_EQ(L->GetItem(1)->D.CmdW, QStringLiteral("/bin/sh"));
    }
    EXPECT_TRUE(Host.Runs.isEmpty());
}

// ---- Dropped files ----

// Files and folders become buttons in order; a name that is neither goes to the message hook, which stops, skips or
// takes it as a file. The progress is finished however the loop ends.
TEST_F(DropInsert, DroppedFilesAndMissingNames)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString File = Dir.filePath(QStringLiteral("notes.txt"));
    QFile(File).open(QIODevice::WriteOnly);
    const QString Folder = Dir.filePath(QStringLiteral("sub"));
    QDir().mkdir(Folder);
    const QString Missing = Dir.filePath(QStringLiteral("gone.txt"));
    struct Case {
        const char *Name;
        TUserAnswer Answer;
        bool Done;
        QStringList Cmds;
    };
    const Case Cases[] = {
        {"skipped", uaSkip, true, {File, QStringLiteral("cd ") + Folder}},
        {"taken as a file", uaContinue, true, {File, Missing, QStringLiteral("cd ") + Folder}},
        {"stopped", uaBreak, false, {File}},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        SetUp();
        Host.ProgressFinishes = 0;
        Host.Percents.clear();
        QStringList Asked;
        const TMessageFunc Ask = [&](TMesNum N, const QString &P, intptr_t, Integer, Integer, Integer) {
            EXPECT_EQ(N, mnFileOrDirNotExist);
            Asked << P;
            return X.Answer;
        };
        TStringArray Ids;
        EXPECT_EQ(AddDroppedFiles(*L, {{File, {}, {}}, {Missing, {}, {}}, {Folder, {}, {}}}, Place, false,
                                  QStringLiteral("/bars/main.bar"), Ask, nullptr, &Ids),
                  X.Done);
        EXPECT_EQ(Asked, QStringList{Missing});
        QStringList Cmds;
        for (Integer I = 1; I < L->Count(); ++I)
            Cmds << L->GetItem(I)->D.CmdW;
        EXPECT_EQ(Cmds, X.Cmds);
        EXPECT_EQ(Ids.size(), X.Cmds.size());
        EXPECT_EQ(Host.ProgressFinishes, 1);
    }
}

// The progress runs to 1000000 in 64 bits past 2147 items, a stop from the host ends the loop, and a target gone
// ends it before the next button.
TEST_F(DropInsert, ProgressAndStops)
{
    const QList<TDroppedItem> Many(2200, TDroppedItem{QStringLiteral("/nonexistent/x"), {}, {}});
    const TMessageFunc Skip = [](TMesNum, const QString &, intptr_t, Integer, Integer, Integer) { return uaSkip; };
    EXPECT_TRUE(AddDroppedFiles(*L, Many, Place, false, QStringLiteral("/b"), Skip, nullptr, nullptr));
    ASSERT_EQ(Host.Percents.size(), 2200);
    EXPECT_EQ(Host.Percents[2146], 2147 * 1000000 / 2200);
    EXPECT_TRUE(std::is_sorted(Host.Percents.begin(), Host.Percents.end()));
    EXPECT_EQ(Host.Percents.last(), 1000000);

    QTemporaryDir Dir;
    const QList<TDroppedItem> Two{{Dir.path(), {}, {}}, {Dir.path(), {}, {}}};
    Host.OnPercent = [](Integer) { return false; };
    EXPECT_FALSE(AddDroppedFiles(*L, Two, Place, false, QStringLiteral("/b"), nullptr, nullptr, nullptr));
    EXPECT_EQ(L->Count(), 2);
    Host.OnPercent = nullptr;
    Integer Asks = 0;
    EXPECT_FALSE(AddDroppedFiles(
        *L, Two, Place, false, QStringLiteral("/b"), nullptr, [&] { return ++Asks < 3; }, nullptr));
    EXPECT_EQ(L->Count(), 3);
    EXPECT_EQ(Host.ProgressFinishes, 3);
}

// Blocks of random head lines and keys, at random levels, from "another process": inserted or refused, never a
// crash, and never a list nested deeper than a bar may be.
TEST_F(DropInsert, RandomForeignTextsStayWithinTheCaps)
{
    QRandomGenerator Rand(4115);
    const char *const Keys[] = {"SubLineTop=", "SubLineCount=", "Width=", "Command=", "Icon=", "Caption="};
    const char *const Types[] = {"Button", "Group", "EndGroup", "Separator", "Bogus"};
    for (Integer Round = 0; Round < 60; ++Round) {
        SetUp();
        QByteArray Text;
        for (Integer I = Integer(Rand.bounded(40)); I > 0; --I) {
            Text += "Tool=" + QByteArray::number(Rand.bounded(-2, 80)) + ',' + Types[Rand.bounded(5)] + ",t" +
                    QByteArray::number(I) + "\r\n";
            for (Integer K = Integer(Rand.bounded(3)); K > 0; --K)
                Text += QByteArray(Keys[Rand.bounded(6)]) + QByteArray::number(Rand.bounded(-1000, 1000)) + "\r\n";
        }
        const TToolDropResult R = InsertDroppedTools(
            *L, EncodeToolBlock({MainThreadID() + 1, Text, QStringLiteral("/x")}), Place, DROPEFFECT_MOVE, nullptr);
        EXPECT_TRUE(R.IsForeign);
        EXPECT_EQ(R.Effect == DROPEFFECT_MOVE, R.IsInserted);
        std::function<Integer(const TTools *)> Depth = [&](const TTools *List) {
            Integer D = 0;
            for (Integer I = 0; I < List->Count(); ++I)
                if (const TTools *Items = List->GetItem(I)->D.ListItems)
                    D = std::max(D, 1 + Depth(Items));
            return D;
        };
        EXPECT_LE(Depth(L.get()), MaxToolLevel);
        for (Integer I = 0; I < L->Count(); ++I)
            EXPECT_TRUE(L->GetItem(I)->D.SubLineTop >= 0 && L->GetItem(I)->D.SubLineTop <= 7);
    }
    EXPECT_TRUE(Host.Runs.isEmpty());
}

// ---- Selection by UniqId ----

// The ids a drag carries: the selected tools, with the members of a selected group, a continued group standing for
// its source's range; selecting by ids again; deleting them from the file the last first, up to a failure.
TEST(DragSelection, SavedRestoredAndDeletedByUniqId)
{
    TDropHost Host;
    auto Parent = NewTools(&Host);
    for (const char *Id : {"x", "g", "p1", "p2", "e"})
        Parent->AddTool(QByteArray(Id) == "g" ? ttGroup : QByteArray(Id) == "e" ? ttGroupEnd : ttButton, Id, -1, 0, 0);
    Parent->SetGroupPointers();
    auto L = NewTools(&Host);
    for (const char *Id : {"g", "m", "e", "a", "b"})
        L->AddTool(QByteArray(Id) == "g" ? ttGroup : QByteArray(Id) == "e" ? ttGroupEnd : ttButton, Id, -1, 0, 0);
    L->SetGroupPointers();
    L->ToolByUniqIdStr("g")->D.IsGrpContinue = true;
    Host.Chain = {Parent.get()};
    for (const char *Id : {"g", "b"})
        Host.CreateResizer_MouseInControlDirectly(L->ToolByUniqIdStr(Id), true, true);

    struct Case {
        const char *Name;
        bool Inner, Src;
        TStringArray Ids;
    };
    const Case Cases[] = {
        {"the selected tools", false, false, {"g", "b"}},
        {"with the group's members", true, false, {"g", "m", "e", "b"}},
        {"a continued group as its source's range", true, true, {"g", "p1", "p2", "e", "b"}},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TStringArray Ids{"stale"};
        L->SaveSelectedTo(X.Inner, Ids, X.Src);
        EXPECT_EQ(Ids, X.Ids);
    }

    L->CheckSkipRibbonToolsSelection(true);
    L->RestoreSaveSelected(true, {"a", "gone"});
    EXPECT_TRUE(L->ToolByUniqIdStr("a")->IsSelect());
    EXPECT_EQ(L->GetSelectedToolsCount(), 1);

    struct TFailingHost : TDropHost {
        bool DoDeleteToolsDiapason_FromFile(TTools *T, const QByteArray &Id, const QByteArray &Id2, bool A, bool B,
                                            const QString &F) override
        {
            TDropHost::DoDeleteToolsDiapason_FromFile(T, Id, Id2, A, B, F);
            return Id != "m";
        }
    } Failing;
    L->Host = &Failing;
    TStringArray Moved{"g", "m", "b"};
    EXPECT_FALSE(L->DeleteSavedFrom(Moved, QStringLiteral("/b.bar")));
    EXPECT_EQ(Failing.Deleted, (QList<QByteArray>{"b", "m"}));
    EXPECT_TRUE(Moved.isEmpty());
    L->Host = &Host;
}
