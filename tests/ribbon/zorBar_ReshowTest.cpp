// The re-show of a ribbon's tools: the layout run on an active bar, the ribbon's size and controls, the
// button for the tools that did not fit and its posted messages, lists destroyed by what the re-show
// calls, and the selection.
#include "ToolsTestSupport.h"

#include "ScopedOverride.h"
#include "ZorPopup.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Marks the not-fitting-tools list as opened by the ribbon, as the ribbon's own message does around its drop.
struct TToolsTestSeam {
    static void SetDropNotHitDirectly(TTools &L, bool Value) { L.FState.IsDropNotHitDirectlyNow = Value; }
};

namespace {

// A not-fitting-tools button that tells when its list is asked for.
class TCountingDropBut : public TZorBut {
public:
    using TZorBut::TZorBut;
    void DropList(bool iIsDirectlyDrop) override
    {
        ++Drops;
        WasDirect = iIsDirectlyDrop && Tools && Tools->State().IsDropNotHitDirectlyNow;
    }
    TTools *Tools = nullptr;
    Integer Drops = 0;
    bool WasDirect = false;
};

// The ribbon's side of the posted messages: it shows CurTools.
class TRibMessages : public QObject {
public:
    TTools *CurTools = nullptr;
    Integer Handled = 0;

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        const TMessageEvent *M = AsMessage(E);
        if (!M || !TTools::DoNotHitMessage(CurTools, M->Msg(), M->WParam))
            return false;
        ++Handled;
        return true;
    }
};

class Reshow : public testing::Test {
protected:
    void SetUp() override
    {
        Host.SubMin = 1;
        Host.SubMax = 3;
        Host.Rib.Self_RibLineMaxCount = 3;
        Host.DefaultWidth = 200;
        Host.Window = &Window;
        L = NewList();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<TTools> NewList()
    {
        return std::make_unique<TTools>(ItemClassOf<TTool>, 0, TestRibbon(), TestBar(), QByteArray(), &Host);
    }
    static TTool *Add(TTools &List, Integer Width, Integer Count, const QByteArray &Id)
    {
        TTool *T = List.AddTool(ttButton, Id, -1, 0, Count);
        T->D.IsAutoWidth = false;
        T->D.Width = Width;
        return T;
    }

    QWidget Window;
    TTestHost Host;
    std::unique_ptr<TTools> L;
};

TEST_F(Reshow, LaysOutAndSizesTheRibbon)
{
    QPointer<QWidget> OldChild = new QWidget(&Window);
    Add(*L, 150, 2, "a");
    TTool *B = Add(*L, 150, 1, "b"); // the second line
    TTool *Hidden = Add(*L, 20, 1, "h");
    Hidden->D.VisibleType = tvtHide;
    B->D.Control = OldChild;
    TFontRec SavedFont = RibbonOptions().ToolFontRec;
    RibbonOptions().ToolFontRec.Size = 13;
    Integer After = 0;
    Host.Rib.AfterReshowTools = [&](TTools *T) { After += T == L.get(); };

    EXPECT_TRUE(L->ShowNewTools(false, false));
    RibbonOptions().ToolFontRec = SavedFont;
    EXPECT_EQ(Host.Rib.Width, 200);
    EXPECT_EQ(L->LineHeights, QList<Integer>({44, 22}));
    // The margin above, two lines and the gap between them, and the bar's bottom border.
    const Integer Height = 1 + 44 + LineGap + 22 + 5;
    EXPECT_EQ(Host.Rib.Height, Height);
    ASSERT_EQ(Host.RibSizes.size(), 1);
    EXPECT_EQ(Host.RibSizes[0], std::make_pair(0, Height));
    EXPECT_EQ(Host.ShapeRenewals, 1);
    EXPECT_EQ(Host.RenameKills, 1);
    EXPECT_EQ(Host.RibbonFont.Size(), 13);
    EXPECT_EQ(After, 1);
    // The old controls are gone once the event loop has run, and only visible tools get new ones.
    EXPECT_EQ(B->D.Control, nullptr);
    ASSERT_TRUE(OldChild);
    EXPECT_TRUE(OldChild->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(OldChild);
    EXPECT_EQ(Host.Built.size(), 2);
    EXPECT_FALSE(Host.Built.contains(Hidden));

    // The same height again: no new window shape.
    EXPECT_TRUE(L->ShowNewTools(false, false));
    EXPECT_EQ(Host.ShapeRenewals, 1);
    EXPECT_EQ(Host.RibSizes.size(), 2);

    // The ribbon's own width wins over the host's.
    Host.Rib.OnGetMaxWidth = [](TRibBack *) { return 400; };
    EXPECT_TRUE(L->ShowNewTools(false, false));
    EXPECT_EQ(Host.Rib.Width, 400);
    EXPECT_EQ(L->LineHeights, QList<Integer>({44}));
}

// A ribbon as wide as its tools in the kinds of host that drop from a ribbon.
TEST_F(Reshow, WidthByKindOfHost)
{
    QWidget Control;
    Host.OnBuild = [&](TTool *T) { T->D.Control = &Control; };
    Add(*L, 60, 1, "a");
    Add(*L, 30, 1, "b");
    struct Case {
        TRibPanelType Kind;
        Integer MinFormWidth;
        Integer Wd;
    };
    const Case Cases[] = {
        {rptStandard, 0, 0},       {rptStandardFix, 0, 0},    {rptFreezeTop, 0, 0},    {rptQuickAccess, 0, 92},
        {rptButtonDropped, 0, 92}, {rptNotHitDropped, 0, 92}, {rptMenuDropped, 0, 92}, {rptMenuDropped, 120, 120},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(int(C.Kind));
        Host.PanelType = C.Kind;
        L->MinFormWidth = C.MinFormWidth;
        Host.RibSizes.clear();
        ASSERT_TRUE(L->ShowNewTools(false, false));
        ASSERT_EQ(Host.RibSizes.size(), 1);
        EXPECT_EQ(Host.RibSizes[0].first, C.Wd);
    }
    // Without controls a quick-access row is at least 1 wide, any other at least 10.
    L->GetItem(0)->D.Control = L->GetItem(1)->D.Control = nullptr;
    Host.PanelType = rptQuickAccess;
    L->MinFormWidth = 0;
    EXPECT_EQ(L->CalcToolsWidth(), 1);
    Host.PanelType = rptButtonDropped;
    EXPECT_EQ(L->CalcToolsWidth(), 10);
}

TEST_F(Reshow, InactiveBarOnlyReloads)
{
    Host.BarActive = false;
    Add(*L, 30, 1, "a");
    EXPECT_TRUE(L->ShowNewTools(true, true));
    EXPECT_EQ(Host.BarReloads, 1);
    EXPECT_TRUE(Host.Built.isEmpty());
    EXPECT_TRUE(Host.RibSizes.isEmpty());
    EXPECT_EQ(Host.SelectionEvents, 0);
    EXPECT_EQ(Host.RenameKills, 0);
}

TEST_F(Reshow, ReshowFromInsideAReshowDoesNothing)
{
    Add(*L, 30, 1, "a");
    Add(*L, 30, 1, "b");
    bool Inner = false;
    Host.OnBuild = [&](TTool *) { Inner = L->ShowNewTools(true, true); };
    EXPECT_TRUE(L->ShowNewTools(false, false));
    EXPECT_TRUE(Inner);
    EXPECT_EQ(Host.Built.size(), 2);
    EXPECT_EQ(Host.BarReloads, 0);
    EXPECT_FALSE(L->State().IsIn_ShowNewTools);
}

// Whatever the re-show calls may free the list; it then answers False and touches nothing of it.
TEST_F(Reshow, ListDestroyedByWhatItCalls)
{
    struct Case {
        const char *Name;
        bool IsReload;
        std::function<void(TTestHost &, std::function<void()>)> Arm;
    };
    const Case Cases[] = {
        {"by the reload", true, [](TTestHost &H, std::function<void()> Free) { H.OnBarReload = Free; }},
        {"while its controls are made", false,
         [](TTestHost &H, std::function<void()> Free) { H.OnBuild = [Free](TTool *) { Free(); }; }},
        {"by the selection event", false, [](TTestHost &H, std::function<void()> Free) { H.OnSelectionChange = Free; }},
        {"after the re-show", false,
         [](TTestHost &H, std::function<void()> Free) { H.Rib.AfterReshowTools = [Free](TTools *) { Free(); }; }},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        Host.OnBarReload = nullptr;
        Host.OnBuild = nullptr;
        Host.OnSelectionChange = nullptr;
        Host.Rib.AfterReshowTools = nullptr;
        L = NewList();
        Add(*L, 30, 1, "a");
        C.Arm(Host, [this] { L.reset(); });
        TTools *Shown = L.get();
        EXPECT_FALSE(Shown->ShowNewTools(true, C.IsReload));
        EXPECT_EQ(L, nullptr);
    }
}

// A host that frees something, once, right after the operation of that name.
class TFreeingHost : public TTestHost {
public:
    QByteArray FreeIn;
    std::function<void()> Free;
    QList<QByteArray> Calls;

    void At(const char *Call)
    {
        Calls.append(Call);
        if (FreeIn == Call && Free)
            std::exchange(Free, nullptr)();
    }
    bool IsBarActive(TBar *B) override { return Answer("IsBarActive", TTestHost::IsBarActive(B)); }
    void SaveSelectedTo(TTools *L, TStringArray &Ids) override
    {
        TTestHost::SaveSelectedTo(L, Ids);
        At("SaveSelectedTo");
    }
    void KillRenameMemo_AndDelMouseInControl(TRibBack *R) override
    {
        TTestHost::KillRenameMemo_AndDelMouseInControl(R);
        At("KillRenameMemo_AndDelMouseInControl");
    }
    bool ReloadRibbon(TBar *B, TTool *T) override { return Answer("ReloadRibbon", TTestHost::ReloadRibbon(B, T)); }
    void ToolOverDragging(TRibBack *R, TTool *T) override
    {
        TTestHost::ToolOverDragging(R, T);
        At("ToolOverDragging");
    }
    Integer RibDefaultWidth(TRibBack *R) override { return Answer("RibDefaultWidth", TTestHost::RibDefaultWidth(R)); }
    void FreeChildControls(TRibBack *R) override
    {
        TTestHost::FreeChildControls(R);
        At("FreeChildControls");
    }
    void SetRibFont(TRibBack *R, const TFont &F) override
    {
        TTestHost::SetRibFont(R, F);
        At("SetRibFont");
    }
    Integer GetToolsFitLimitWidth() override
    {
        return Answer("GetToolsFitLimitWidth", TTestHost::GetToolsFitLimitWidth());
    }
    void CalcGroupCapHeight(TRibBack *) override { At("CalcGroupCapHeight"); }
    Integer GetBrdBottomHeight(TBar *B) override
    {
        return Answer("GetBrdBottomHeight", TTestHost::GetBrdBottomHeight(B));
    }
    void BuildToolControls(TTool *T, bool iIsSelectedLook) override
    {
        TTestHost::BuildToolControls(T, iIsSelectedLook);
        At("BuildToolControls");
    }
    void CreateResizer_MouseInControlDirectly(TTool *T, bool iIsLock, bool iIsSelect) override
    {
        TTestHost::CreateResizer_MouseInControlDirectly(T, iIsLock, iIsSelect);
        At("CreateResizer_MouseInControlDirectly");
    }
    void SetRibBackSize(Integer W, Integer H) override
    {
        TTestHost::SetRibBackSize(W, H);
        At("SetRibBackSize");
    }
    void RenewRibShape(TRibBack *R) override
    {
        TTestHost::RenewRibShape(R);
        At("RenewRibShape");
    }
    TZorBut *CreateNotHitBut(TRibBack *R, TTools *L) override
    {
        return Answer("CreateNotHitBut", TTestHost::CreateNotHitBut(R, L));
    }
    void RestoreSaveSelected(TTools *L, bool iIsLock, const TStringArray &Ids) override
    {
        TTestHost::RestoreSaveSelected(L, iIsLock, Ids);
        At("RestoreSaveSelected");
    }
    void ToolsSelectionChanged(TBar *B, bool iIsDestroying) override
    {
        TTestHost::ToolsSelectionChanged(B, iIsDestroying);
        At("ToolsSelectionChanged");
    }

private:
    template <class T>
    T Answer(const char *Call, T Value)
    {
        At(Call);
        return Value;
    }
};

// The controls a re-show frees go in one posted deletion, as each one's own deleteLater would: hidden at once,
// deleted in the next turn, the last made first, and each once.
TEST(ReshowFreed, ControlsFreedAreHiddenAtOnceAndDeletedInTheNextTurnTheLastFirst)
{
    QWidget Window;
    QList<QPointer<QWidget>> Controls;
    QStringList Deleted;
    const auto Make = [&](QWidget *Parent, int Count) {
        for (int I = 0; I < Count; ++I) {
            auto *C = new QWidget(Parent);
            C->setObjectName(QString::number(Controls.size()));
            QObject::connect(C, &QObject::destroyed, [&Deleted, Name = C->objectName()] { Deleted << Name; });
            Controls << C;
        }
    };
    Make(&Window, 4);
    auto *Grandchild = new QWidget(Controls[1]);
    QPointer<QWidget> GrandchildAlive = Grandchild;
    Window.show();
    FreeChildControlsOf(&Window);
    for (const QPointer<QWidget> &C : Controls) {
        ASSERT_TRUE(C);
        EXPECT_TRUE(C->isHidden());
    }
    // One the host deletes itself meanwhile is left to it.
    delete Controls[2].data();
    Deleted.clear();
    // A control made meanwhile is the next show's.
    Make(&Window, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Deleted, (QStringList{"3", "1", "0"}));
    EXPECT_FALSE(GrandchildAlive);
    ASSERT_TRUE(Controls[4]);
    EXPECT_TRUE(Window.findChildren<QObject *>(Qt::FindDirectChildrenOnly) == QList<QObject *>{Controls[4].data()})
        << "nothing else is left on the window";

    // Freed with their window before the next turn, each is deleted once.
    auto *Other = new QWidget;
    Controls.clear();
    Make(Other, 3);
    FreeChildControlsOf(Other);
    Deleted.clear();
    delete Other;
    EXPECT_EQ(Deleted.size(), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Deleted.size(), 3);
    FreeChildControlsOf(nullptr);
    FreeChildControlsOf(&Window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Window.findChildren<QObject *>(Qt::FindDirectChildrenOnly).isEmpty());
}

// Every host operation of a re-show may free the list or the ribbon's window: the re-show answers False and touches
// neither again. One re-show that keeps a selection across a reload, on a one-line ribbon that shrinks its tools,
// leaves a tool out and measures the group captions, makes every one of these calls.
TEST(ReshowFreed, EveryHostCallMayFreeTheListOrTheRibbonsWindow)
{
    const ScopedValue<Integer> CapHeight(RibbonShared().GroupCapHeight, 0);
    const char *const Ops[] = {"IsBarActive",
                               "SaveSelectedTo",
                               "KillRenameMemo_AndDelMouseInControl",
                               "ReloadRibbon",
                               "ToolOverDragging",
                               "RibDefaultWidth",
                               "FreeChildControls",
                               "SetRibFont",
                               "GetToolsFitLimitWidth",
                               "CalcGroupCapHeight",
                               "GetBrdBottomHeight",
                               "BuildToolControls",
                               "CreateResizer_MouseInControlDirectly",
                               "SetRibBackSize",
                               "RenewRibShape",
                               "CreateNotHitBut",
                               "RestoreSaveSelected",
                               "ToolsSelectionChanged",
                               "AfterReshowTools"};
    for (const bool IsWindowFreed : {false, true})
        for (const char *Op : Ops) {
            SCOPED_TRACE(std::string(Op) + (IsWindowFreed ? ", the window" : ", the list"));
            TFreeingHost Host;
            Host.SubMin = 1;
            Host.SubMax = 3;
            Host.Rib.Self_RibLineMaxCount = 1;
            Host.Rib.Self_IsOneLine_ShrinkPanel = true;
            Host.DefaultWidth = 200;
            QPointer<QWidget> Window = new QWidget;
            Host.Window = Window;
            auto L = std::make_unique<TTools>(ItemClassOf<TTool>, 0, TestRibbon(), TestBar(), QByteArray(), &Host);
            for (const char *Id : {"a", "b"}) {
                TTool *T = L->AddTool(ttButton, Id, -1, 0, 0);
                T->D.IsAutoWidth = false;
                T->D.Width = 150;
            }
            Host.CreateResizer_MouseInControlDirectly(L->GetItem(0), true, true);
            Host.Rib.AfterReshowTools = [&Host](TTools *) { Host.At("AfterReshowTools"); };
            Host.FreeIn = Op;
            if (IsWindowFreed)
                Host.Free = [&Host, &Window] {
                    delete Window.data();
                    Host.Window = nullptr;
                };
            else
                Host.Free = [&L] { L.reset(); };
            TTools *const Shown = L.get();
            EXPECT_FALSE(Shown->ShowNewTools(true, true));
            EXPECT_FALSE(Host.Free) << "not called";
            EXPECT_EQ(Host.Calls.last(), Op) << "called on after it";
            EXPECT_EQ(IsWindowFreed, L != nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete Window.data();
        }
}

// A reload inside a reload keeps its own watch: each list learns only of its own destruction.
TEST_F(Reshow, NestedReloads)
{
    auto Inner = NewList();
    Add(*L, 30, 1, "a");
    Add(*Inner, 30, 1, "i");
    bool InnerResult = true;
    Integer Calls = 0;
    Host.OnBarReload = [&] {
        if (++Calls == 1)
            InnerResult = Inner->ShowNewTools(false, true);
        else
            Inner.reset();
    };
    EXPECT_TRUE(L->ShowNewTools(false, true));
    EXPECT_FALSE(InnerResult);
    EXPECT_EQ(Inner, nullptr);
    EXPECT_EQ(Host.Built.size(), 1); // the outer list was laid out

    // The inner reload frees the outer list and keeps its own.
    Inner = NewList();
    Add(*Inner, 30, 1, "i");
    L = NewList();
    Add(*L, 30, 1, "a");
    Calls = 0;
    Host.OnBarReload = [&] {
        if (++Calls == 1)
            InnerResult = Inner->ShowNewTools(false, true);
        else
            L.reset();
    };
    TTools *Outer = L.get();
    EXPECT_FALSE(Outer->ShowNewTools(false, true));
    EXPECT_TRUE(InnerResult);
    EXPECT_FALSE(Inner->State().IsIn_ShowNewTools);
}

TEST_F(Reshow, SelectionIsKeptAcrossAReload)
{
    TTool *A = Add(*L, 30, 1, "a");
    Add(*L, 30, 1, "b");
    Host.CreateResizer_MouseInControlDirectly(A, true, true);
    EXPECT_TRUE(L->ShowNewTools(true, true));
    EXPECT_EQ(Host.Selected, TStringArray({"a"}));
    EXPECT_EQ(Host.Reselected, QList<QByteArray>({"a"}));
    EXPECT_EQ(Host.BuiltSelected, QList<bool>({true, false}));
    EXPECT_TRUE(A->IsSelect());
    EXPECT_EQ(L->GetSelectedToolsCount(), 1);
    EXPECT_EQ(Host.SelectionEvents, 1);

    // Without keeping it, the frames go with the old controls.
    EXPECT_TRUE(L->ShowNewTools(false, false));
    EXPECT_FALSE(A->IsSelect());
}

TEST_F(Reshow, DeselectingEveryTool)
{
    struct Case {
        const char *Name;
        Integer Selected;
        bool IsLock;
        bool Result;
        Integer Events;
    };
    const Case Cases[] = {
        {"nothing selected", 0, false, false, 0},
        {"two selected: the host hears once", 2, false, true, 1},
        {"the call takes the lock: the host does not hear", 2, true, true, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L = NewList();
        for (Integer I = 0; I < 3; ++I) {
            TTool *T = Add(*L, 30, 1, QByteArray::number(I));
            if (I < C.Selected)
                Host.CreateResizer_MouseInControlDirectly(T, true, true);
        }
        Host.SelectionEvents = 0;
        EXPECT_EQ(L->CheckSkipRibbonToolsSelection(C.IsLock), C.Result);
        EXPECT_FALSE(L->IsExistsSelectedTools());
        EXPECT_EQ(Host.SelectionEvents, C.Events);
        EXPECT_FALSE(RibSelect().SelProcLock);
    }
}

// With one line allowed, the tools that do not fit are behind a button at the right end of that line.
TEST_F(Reshow, ButtonForTheToolsThatDidNotFit)
{
    Host.SubMin = 2;
    Host.Rib.Self_RibLineMaxCount = 1;
    Host.Rib.Self_NotHitButDX = 3;
    Add(*L, 150, 0, "a");
    TTool *C = Add(*L, 150, 0, "c");
    EXPECT_TRUE(L->ShowNewTools(false, false));
    EXPECT_EQ(C->D.VisibleType, tvtTempHide);
    const QPointer<TZorBut> But = L->NotHitBut;
    ASSERT_TRUE(But);
    EXPECT_EQ(But->parentWidget(), &Window);
    // 11 wide at the right end, 5 below the line's top, 10 shorter than the line of 44.
    EXPECT_EQ(But->geometry(), QRect(200 - 11 - 3, 1 + 5, 11, 44 - 10));
    EXPECT_EQ(But->Look().PParentPattern, &Host.Rib.FBackBmp);
    EXPECT_TRUE(But->Look().IsParentPattern_BackBmp);
    EXPECT_FALSE(But->IsDrawTriangle());
    EXPECT_FALSE(But->IsDestroyIcon());

    // All fit on a wider ribbon: no button, and the old one is freed.
    Host.DefaultWidth = 400;
    EXPECT_TRUE(L->ShowNewTools(false, false));
    EXPECT_EQ(L->NotHitBut, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(But);
}

// A host that makes no button of its own gets a list button in the ribbon's style.
TEST_F(Reshow, TheButtonForTheToolsThatDidNotFitIsAListButtonUnlessTheHostMakesOne)
{
    Host.Rib.Self_RibLineMaxCount = 1;
    Host.MakeNotHitBut = [](TTools *) { return nullptr; };
    Add(*L, 150, 0, "a");
    Add(*L, 150, 0, "b");
    EXPECT_TRUE(L->ShowNewTools(false, false));
    auto *But = dynamic_cast<TZorButList *>(L->NotHitBut.data());
    ASSERT_TRUE(But);
    EXPECT_EQ(But->parentWidget(), &Window);
    ASSERT_EQ(L->LineHeights.size(), 1);
    EXPECT_EQ(But->geometry(), QRect(200 - 11, 1 + 5, 11, L->LineHeights[0] - 10));
    EXPECT_EQ(But->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(But->OnShowList);
    EXPECT_EQ(But->Look().PParentPattern, &Host.Rib.FBackBmp);
    EXPECT_FALSE(But->IsDrawTriangle());
}

// The messages about the not-fitting-tools list name the list by its id, so one posted for a list that
// the ribbon no longer shows, or that is gone, does nothing.
TEST_F(Reshow, PostedMessagesNameTheListById)
{
    TRibMessages Ribbon;
    Window.installEventFilter(&Ribbon);
    QHash<TTools *, TCountingDropBut *> Buttons;
    Host.MakeNotHitBut = [&](TTools *List) {
        auto *Drop = new TCountingDropBut(&Window);
        Drop->Tools = List;
        Buttons[List] = Drop;
        return Drop;
    };
    Host.Rib.Self_RibLineMaxCount = 1;
    const auto Fill = [&](TTools &List) {
        Add(List, 150, 0, "a");
        Add(List, 150, 0, "b");
        EXPECT_TRUE(List.ShowNewTools(false, false));
    };
    Fill(*L);
    auto Other = NewList();
    Fill(*Other);
    ASSERT_EQ(Buttons.size(), 2);

    // Posted for L, delivered while the ribbon shows Other.
    Ribbon.CurTools = Other.get();
    PostMessage(&Window, WM_NotHitDropDirectly, WPARAM(L->Id));
    QCoreApplication::sendPostedEvents(&Window);
    EXPECT_EQ(Ribbon.Handled, 1);
    EXPECT_EQ(Buttons[L.get()]->Drops, 0);
    EXPECT_EQ(Buttons[Other.get()]->Drops, 0);

    // For the list shown: its list opens as the ribbon's own request.
    PostMessage(&Window, WM_NotHitDropDirectly, WPARAM(Other->Id));
    QCoreApplication::sendPostedEvents(&Window);
    EXPECT_EQ(Buttons[Other.get()]->Drops, 1);
    EXPECT_TRUE(Buttons[Other.get()]->WasDirect);
    EXPECT_FALSE(Other->State().IsDropNotHitDirectlyNow);

    // Posted for a list that is destroyed before it arrives.
    PostMessage(&Window, WM_NotHitRefreshAndDrop, WPARAM(Other->Id));
    Other.reset();
    auto Next = NewList();
    Ribbon.CurTools = Next.get();
    QCoreApplication::sendPostedEvents(&Window);
    EXPECT_EQ(Ribbon.Handled, 3);
    EXPECT_NE(Next->Id, L->Id);

    // The rebuild lays the tools out again, and the list of the button it made opens.
    Ribbon.CurTools = L.get();
    const qsizetype Built = Host.Built.size();
    PostMessage(&Window, WM_NotHitRefreshAndDrop, WPARAM(L->Id));
    QCoreApplication::sendPostedEvents(&Window);
    EXPECT_GT(Host.Built.size(), Built);
    EXPECT_EQ(Ribbon.Handled, 4);
    EXPECT_EQ(L->NotHitBut, Buttons[L.get()]);
    EXPECT_EQ(Buttons[L.get()]->Drops, 1);
    EXPECT_FALSE(Buttons[L.get()]->WasDirect);
    Window.removeEventFilter(&Ribbon);
}

// The ribbon's side of the posted messages, noting them instead.
class TPostedToRibbon : public QObject {
public:
    QList<std::pair<UINT, WPARAM>> Got;

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        const TMessageEvent *M = AsMessage(E);
        if (!M)
            return false;
        Got.append({M->Msg(), M->WParam});
        return true;
    }
};

// The list of the not-fitting-tools button: opened by the user it is left to the ribbon, which lays the
// tools out again and opens it; opened by the ribbon, the host fills it.
class NotHitList : public Reshow {
protected:
    void SetUp() override
    {
        Reshow::SetUp();
        Host.Rib.Self_RibLineMaxCount = 1;
        Host.MakeNotHitBut = [this](TTools *) { return new TZorButList(&Window); };
        Add(*L, 150, 0, "a");
        Add(*L, 150, 0, "b");
        ASSERT_TRUE(L->ShowNewTools(false, false));
        But = dynamic_cast<TZorButList *>(L->NotHitBut.data());
        ASSERT_TRUE(But);
        ASSERT_TRUE(But->OnShowList);
        Pop = std::make_unique<TZorPopup>(&Window, &But->Lister);
        Pop->Owner = But;
        Pop->OnShowList = But->OnShowList;
        But->Lister.Lists.resize(1);
        Window.installEventFilter(&Ribbon);
    }
    void TearDown() override
    {
        Window.removeEventFilter(&Ribbon);
        Pop.reset();
        Reshow::TearDown();
    }
    // True when the list is shown: the button's handler left the showing alone.
    bool Show()
    {
        const bool Shown = Pop->ShowPopup(TRect{0, 0, 20, 20}, false, true);
        QCoreApplication::sendPostedEvents(&Window);
        return Shown;
    }

    TZorButList *But = nullptr;
    std::unique_ptr<TZorPopup> Pop;
    TPostedToRibbon Ribbon;
};

TEST_F(NotHitList, OpenedByTheUserTheRibbonRebuildsAndOpensIt)
{
    Host.CreateResizer_MouseInControlDirectly(L->GetItem(0), false, true);
    EXPECT_FALSE(Show()) << "the popup shows nothing now";
    EXPECT_FALSE(Pop->CheckListFormsExists());
    EXPECT_EQ(Host.FormsFreed, 1);
    EXPECT_EQ(Host.RibbonFocused, 1);
    EXPECT_FALSE(L->IsExistsSelectedTools());
    EXPECT_TRUE(Host.Filled.empty());
    EXPECT_EQ(Ribbon.Got, (QList<std::pair<UINT, WPARAM>>{{WM_NotHitDropDirectly, WPARAM(L->Id)}}));
}

TEST_F(NotHitList, OpenedByTheRibbonTheHostFillsIt)
{
    const struct {
        const char *name;
        bool refresh, designer, withList;
        bool filled;
        QList<std::pair<UINT, WPARAM>> posted;
    } cases[] = {
        {"filled", false, false, true, true, {}},
        {"in the designer the list stays open", false, true, true, true, {}},
        {"a refresh comes first", true, false, true, false, {{WM_NotHitRefreshAndDrop, WPARAM(L->Id)}}},
        {"no list to fill", false, false, false, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedValue Designer(RibbonOptions().RibbonDesignerMode, c.designer);
        Host.Filled.clear();
        Ribbon.Got.clear();
        L->SetNeedRefresh_NotHitBut(c.refresh);
        TToolsTestSeam::SetDropNotHitDirectly(*L, true);
        But->Lister.Lists.resize(c.withList ? 1 : 0);
        const bool Shown = Show();
        TToolsTestSeam::SetDropNotHitDirectly(*L, false);
        EXPECT_EQ(Host.Filled.size(), c.filled ? 1 : 0);
        if (c.filled) {
            EXPECT_EQ(Host.Filled[0], std::make_pair(Pop.get(), L.get()));
        }
        EXPECT_EQ(Ribbon.Got, c.posted);
        EXPECT_FALSE(L->State().IsNeedRefresh_NotHitBut);
        EXPECT_EQ(Shown, !c.refresh);
        EXPECT_EQ(Pop->IsLockAutoClose, c.designer);
        EXPECT_EQ(Host.FormsFreed, 0);
    }
}

TEST_F(NotHitList, AListFreedOnTheWayIsLeftAlone)
{
    Host.OnFreeForms = [this] { L.reset(); };
    Show();
    EXPECT_EQ(Host.RibbonFocused, 0);
    EXPECT_TRUE(Ribbon.Got.isEmpty());
    // The button outlives its list: its list opens without it.
    Show();
    EXPECT_EQ(Host.FormsFreed, 1);
}

// Lists of the tools that drop a panel, and of the not-fitting-tools button, opened for real.
class ToolDropDowns : public Reshow {
protected:
    void SetUp() override
    {
        Reshow::SetUp();
        Window.setGeometry(300, 200, 300, 100);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        for (const char *Id : {"a", "b", "c"}) {
            TTool *T = Add(*L, 40, 0, Id);
            if (std::string(Id) != "c")
                T->D.ListItems = L->NewItemsList(T->D.UniqId, 1);
        }
        // c has items but a plain button: it drops no panel.
        L->GetItem(2)->D.ListItems = L->NewItemsList("c", 1);
        L->GetItem(2)->D.Control = new TZorBut(&Window);
        for (Integer I = 0; I < 2; ++I)
            L->GetItem(I)->D.Control = ListButton(QRect(10 + 50 * I, 10, 40, 24));
        L->NotHitBut = ListButton(QRect(250, 10, 11, 24));
    }
    void TearDown() override
    {
        for (Integer I = 0; I < L->Count(); ++I)
            delete L->GetItem(I)->D.Control;
        delete L->NotHitBut.data();
        Reshow::TearDown();
    }
    TZorButList *ListButton(const QRect &Place)
    {
        auto *B = new TZorButList(&Window);
        B->setGeometry(Place);
        GiveOneItemOnShow(B);
        B->show();
        return B;
    }
    TZorButList *Of(Integer I) const { return dynamic_cast<TZorButList *>(L->GetItem(I)->D.Control); }
    TZorButList *NotHit() const { return dynamic_cast<TZorButList *>(L->NotHitBut.data()); }
};

TEST_F(ToolDropDowns, OnlyAButtonWithItemsAndAListButtonDropsAPanel)
{
    EXPECT_TRUE(L->GetItem(0)->IsCanDropPanel());
    EXPECT_TRUE(L->GetItem(1)->IsCanDropPanel());
    EXPECT_FALSE(L->GetItem(2)->IsCanDropPanel());
    L->GetItem(1)->D.ToolType = ttVerSeparator;
    EXPECT_FALSE(L->GetItem(1)->IsCanDropPanel());
    L->GetItem(1)->D.ToolType = ttButton;
    delete L->GetItem(1)->D.ListItems;
    L->GetItem(1)->D.ListItems = nullptr;
    EXPECT_FALSE(L->GetItem(1)->IsCanDropPanel());
}

TEST_F(ToolDropDowns, OpenListsCloseExceptTheExcludedOne)
{
    EXPECT_FALSE(L->IsExistChildDrop());
    EXPECT_FALSE(L->CloseDroppedDownTools(nullptr, true));
    for (TZorButList *B : {Of(0), Of(1), NotHit()}) {
        B->DropList(true);
        ASSERT_TRUE(B->DownListExist());
        B->Popup()->IsLockAutoClose = true;
    }
    EXPECT_TRUE(L->IsExistChildDrop());

    // Without the tools only the not-fitting-tools list closes.
    EXPECT_TRUE(L->CloseDroppedDownTools(nullptr, false));
    EXPECT_FALSE(NotHit()->DownListExist());
    EXPECT_FALSE(NotHit()->Popup()->IsLockAutoClose);
    EXPECT_TRUE(Of(0)->DownListExist() && Of(1)->DownListExist());

    EXPECT_TRUE(L->CloseDroppedDownTools(Of(0), true));
    EXPECT_TRUE(Of(0)->DownListExist()) << "the excluded list stays open";
    EXPECT_TRUE(Of(0)->Popup()->IsLockAutoClose);
    EXPECT_FALSE(Of(1)->DownListExist());
    EXPECT_TRUE(L->IsExistChildDrop());

    EXPECT_TRUE(L->CloseDroppedDownTools(nullptr, true));
    EXPECT_FALSE(L->IsExistChildDrop());
    EXPECT_FALSE(L->CloseDroppedDownTools(nullptr, true)) << "nothing left to close";
}

TEST_F(ToolDropDowns, ACloseHandlerThatFreesTheListStopsTheWalk)
{
    for (TZorButList *B : {Of(0), Of(1)}) {
        B->DropList(true);
        B->Popup()->IsLockAutoClose = true;
    }
    Of(0)->OnCloseList = [this](QObject *) {
        for (Integer I = 0; I < L->Count(); ++I)
            delete L->GetItem(I)->D.Control;
        delete L->NotHitBut.data();
        L.reset();
    };
    ASSERT_TRUE(Of(0)->DownListExist());
    TTools *List = L.get();
    EXPECT_TRUE(List->CloseDroppedDownTools(nullptr, true));
    EXPECT_EQ(L, nullptr);
    L = NewList();
}

TEST_F(ToolDropDowns, ThePointerOverTheDropPart)
{
    TZorButList *B = Of(0);
    TZorButLook Look = B->Look();
    Look.Surf.TriangleZone = TTriangleZone{5, true, false}; // the whole button drops its list
    B->SetLook(Look);
    QCursor::setPos(B->mapToGlobal(QPoint(20, 12)));
    EXPECT_TRUE(L->GetItem(0)->IsMouseOverDropDown());
    EXPECT_FALSE(L->GetItem(2)->IsMouseOverDropDown()) << "a plain button has no drop part";
    QCursor::setPos(B->mapToGlobal(QPoint(-30, 12)));
    EXPECT_FALSE(L->GetItem(0)->IsMouseOverDropDown());
}

} // namespace
