// Tool drags between the ribbons of bars hosts: what the drag knows of its source, the bars read again after a
// drop, the source bar shown again after a drop into a panel it dropped, and the first parent bars of every host
// shown again after tools went to another process.
#include "BarsTestSupport.h"
#include "DragLoopTestSupport.h"

#include "zorBar_Drop.h"
#include "zorRibbonState.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A host whose bar files are its BarTexts: a save names the bar's file, and every reload of a bar is counted.
class TFileBars : public TFakeBars {
public:
    using TFakeBars::TFakeBars;
    QHash<const TBar *, Integer> Reads;
    QList<QByteArray> Deleted;
    bool ReloadRibbon(TBar *B, TTool *) override
    {
        ++Reads[B];
        B->Tools->Clear();
        ReadToolsFromFile(B);
        return true;
    }
    // Every host names a new file each time, so that a test sees which answer a deletion used.
    static inline QStringList FilesGiven;
    bool CheckForDuplicateBarAndSave(TBar *B, QString &File) override
    {
        File = B ? QStringLiteral("%1.bar#%2").arg(B->BarNameW).arg(FilesGiven.size()) : QString();
        FilesGiven.append(File);
        return B;
    }
    QStringList DeletedFrom;
    bool DoDeleteToolsDiapason_FromFile(TTools *, const QByteArray &Id1, const QByteArray &, bool, bool,
                                        const QString &File) override
    {
        Deleted.append(Id1);
        DeletedFrom.append(File);
        return true;
    }
    // A bar with tools "a" and "b", 40 px wide each.
    TBar *AddToolBar(const QString &Name, TRibAppearType Appear = ratFixTab)
    {
        TBar *B = AddBar(Name, Appear);
        BarTexts[Name] = "Tool=0,Button,a\r\nWidth=40\r\n\r\nTool=0,Button,b\r\nWidth=40\r\n";
        return B;
    }
    // A new bar with "a" and "b" shown on the ribbon.
    TBar *AddShownBar(const QString &Name)
    {
        TBar *B = AddToolBar(Name);
        Show(B);
        return B;
    }
    // The bar's tools on the ribbon, as its tab's activation shows them.
    void Show(TBar *B)
    {
        Rib->CurTools = B->Tools;
        B->Tools->CheckLoadItems();
        ASSERT_TRUE(B->Tools->ShowNewTools(false, false));
        ASSERT_NE(B->Tools->ToolByUniqIdStr("a"), nullptr);
    }
    void Select(const QByteArray &Id)
    {
        CreateResizer_MouseInControlDirectly(Shown()->ToolByUniqIdStr(Id), true, true);
    }
};

struct TMainBarsScope {
    explicit TMainBarsScope(TBars *B) { BarsHosts().MainBars = B; }
    ~TMainBarsScope() { BarsHosts().MainBars = nullptr; }
};

} // namespace

// A drag out of a panel names the bar the panel dropped from and that bar's host as its source, and forgets them
// when it ends.
TEST(BarsDrag, TheSourceIsTheFirstParentBar)
{
    TFileBars Main;
    TBar *Bar = Main.AddShownBar(QStringLiteral("Main"));
    TFileBars Panel(&Main, rptButtonDropped);
    TBar *Dropped = Panel.AddShownBar(QStringLiteral("Main"));
    ASSERT_EQ(Dropped->GetParentBar(), Bar);
    Panel.Select("a");
    RibMouse().PressPoint = {20, 20};
    bool Looped = false;
    Panel.Rib->ToolDragLoop = [&](std::unique_ptr<QMimeData>, QObject *, const TFileDropSource &, Integer,
                                  Integer &Effect) {
        Looped = true;
        EXPECT_EQ(LiveHost(BarsHosts().DragSourceBars), &Main);
        EXPECT_EQ(BarsHosts().DragSourceBarUniqId, Bar->UniqId);
        EXPECT_EQ(ToolDrag().DragSourceTools.get(), Dropped->Tools);
        Effect = DROPEFFECT_NONE;
        return DRAGDROP_S_CANCEL;
    };
    Panel.Rib->StartToolDrag();
    EXPECT_TRUE(Looped);
    EXPECT_EQ(BarsHosts().DragSourceBars.FBars, nullptr);
    EXPECT_EQ(BarsHosts().DragSourceBarUniqId, -1);
    EXPECT_EQ(ToolDrag().DragSourceTools.get(), nullptr);
}

// After a drop the main host's bars are read again when they are next needed, all but the one it shows; with no
// main host nothing is marked.
TEST(BarsDrag, ADropHasTheMainHostReadItsBarsAgain)
{
    for (const bool WithMain : {true, false}) {
        SCOPED_TRACE(WithMain ? "with a main host" : "without one");
        TFileBars Main;
        TBar *Bar = Main.AddShownBar(QStringLiteral("Main"));
        TBar *Other = Main.AddToolBar(QStringLiteral("Other"));
        Other->Tools->CheckLoadItems();
        ASSERT_TRUE(Other->Tools->FData.FIsLoaded);
        const TMainBarsScope Scope(WithMain ? &Main : nullptr);
        Main.Select("a");
        RibMouse().PressPoint = {20, 20};
        Main.Rib->ToolDragLoop = LoopInto(Main.Rib, {100, 20});
        Main.Rib->StartToolDrag();
        EXPECT_EQ(Main.Deleted, QList<QByteArray>{"a"});
        EXPECT_EQ(Other->Tools->FData.FIsLoaded, !WithMain);
        EXPECT_TRUE(Bar->Tools->FData.FIsLoaded);
    }
}

// Tools dropped into the panel of another bar of the source's host show the source bar anew once the drop's refresh
// has run; a drop into a bar that shows as a tab does not.
TEST(BarsDrag, ADropIntoAPanelOfTheSourceHostShowsTheSourceBarAgain)
{
    struct Case {
        const char *Name;
        TRibAppearType Appear;
        Integer ExtraReads;
    };
    const Case Cases[] = {
        {"a bar that drops a panel", ratDropPanel, 1},
        {"a bar shown as a tab", ratFixTab, 0},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TFileBars Main;
        TBar *Bar = Main.AddShownBar(QStringLiteral("Main"));
        TBar *Drop = Main.AddToolBar(QStringLiteral("Drop"), X.Appear);
        TFileBars Panel(&Main, rptMenuDropped);
        TBar *Shown = Panel.AddShownBar(QStringLiteral("Drop"));
        ASSERT_EQ(Shown->GetParentBar(), Drop);
        Main.Select("b");
        RibMouse().PressPoint = {60, 20};
        Main.Rib->ToolDragLoop = LoopInto(Panel.Rib, {100, 20}, Qt::ControlModifier);
        Main.Reads.clear();
        Main.Rib->StartToolDrag();
        ASSERT_EQ(Shown->Tools->Count(), 3) << "the copy arrived";
        const Integer AtDragEnd = Main.Reads.value(Bar);
        for (int Pass = 0; Pass < 3; ++Pass)
            QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Main.Reads.value(Bar) - AtDragEnd, X.ExtraReads);
    }
}

// Tools gone to another process: every host shows the first parent bar of its active bar again, read anew, each bar
// once; a first parent bar that its host does not show stays as it is.
TEST(BarsDrag, ToolsGoneElsewhereReshowEachShownFirstParentBarOnce)
{
    TFileBars Main;
    TBar *Bar = Main.AddShownBar(QStringLiteral("Main"));
    TBar *Other = Main.AddToolBar(QStringLiteral("Other"));
    Other->Tools->CheckLoadItems();
    TFileBars Panel(&Main, rptButtonDropped, false);
    Panel.AddToolBar(QStringLiteral("Main"));
    TFileBars OtherPanel(&Main, rptButtonDropped, false);
    OtherPanel.AddToolBar(QStringLiteral("Other"));
    Main.BarTexts[QStringLiteral("Main")] += "\r\nTool=0,Button,c\r\nWidth=40\r\n";
    Main.Reads.clear();
    OtherPanel.ReshowFirstParentBars(true);
    EXPECT_EQ(Main.Reads.value(Bar), 1);
    EXPECT_EQ(Bar->Tools->Count(), 3);
    EXPECT_EQ(Main.Reads.value(Other), 0);
    EXPECT_TRUE(Panel.Reads.isEmpty());
    EXPECT_TRUE(OtherPanel.Reads.isEmpty());
}

// A move within one bar deletes the moved tools from the file the drop wrote, which the topmost host's ribbon keeps,
// also for a drag within a panel; the host is not asked for the file again.
TEST(BarsDrag, AMoveDeletesFromTheFileTheDropWrote)
{
    for (const bool InPanel : {false, true}) {
        SCOPED_TRACE(InPanel ? "within a panel" : "within the main ribbon");
        TFileBars Main;
        Main.AddShownBar(QStringLiteral("Main"));
        TFileBars Panel(&Main, rptButtonDropped);
        Panel.AddShownBar(QStringLiteral("Main"));
        TFileBars &From = InPanel ? Panel : Main;
        From.Select("a");
        RibMouse().PressPoint = {20, 20};
        From.Rib->ToolDragLoop = LoopInto(From.Rib, {100, 20});
        TFileBars::FilesGiven.clear();
        From.Rib->StartToolDrag();
        ASSERT_EQ(TFileBars::FilesGiven.size(), 1) << "only the drop asked";
        EXPECT_EQ(Main.Deleted, QList<QByteArray>{"a"}) << "the source bar's host deletes";
        EXPECT_EQ(Main.DeletedFrom, TFileBars::FilesGiven);
    }
}

// The host of the ribbon a drag is over is known while the drag is there, and forgotten when it leaves or its host
// goes; a ribbon that takes no drop (a read-only bar) does not claim it.
TEST(BarsDrag, TheHostUnderTheDragIsKnownWhileItIsThere)
{
    for (const bool ReadOnly : {false, true}) {
        SCOPED_TRACE(ReadOnly ? "read-only bar" : "bar that takes drops");
        BarsHosts().DragBarsHost = TBarsItem();
        auto Main = std::make_unique<TFileBars>();
        TBar *Bar = Main->AddShownBar(QStringLiteral("Main"));
        Bar->IsReadOnlyBar = ReadOnly;
        const auto Data = std::make_unique<THDropTool>(QString(), "Tool=0,Button,n\r\n", false);
        QDragEnterEvent Enter(QPoint(100, 20), AllActions, Data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Main->Rib, &Enter);
        EXPECT_EQ(LiveHost(BarsHosts().DragBarsHost), ReadOnly ? nullptr : Main.get());
        QDragLeaveEvent Leave;
        QCoreApplication::sendEvent(Main->Rib, &Leave);
        EXPECT_EQ(LiveHost(BarsHosts().DragBarsHost), nullptr);
        QCoreApplication::sendEvent(Main->Rib, &Enter);
        Main.reset();
        EXPECT_EQ(LiveHost(BarsHosts().DragBarsHost), nullptr);
    }
}
