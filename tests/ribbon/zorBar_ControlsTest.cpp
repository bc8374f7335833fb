// The tools' controls on a real ribbon: which control each tool gets and where, their margins and
// offsets, the places in the ribbon, a click, a drop-down list and the rename of a group.
#include "RibBackTestSupport.h"

#include "ZorBut.h"
#include "ZorControls_GroupBox.h"
#include "ZorControls_Memo.h"
#include "ZorPopup.h"
#include "ZorSep.h"
#include "zorHintApp.h"
#include "zorSelector.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A click as the mouse makes it: moved in, pressed and released.
void Click(QWidget *W)
{
    // The click point is 5 px in from the widget's top-left corner.
    const QPoint P(5, 5);
    // The cursor is first put outside the window and the leave is processed, so the following move
    // is a fresh entry into the widget even if the mouse was last over it.
    QCursor::setPos(W->window()->mapToGlobal(QPoint(-50, -50)));
    QApplication::processEvents(); // the leave, before the move in
    QCursor::setPos(W->mapToGlobal(P));
    QTest::mouseMove(W, P);
    QTest::mousePress(W, Qt::LeftButton, Qt::NoModifier, P);
    QTest::mouseRelease(W, Qt::LeftButton, Qt::NoModifier, P);
}

// With a drop list but neither a whole nor a right triangle, height 22 gives kind 2 and 23 gives
// kind 3, so the boundary is the 22 passed as the last argument. A group end without a list gives
// kind 1, while a plain button gives kind 0.
TEST(ToolControlRules, ButtonKinds)
{
    const struct {
        bool Check, List, Whole, Right;
        Integer Height;
        TGroupBrdType Border;
        Byte Kind;
    } Cases[] = {
        {true, true, true, true, 66, gbtNone, 5},         {false, false, false, false, 66, gbtNone, 0},
        {false, false, false, false, 66, gbtEndGroup, 1}, {false, true, true, false, 66, gbtNone, 4},
        {false, true, false, true, 66, gbtNone, 2},       {false, true, false, false, 22, gbtNone, 2},
        {false, true, false, false, 23, gbtNone, 3},
    };
    for (const auto &C : Cases) {
        TToolData D;
        D.IsWithDropList = C.List;
        D.IsWholeTriangle = C.Whole;
        D.IsTriangleAtRight = C.Right;
        D.Height = C.Height;
        D.GroupBrdType = C.Border;
        EXPECT_EQ(ToolButtonKind(D, C.Check, 22), C.Kind) << int(C.Kind);
    }
}

TEST(ToolControlRules, ButtonMarginsByJoinedBorder)
{
    // Style's four values differ, so each case shows which sides come from the style and which are
    // replaced.
    const TRect Style = Rect(3, 4, 5, 6);
    const struct {
        TGroupBrdType Type;
        Integer AddDY;
        TRect Margs;
    } Cases[] = {{gbtEndGroup, 2, Rect(0, 2, 1, 2)},   {gbtStartGroup, 0, Rect(1, 0, 0, 0)},
                 {gbtWholeGroup, 1, Rect(1, 1, 1, 1)}, {gbtNone, 0, Style},
                 {gbtNone, 3, Rect(3, 3, 5, 3)},       {gbtMiddleInGroup, 2, Rect(3, 2, 5, 2)}};
    for (const auto &C : Cases) {
        const TRect M = ToolButtonMargins(C.Type, Style, C.AddDY);
        EXPECT_EQ(M, C.Margs) << int(C.Type) << " " << C.AddDY;
    }
}

TEST(ToolControlRules, SeparatorOffsets)
{
    const struct {
        TSepOrient Orient;
        Integer Width, Sep, DX;
    } Cases[] = {{soToRight, 10, 6, 2},  {soToLeft, 10, 6, 2}, {soNone, 10, 6, 2},  {soToRight, 8, 5, 2},
                 {soToLeft, 8, 5, 1},    {soToRight, 7, 5, 1}, {soToLeft, 6, 5, 0}, {soToRight, 5, 5, 0},
                 {soToRight, 20, 6, 12}, {soNone, 9, 2, 3}};
    for (const auto &C : Cases)
        EXPECT_EQ(SeparatorControlDX(C.Orient, C.Width, C.Sep), C.DX) << int(C.Orient) << " " << C.Width;
}

TEST(ToolControlRules, SmallButtonPlaces)
{
    // Rect takes left, top, right, bottom. Each small button is 14 wide and 16 high, sits with its
    // bottom at height-1, and the last one ends at width-3. For example, 100x60 with two buttons
    // gives 69..83 and 83..97.
    EXPECT_EQ(SmallButtonRect(100, 60, 2, 0), Rect(69, 43, 83, 59));
    EXPECT_EQ(SmallButtonRect(100, 60, 2, 1), Rect(83, 43, 97, 59));
    EXPECT_EQ(SmallButtonRect(40, 30, 1, 0), Rect(23, 13, 37, 29));
}

TEST(ToolControlRules, RenameMemoWidthWhileTyping)
{
    const struct {
        // Read from the first case: widest text 60 gives width 62, centred on 100, so the left is
        // 100-31=69. Width is held to at least Min, at most 400 and at most the parent's width,
        // and the left edge is shifted to keep the memo inside the parent.
        Integer Widest, Cur, Min, Center, ParentW, Left, W;
    } Cases[] = {
        {60, 40, 40, 100, 400, 69, 62},    // widens to the text
        {10, 40, 40, 100, 400, 80, 40},    // never below the opening width
        {10, 62, 40, 100, 400, 80, 40},    // narrows back to it
        {900, 62, 40, 200, 1000, 0, 400},  // at most 400, kept inside the parent on the left
        {100, 40, 40, 390, 400, 298, 102}, // kept inside on the right
        {500, 40, 40, 100, 300, 0, 300},   // never wider than the parent
    };
    for (const auto &C : Cases) {
        // The top 5 and height 16 passed here come back unchanged in every case.
        const TRect R = RenameMemoPlace(C.Widest, C.Cur, C.Min, C.Center, C.ParentW, 5, 16);
        EXPECT_EQ(R, Bounds(C.Left, 5, C.W, 16)) << C.Widest << " " << C.Cur;
    }
}

TEST(ToolControls, EachToolGetsItsControlInItsParent)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    const struct {
        const char *Id;
        const char *Class;  // "but", "list", "sep", "box"
        const char *Parent; // a group's id, or "" for the ribbon
    } Cases[] = {{"g1", "box", ""},    {"open", "but", "g1"}, {"saveas", "but", "g1"}, {"zoom", "list", "g2"},
                 {"sep", "sep", "g2"}, {"s2", "but", "g3"},   {"alone", "but", ""}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Id);
        TTool *T = R.Tool(C.Id);
        ASSERT_TRUE(T && T->D.Control);
        QWidget *W = T->D.Control;
        const std::string Class = C.Class;
        if (Class == "box")
            EXPECT_TRUE(dynamic_cast<TZorGroupBox *>(W));
        else if (Class == "sep")
            EXPECT_TRUE(dynamic_cast<TZorSep *>(W));
        else
            EXPECT_EQ(dynamic_cast<TZorButList *>(W) != nullptr, Class == "list");
        // An empty parent id means the control sits directly on the ribbon widget.
        QWidget *Expected = *C.Parent ? R.Tool(C.Parent)->D.Control : R.Rib;
        EXPECT_EQ(W->parentWidget(), Expected);
        // The control must also map back to its own tool through the list.
        EXPECT_EQ(R.L->FindToolByControl(W), T);
        EXPECT_TRUE(W->isVisibleTo(R.Rib)); // shown once the re-show is over, without the event loop
    }
    // A group end gets no control of its own.
    EXPECT_EQ(R.Tool("e1")->D.Control, nullptr);
}

TEST(ToolControls, GroupMembersEndAboveTheCaptionStripOfTheirBox)
{
    // The caption height is worked out for the first layout that needs it.
    const Integer Saved = RibbonShared().GroupCapHeight;
    // A zero caption height makes the first layout work the height out, which the next check
    // confirms.
    RibbonShared().GroupCapHeight = 0;
    {
        TRibbonOnHost R;
        ASSERT_TRUE(R.Show(ThreeGroupsText));
        EXPECT_GT(RibbonShared().GroupCapHeight, 0);
        for (const char *Id : {"open", "saveas", "zoom", "sep", "grid", "s1", "s2"}) {
            SCOPED_TRACE(Id);
            QWidget *W = R.Tool(Id)->D.Control;
            auto *Box = dynamic_cast<TZorGroupBox *>(W->parentWidget());
            ASSERT_TRUE(Box);
            TRect Cap;
            Box->GetCapRect(Cap);
            EXPECT_GT(Cap.Height(), 0);
            // QRect::bottom() is inclusive, so the bottom+1 is the first row below the control,
            // and it must not pass the caption strip's top.
            EXPECT_LE(W->geometry().bottom() + 1, Cap.Top);
        }
    }
    // Restored only after the block, once the ribbon built under the zero height has been
    // destroyed.
    RibbonShared().GroupCapHeight = Saved;
}

TEST(ToolControls, AReshowEndsTheDragOverHighlight)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Rib->ToolOverDragging(R.Tool("alone"));
    ASSERT_EQ(R.Rib->State().FToolOverDragging, R.Tool("alone"));
    // A re-show of the tools clears the tool marked as under a drag.
    ASSERT_TRUE(R.L->ShowNewTools(false, false));
    EXPECT_EQ(R.Rib->State().FToolOverDragging, nullptr);
}

TEST(ToolControls, LaidOutPlacesMatchTheControlsAndFindTheirTools)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    for (Integer I = 0; I < R.L->Count(); ++I) {
        TTool *T = R.L->GetItem(I);
        if (T->D.ToolType == ttGroupEnd)
            continue;
        SCOPED_TRACE(T->D.UniqId.constData());
        const TRect V = T->GetRibbonRect_Virt(true), Real = T->GetRibbonRect_Real(true);
        // The real place is the laid-out place moved by the control's own offsets.
        EXPECT_EQ(Real.Left, V.Left + T->D.ControlDX);
        EXPECT_EQ(Real.Top, V.Top + T->D.ControlDY);
        bool First = false;
        // A group is met on its caption band, below its members.
        const TPoint Centre = Point(Real.Left + Real.Width() / 2,
                                    T->D.ToolType == ttGroup ? Real.Bottom - 2 : Real.Top + Real.Height() / 2);
        EXPECT_EQ(R.L->FindToolByRibbonPoint(Centre, First), T);
        // First is true because the point lies in the tool's first place and not in a second one.
        EXPECT_TRUE(First);
        const TPoint S = T->GetScreenPoint_Real(true),
                     O = Point(R.Rib->mapToGlobal(QPoint(0, 0)).x(), R.Rib->mapToGlobal(QPoint(0, 0)).y());
        EXPECT_EQ(S.X - O.X, Real.Left);
        const TPoint Local = T->GetToolPoint_ByRibbonPoint_Real(Real.Left + 3, Real.Top + 4, true);
        EXPECT_EQ(Local, Point(3, 4));
    }
    // A hidden tool is passed over: the point then lies in its group.
    TTool *Grid = R.Tool("grid");
    const TRect G = Grid->GetRibbonRect_Virt(true);
    // After hiding grid, its old place falls through to the group around it, g2.
    Grid->D.VisibleType = tvtHide;
    bool First = false;
    EXPECT_EQ(R.L->FindToolByRibbonPoint(Point(G.Left + 1, G.Top + 1), First), R.Tool("g2"));
    // A point outside the ribbon finds no tool.
    EXPECT_EQ(R.L->FindToolByRibbonPoint(Point(-5, -5), First), nullptr);
}

TEST(ToolControls, GlassHeightOverAControl)
{
    TRibbonOnHost R;
    ASSERT_TRUE(
        R.Show("Tool=0,Button,a\r\nCaption=A\r\nTool=0,Button,low\r\nCaption=L\r\nSubLineTop=2\r\nSubLineCount=1\r\n"));
    const Integer LineH = R.L->GetLineHeight(0);
    ASSERT_EQ(LineH, 66);
    const struct {
        Integer BackGlass;
        const char *Id;
        Integer Glass;
    } Cases[] = {{-1, "a", 66 / 5}, {10, "a", 10}, {-1, "low", 0}, {50, "low", 6}};
    for (const auto &C : Cases) {
        R.Rib->BackGlassHeight = C.BackGlass;
        EXPECT_EQ(R.Tool(C.Id)->GetToolGlassHeight(true), C.Glass) << C.Id << " " << C.BackGlass;
    }
}

TEST(ToolControls, AButtonWithATinyWantedIconShowsNone)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show("Tool=0,Button,a\r\nCaption=A\r\n"));
    TTool *T = R.Tool("a");
    T->D.IcoHandleCur = TestIcon(16, 16);
    // The 16x16 icon is kept for a wanted 16x16, and none is shown for a wanted 6x20. The control
    // is read again after each build.
    for (const auto &[W, H, Shown] : {std::tuple{6, 20, false}, std::tuple{16, 16, true}}) {
        T->D.DstIcoWidth = W;
        T->D.DstIcoHeight = H;
        R.Rib->BuildToolControls(T, false);
        auto *B = static_cast<TZorBut *>(T->D.Control);
        EXPECT_EQ(B->Content().IconHandle != 0, Shown) << W << "x" << H;
    }
}

TEST(ToolControls, SpecialToolsFromTheHostsTables)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show("Tool=0,Button,a\r\nCaption=A\r\nSpecID=7\r\n"));
    TTool *T = R.Tool("a");
    R.Rib->ContextNum = 3;
    // Spec 7 is listed as down for context 3, and the ribbon is in context 3, so the button shows
    // pressed. Its main part is disabled while the button as a whole stays enabled.
    RibbonOptions().DownSpecIds = {{7, 3}};
    RibbonOptions().DisabledMainPartSpecIds = {7};
    R.Rib->BuildToolControls(T, false);
    auto *B = static_cast<TZorBut *>(T->D.Control);
    EXPECT_TRUE(B->Down());
    EXPECT_FALSE(B->EnabledPartMain());
    EXPECT_TRUE(B->Enabled());
    // A different context stops the down state, and the full disabled list disables the whole
    // button.
    RibbonOptions().DownSpecIds = {{7, 4}};
    RibbonOptions().DisabledSpecIds = {7};
    R.Rib->BuildToolControls(T, false);
    B = static_cast<TZorBut *>(T->D.Control);
    EXPECT_FALSE(B->Down());
    EXPECT_FALSE(B->Enabled());
    // RibbonOptions is shared by every test, so the lists are emptied for the tests that follow.
    RibbonOptions().DownSpecIds.clear();
    RibbonOptions().DisabledSpecIds.clear();
    RibbonOptions().DisabledMainPartSpecIds.clear();
}

TEST(ToolControls, SmallButtonsSitAtTheBottomRightOfTheControl)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(
        "Tool=0,Group,g\r\nCaption=Group\r\nWidth=120\r\nTool=0,Button,a\r\nCaption=A\r\nTool=0,EndGroup,e\r\n"));
    TTool *G = R.Tool("g");
    G->D.SmallButtons.resize(2);
    R.Rib->BuildToolControls(G, false);
    auto *Box = static_cast<TZorGroupBox *>(G->D.Control);
    // Two 14-px small buttons plus the 3 px left at the right edge, 2*14+3 = 31, which is the same
    // 3 px that SmallButtonRect keeps from width.
    EXPECT_EQ(Box->SpaceRight(), 2 * 14 + 3);
    for (Integer J = 0; J < 2; ++J) {
        QWidget *S = G->D.SmallButtons[J].SmallControl;
        ASSERT_TRUE(S);
        EXPECT_EQ(S->parentWidget(), Box);
        const TRect E = SmallButtonRect(Box->width(), Box->height(), 2, J);
        // Each small button is parented to the box and placed at SmallButtonRect's corner with a
        // fixed 14x16 size.
        EXPECT_EQ(S->geometry(), QRect(E.Left, E.Top, 14, 16));
    }
}

// The full caption while it is narrower than the group less 4 px, else the short one when there is one.
TEST(ToolControls, GroupCaptionFallsBackToTheShortOneWhenTooWide)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show("Tool=0,Group,g\r\nCaption=A very long group caption\r\nCaptionShort=Short\r\n"
                       "Tool=0,Button,a\r\nCaption=A\r\nTool=0,EndGroup,e\r\n"
                       "Tool=0,Group,h\r\nCaption=A very long group caption\r\n"
                       "Tool=0,Button,b\r\nCaption=B\r\nTool=0,EndGroup,f\r\n"));
    const QString Full = QStringLiteral("A very long group caption");
    const Integer W = R.Tool("g")->GetCaptionTextWidth(Full);
    ASSERT_GT(W, 0);
    const struct {
        const char *Id;
        Integer Width;
        QString Caption;
    } Cases[] = {
        {"g", W + 3, QStringLiteral("Short")},
        {"g", W + 4, QStringLiteral("Short")},
        {"g", W + 5, Full},
        {"h", W, Full}, // no short caption
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Width - W);
        TTool *G = R.Tool(C.Id);
        G->D.Width = C.Width;
        R.Rib->BuildToolControls(G, false);
        EXPECT_EQ(static_cast<TZorGroupBox *>(G->D.Control)->Caption(), C.Caption);
    }
}

TEST(ToolControls, AGroupBoxPaintRepaintsItsButtonsOnceAndStartsNoFurtherPaints)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent));
    QWidget *Box = R.Tool("g1")->D.Control;
    struct TCount : QObject {
        Integer Paints = 0;
        bool eventFilter(QObject *, QEvent *E) override
        {
            // The bool adds 1 for each paint event. Returning false lets every event still reach
            // the widget.
            Paints += E->type() == QEvent::Paint;
            return false;
        }
    } Count;
    const auto Settle = [] {
        // Ten rounds of event processing with short waits let earlier paints finish, so the counts
        // that follow cover only the update below.
        for (Integer I = 0; I < 10; ++I) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    };
    Settle();
    Box->installEventFilter(&Count);
    TCount ButtonCount;
    QWidget *Button = R.Tool("open")->D.Control;
    ASSERT_EQ(Button->parentWidget(), Box);
    Button->installEventFilter(&ButtonCount);
    Box->update();
    Settle();
    EXPECT_GE(Count.Paints, 1);
    EXPECT_LE(Count.Paints, 3);
    // The button is painted exactly as often as its box, so each box paint repaints the button
    // once and neither triggers more paints.
    EXPECT_EQ(ButtonCount.Paints, Count.Paints);
}

TEST(ToolClick, RunsTheHostsCommandOnceAndNotInDesignerMode)
{
    for (const bool Designer : {false, true}) {
        TRibbonOnHost R;
        ASSERT_TRUE(R.Show(ThreeGroupsText));
        R.Parent.show();
        // alone is selected first, so the test can see whether the click clears the selection.
        R.Host.CreateResizer_MouseInControlDirectly(R.Tool("alone"), true, true);
        const bool Saved = RibbonOptions().RibbonDesignerMode;
        // The designer mode is shared, so it is set only for the click and restored right after.
        RibbonOptions().RibbonDesignerMode = Designer;
        Click(R.Tool("open")->D.Control);
        RibbonOptions().RibbonDesignerMode = Saved;
        // In designer mode the click runs no command; otherwise it runs "open" once.
        EXPECT_EQ(R.Host.Commands, Designer ? QList<QByteArray>{} : QList<QByteArray>{"open"});
        EXPECT_EQ(R.Tool("alone")->IsSelect(), Designer); // a click clears the selection first
    }
}

TEST(ToolClick, ACommandThatShowsTheToolsAgainOrClosesTheFormInsideTheClick)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Parent.show();
    R.Host.CloseDropDown = true;
    // The command rebuilds the tools, which replaces the very button being clicked, while the host
    // also closes the drop-down.
    R.Host.OnCommand = [&R](TTool *) { R.L->ShowNewTools(false, false); };
    const QPointer<QWidget> Old = R.Tool("open")->D.Control;
    Click(Old);
    EXPECT_EQ(R.Host.Commands.size(), 1);
    EXPECT_EQ(R.Host.DropDownCloses, 1);
    // The old button is deleted through deferred deletion, not inside its own click, so it only
    // becomes null once deferred deletes are processed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Old.isNull());
    ASSERT_TRUE(R.Tool("open")->D.Control);
    // The new button works as the old one did.
    Click(R.Tool("open")->D.Control);
    EXPECT_EQ(R.Host.Commands.size(), 2);
}

TEST(ToolClick, AHostThatFreesTheWholeRibbonInsideTheCommand)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Parent.show();
    R.Host.CloseDropDown = true;
    // The host destroys the ribbon from within the command; R.Rib is cleared when that happens.
    R.Host.OnCommand = [&R](TTool *) { delete R.Rib.data(); };
    Click(R.Tool("open")->D.Control);
    EXPECT_FALSE(R.Rib);
    EXPECT_EQ(R.Host.Commands.size(), 1);
    EXPECT_EQ(R.Host.DropDownCloses, 1);
    // The list is left without its ribbon, so nothing refers to the destroyed ribbon.
    EXPECT_EQ(R.L->FRibBack, nullptr);
}

TEST(ToolList, OpeningAListClosesTheListOfTheToolsThatDidNotFit)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent));
    TZorButList *NotHit = OpenNotHitList(R);
    ASSERT_TRUE(NotHit->DownListExist());
    // With auto-closing locked, the close checked below must come from opening zoom's list.
    NotHit->Popup()->IsLockAutoClose = true;
    auto *B = static_cast<TZorButList *>(R.Tool("zoom")->D.Control);
    // One list holding one item, so zoom's list has something to show.
    B->Lister.Lists.resize(1);
    B->Lister.Lists[0].ItemDescs.resize(1);
    B->DropList(true);
    EXPECT_FALSE(NotHit->DownListExist());
    EXPECT_TRUE(B->DownListExist()) << "its own list stays";
    // Closed explicitly so the popup does not outlive this test.
    B->Popup()->CloseLists_Immediate();
}

TEST(ToolList, TheHostFillsTheListOfADropDownButton)
{
    for (const bool Designer : {false, true}) {
        TRibbonOnHost R;
        ASSERT_TRUE(R.Show(ThreeGroupsText));
        R.Parent.show();
        QObject *Filled = nullptr;
        // The host's list procedure is handed the popup it has to fill.
        R.Host.ListProc = [&Filled](QObject *P) { Filled = P; };
        auto *B = static_cast<TZorButList *>(R.Tool("zoom")->D.Control);
        B->Lister.Lists.resize(1);
        const bool Saved = RibbonOptions().RibbonDesignerMode;
        RibbonOptions().RibbonDesignerMode = Designer;
        B->DropList(true);
        RibbonOptions().RibbonDesignerMode = Saved;
        EXPECT_EQ(R.Host.ListAsks, 1);
        ASSERT_TRUE(B->Popup());
        EXPECT_EQ(Filled, B->Popup());
        // Designer mode locks the popup against closing by itself; the normal mode does not.
        EXPECT_EQ(B->Popup()->IsLockAutoClose, Designer);
        B->Popup()->CloseLists_Immediate();
    }
}

// A host that frees something, once, right after the step of that name of a tool's list opening.
struct TListStepHost : TRibTestHost {
    QByteArray FreeIn;
    std::function<void()> Free;
    // Each override below does its base step first and then calls At, so a free happens just after
    // the named step.
    void At(const char *Op)
    {
        if (FreeIn == Op && Free)
            std::exchange(Free, nullptr)();
    }
    void FreeAddToolsWin() override
    {
        TRibTestHost::FreeAddToolsWin();
        At("FreeAddToolsWin");
    }
    void SetFocusToRibBack() override
    {
        TRibTestHost::SetFocusToRibBack();
        At("SetFocusToRibBack");
    }
    std::function<void(QObject *)> GetShowListProc(TTool *T) override
    {
        auto Proc = TRibTestHost::GetShowListProc(T);
        At("GetShowListProc");
        return Proc;
    }
    void ClearSelectionInAllHosts(TTools *L) override
    {
        TRibTestHost::ClearSelectionInAllHosts(L);
        At("ClearSelectionInAllHosts");
    }
};

// The host may free the ribbon, and with it the list button and its popup (the sender), from any step of a tool's
// list opening: the opening stops there.
TEST(ToolList, AHostMayFreeTheRibbonWhileAToolOpensItsList)
{
    for (const char *Op :
         {"FreeAddToolsWin", "SetFocusToRibBack", "GetShowListProc", "ClearSelectionInAllHosts", "the filling"}) {
        SCOPED_TRACE(Op);
        // Declared before R, so the lister is destroyed after the ribbon and the popup that use
        // it.
        TListsDescription Lister; // the popup's, which outlives the button
        TRibbonOn<TListStepHost> R;
        ASSERT_TRUE(R.Show(ThreeGroupsText));
        R.Host.ListProc = [&R](QObject *) { R.Host.At("the filling"); };
        TTool *Zoom = R.Tool("zoom");
        auto *B = static_cast<TZorButList *>(Zoom->D.Control);
        const QPointer<TZorPopup> Popup = new TZorPopup(B, &Lister);
        Popup->Owner = B;
        // The popup goes with its button, as a button's own popup does.
        R.Host.FreeIn = Op;
        // The popup is freed together with the ribbon, as it would go with its button.
        R.Host.Free = [&R, &Popup] {
            delete R.Rib.data();
            delete Popup.data();
        };
        // The opening must stop at the step that freed everything and must not touch the destroyed
        // button or popup.
        Zoom->OnToolShowList(Popup);
        EXPECT_FALSE(R.Rib);
        // An empty Free means the named step was actually reached.
        EXPECT_FALSE(R.Host.Free) << "not reached";
    }
}

// A rename in progress on group g1 of the three groups.
template <class THost>
struct TRenamingOn : TRibbonOn<THost> {
    TRenamingOn()
    {
        EXPECT_TRUE(this->Show(ThreeGroupsText));
        this->Parent.show();
        this->Parent.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&this->Parent));
        // The rename starts on g1 through its own control, once the window is active.
        this->Tool("g1")->DoRenameGroupTool(this->Tool("g1")->D.Control);
    }
    void End(WPARAM W)
    {
        // The posted end message is delivered to the ribbon at once, so the rename has ended when
        // End returns.
        PostMessage(this->Rib, WM_RibEndRename, W, 0);
        QApplication::sendPostedEvents(this->Rib);
    }
};
using TRenaming = TRenamingOn<TRibTestHost>;

TEST(ToolRename, EnterStoresTheTrimmedTextOnlyWhenItDiffers)
{
    const struct {
        const char *Typed;
        const char *Caption;
        bool Saved;
    } Cases[] = {{"Documents  ", "Documents", true}, {"Files   ", "Files", false}, {"Files", "Files", false}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Typed);
        TRenaming R;
        ASSERT_TRUE(RibRename().RenameMemo);
        EXPECT_EQ(RibRename().RenameMemo->Text(), QStringLiteral("Files"));
        EXPECT_EQ(RibRename().RenameToolUniqId, "g1");
        RibRename().RenameMemo->SetText(QString::fromLatin1(C.Typed));
        R.End(1);
        EXPECT_EQ(R.Tool("g1")->D.ToolCaptionW, QString::fromLatin1(C.Caption));
        EXPECT_EQ(R.Host.Saved.size(), C.Saved ? 1 : 0);
        // After the end, the shared rename state holds neither the memo nor the tool id.
        EXPECT_FALSE(RibRename().RenameMemo);
        EXPECT_TRUE(RibRename().RenameToolUniqId.isEmpty());
    }
}

TEST(ToolRename, TheEnterKeyStoresExceptOnAReadOnlyBar)
{
    for (const bool ReadOnly : {false, true}) {
        SCOPED_TRACE(ReadOnly);
        TRibbonOnHost R;
        // The host's read-only setting is applied before the ribbon is shown, so the memo opens
        // read-only.
        R.Host.ReadOnly = ReadOnly;
        ASSERT_TRUE(R.Show(ThreeGroupsText));
        R.Parent.show();
        R.Parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&R.Parent));
        R.Tool("g1")->DoRenameGroupTool(R.Tool("g1")->D.Control);
        ASSERT_TRUE(RibRename().RenameMemo);
        EXPECT_EQ(RibRename().RenameMemo->ReadOnly(), ReadOnly);
        RibRename().RenameMemo->SetText(QStringLiteral("Docs"));
        QTest::keyClick(RibRename().RenameMemo->EditWidget(), Qt::Key_Return);
        QApplication::sendPostedEvents(R.Rib);
        EXPECT_FALSE(RibRename().RenameMemo);
        // On a read-only bar Return still closes the memo but keeps the old caption.
        EXPECT_EQ(R.Tool("g1")->D.ToolCaptionW, ReadOnly ? QStringLiteral("Files") : QStringLiteral("Docs"));
    }
}

TEST(ToolRename, EscapeAndTheLossOfTheToolCancel)
{
    {
        TRenaming R;
        ASSERT_TRUE(RibRename().RenameMemo);
        RibRename().RenameMemo->SetText(QStringLiteral("Other"));
        // Escape closes the memo without storing its text.
        QTest::keyClick(RibRename().RenameMemo->EditWidget(), Qt::Key_Escape);
        QApplication::sendPostedEvents(R.Rib);
        EXPECT_FALSE(RibRename().RenameMemo);
        EXPECT_EQ(R.Tool("g1")->D.ToolCaptionW, QStringLiteral("Files"));
    }
    {
        TRenaming R;
        ASSERT_TRUE(RibRename().RenameMemo);
        RibRename().RenameMemo->SetText(QStringLiteral("Other"));
        // The tool is gone before the end arrives, so the rename stores nothing.
        delete R.Tool("g1");
        R.End(1);
        EXPECT_FALSE(RibRename().RenameMemo);
        EXPECT_TRUE(R.Host.Saved.isEmpty());
    }
}

TEST(ToolRename, APastedNameIsCutToTheLongestCaption)
{
    TRenaming R;
    ASSERT_TRUE(RibRename().RenameMemo);
    // Lets the old name be selected first, so the paste replaces it instead of adding to it.
    QCoreApplication::processEvents(); // the selection of the whole old name
    QApplication::clipboard()->setText(QString(3 * MaxGroupCaptionLength, u'n'));
    QTest::keyClick(RibRename().RenameMemo->EditWidget(), Qt::Key_V, Qt::ControlModifier);
    // Three times the limit is pasted, yet the memo keeps only MaxGroupCaptionLength characters.
    EXPECT_EQ(RibRename().RenameMemo->Text().size(), MaxGroupCaptionLength);
    R.End(1);
    EXPECT_EQ(R.Tool("g1")->D.ToolCaptionW, QString(MaxGroupCaptionLength, u'n'));
}

// The list that the stored rename was shown in may lie on another ribbon (a chain of lists shown again): that
// ribbon ends the rename and tells its host, this one does not.
TEST(ToolRename, TheRibbonThatShowsTheRenamedListTellsItsHost)
{
    struct THost : TRibTestHost {
        TTools *ShownInstead = nullptr;
        // The host reports the chain as shown again and gives the other ribbon's list in its
        // place.
        TTools *ReshowChainOfLists(TTools *, bool, bool, bool &iIsDone) override
        {
            iIsDone = true;
            return ShownInstead;
        }
    };
    TRenamingOn<THost> R;
    ASSERT_TRUE(RibRename().RenameMemo);
    // A list placed after a tool counts as a list of tools that did not fit, so the end of the
    // rename shows it again with its chain.
    R.L->AfterTool_UniqId = "alone"; // a list of tools that did not fit: shown again with its chain
    auto *Other = new TRibBack(&R.Parent, false, false, nullptr, nullptr, 22);
    Other->ABars = &R.Host;
    auto OtherList = std::make_unique<TTools>(ItemClassOf<TTool>, 0, Other, TestBar(), QByteArray(), &R.Host);
    Other->CurTools = OtherList.get();
    R.Host.ShownInstead = OtherList.get();
    QList<std::pair<const char *, intptr_t>> Told;
    R.Rib->MessageFunc = [&Told](TMesNum Num, const QString &, intptr_t P1, Integer, Integer, Integer) {
        if (Num == mnAfterCloseRenameCell)
            Told.append({"this", P1});
        return uaOk;
    };
    Other->MessageFunc = [&Told](TMesNum Num, const QString &, intptr_t P1, Integer, Integer, Integer) {
        if (Num == mnAfterCloseRenameCell)
            Told.append({"other", P1});
        return uaOk;
    };
    RibRename().RenameMemo->SetText(QStringLiteral("Documents"));
    // The end message carries 7 in its LPARAM, which is expected back as the message's P1.
    PostMessage(R.Rib, WM_RibEndRename, 1, 7);
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_FALSE(RibRename().RenameMemo);
    EXPECT_EQ(R.Tool("g1")->D.ToolCaptionW, QStringLiteral("Documents"));
    // Only the other ribbon, where the list is now shown, tells its host; this ribbon tells its
    // host nothing.
    ASSERT_EQ(Told.size(), 1);
    EXPECT_STREQ(Told[0].first, "other");
    EXPECT_EQ(Told[0].second, 7);
    // OtherList was created after R and is destroyed before the other ribbon, so that ribbon must
    // stop pointing at it.
    Other->CurTools = nullptr;
}

TEST(ToolRename, TypingWidensTheMemoUpTo400)
{
    TRenaming R;
    ASSERT_TRUE(RibRename().RenameMemo);
    const Integer Opening = RibRename().RenameMemo->width();
    // The memo opens at the minimum width stored in the shared rename state.
    EXPECT_EQ(Opening, RibRename().RenameMemoMinWidth);
    EXPECT_TRUE(RibRename().RenameMemo->BorderRound()); // a rounded shape without a frame
    EXPECT_EQ(RibRename().RenameMemo->BorderStyle(), bsNone);
    RibRename().RenameMemo->SetText(QString(200, QChar('W')));
    // 200 wide letters push the memo to its limit, which is 400 or the ribbon's width when that is
    // smaller.
    EXPECT_EQ(RibRename().RenameMemo->width(), std::min(400, R.Rib->width()));
    RibRename().RenameMemo->SetText(QStringLiteral("x"));
    // Shorter text narrows the memo back, never below its opening width.
    EXPECT_EQ(RibRename().RenameMemo->width(), Opening);
    R.End(0);
}

} // namespace

namespace {

TEST(ToolHints, EnteringAToolShowsItsHintAndLeavingFreesIt)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    TTool *Open = R.Tool("open");
    Open->D.IsShowToolHint = true;
    Open->D.ToolHintW = QStringLiteral("Open a file");
    R.Parent.show();
    R.Parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&R.Parent));
    // Entering a tool that shows hints opens the shared hint window and records the tool in the
    // ribbon's state.
    R.Rib->OnToolMouseEnter(Open->D.Control);
    ASSERT_TRUE(RibbonShared().ToolHintWindow);
    EXPECT_EQ(R.Rib->State().HintForTool, Open);
    // A tool without hints takes the hint away.
    R.Tool("grid")->D.IsShowToolHint = false;
    R.Rib->OnToolMouseEnter(R.Tool("grid")->D.Control);
    // The hint may still exist while it is being freed, so either state counts as gone.
    EXPECT_TRUE(!RibbonShared().ToolHintWindow || RibbonShared().ToolHintWindow->IsFreeing());
    EXPECT_EQ(R.Rib->State().HintForTool, nullptr);
    R.Rib->OnToolMouseEnter(Open->D.Control);
    ASSERT_TRUE(RibbonShared().ToolHintWindow);
    R.Rib->OnToolMouseLeave(Open->D.Control);
    EXPECT_TRUE(!RibbonShared().ToolHintWindow || RibbonShared().ToolHintWindow->IsFreeing());
    // Lets the freed hint window be deleted before the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ToolLook, ASeparatorUnderTheMouseTakesTheHotColours)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    TTool *Sep = R.Tool("sep");
    auto *S = static_cast<TZorSep *>(Sep->D.Control);
    const TRibbonPalette &P = *R.Rib->PPalette;
    // A separator under the mouse takes the palette's hot light and shadow colours.
    Sep->MouseInControlDirectly(true, false);
    EXPECT_EQ(S->ColorLight(), P.HotLight);
    EXPECT_EQ(S->ColorShadow(), P.HotShadow);
    Sep->MouseInControlDirectly(false, false);
    // Leaving sets the light colour back to clNone.
    EXPECT_EQ(S->ColorLight(), clNone);
    TTool *G = R.Tool("g1");
    G->MouseInControlDirectly(true, false);
    // A group box takes the direct mouse-in state itself, not colours.
    EXPECT_TRUE(static_cast<TZorGroupBox *>(G->D.Control)->MouseInControl_Directly());
}

TEST(ToolRename, APostedStartFindsTheGroupByItsIdAgain)
{
    for (const bool Removed : {false, true}) {
        TRibbonOnHost R;
        ASSERT_TRUE(R.Show(ThreeGroupsText));
        R.Parent.show();
        // The start is posted, and it finds the group again by its id when delivered, so a group
        // deleted in between starts no rename.
        R.Rib->PostStartRename(R.Tool("g2"));
        if (Removed)
            delete R.Tool("g2");
        QApplication::sendPostedEvents(R.Rib);
        EXPECT_EQ(bool(RibRename().RenameMemo), !Removed);
        if (RibRename().RenameMemo)
            R.Rib->KillRenameMemo_AndDelMouseInControl();
    }
}

// The bar's list is found by its id for the triangle message.
class TBarLookupHost : public TRibTestHost {
public:
    TTools *List = nullptr;
    // Only bar id 7 resolves to the list; any other id finds none.
    TTools *FindBarToolsByUniqId(Integer Id) override { return Id == 7 ? List : nullptr; }
};

TEST(RibMessages, TheTriangleMessageMovesTheTriangleOfTheNamedTool)
{
    const struct {
        WPARAM W;
        Integer Bar;
        bool Changed, AtRight;
    } Cases[] = {{1, 7, true, true}, {2, 7, true, false}, {3, 7, false, true}, {2, 8, false, true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.W << " bar " << C.Bar);
        TBarLookupHost Host;
        QWidget Parent;
        // The ribbon is a child of Parent and is destroyed with it, after L, which is declared
        // later.
        auto *Rib = new TRibBack(&Parent, false, false, nullptr, nullptr, 22);
        Rib->ABars = &Host;
        TTools L(ItemClassOf<TTool>, 0, Rib, TestBar(), QByteArray(), &Host);
        Host.List = &L;
        Rib->CurTools = &L;
        TTool *T = L.AddTool(ttButton, "b", -1, 0, 0);
        T->D.IsWithDropList = T->D.IsWholeTriangle = T->D.IsTriangleAtRight = true;
        Rib->BarUniqid_ForProc = C.Bar;
        Rib->ToolUniqid_ForProc = "b";
        PostMessage(Rib, WM_RibSetTriangle, C.W, 0);
        QApplication::sendPostedEvents(Rib);
        EXPECT_EQ(!T->D.IsWholeTriangle, C.Changed);
        EXPECT_EQ(T->D.IsTriangleAtRight, C.AtRight);
        // The bar is saved once for each change and never when nothing changed.
        EXPECT_EQ(Host.Saved.size(), C.Changed ? 1 : 0);
        // Cleared before L is destroyed at the end of the iteration, so the ribbon does not point
        // at a destroyed list.
        Rib->CurTools = nullptr;
    }
}

TEST(RibMessages, ReshowRefreshAndTheHostsMessages)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Parent.show();
    const auto Send = [&R](UINT Msg, WPARAM W, LPARAM L) {
        PostMessage(R.Rib, Msg, W, L);
        QApplication::sendPostedEvents(R.Rib);
    };
    // A re-show keeps the selection when asked, and tells the host afterwards when asked.
    R.Host.CreateResizer_MouseInControlDirectly(R.Tool("alone"), true, true);
    const qsizetype Built = R.Host.Built.size();
    // With W 1 the re-show keeps the selection and does not ask the host to refresh.
    Send(WM_RibReshowTools, 1, 0);
    EXPECT_GT(R.Host.Built.size(), Built);
    EXPECT_TRUE(R.Tool("alone")->IsSelect());
    EXPECT_EQ(R.Host.ApplyRefreshes, 0);
    // With W 0 and L 1 the selection is cleared and the host is asked to refresh once.
    Send(WM_RibReshowTools, 0, 1);
    EXPECT_FALSE(R.Tool("alone")->IsSelect());
    EXPECT_EQ(R.Host.ApplyRefreshes, 1);
    // Closing the add form frees the add-tools window and passes the command 42 on to the host.
    Send(WM_RibAfterCloseAddForm, 42, 0);
    EXPECT_EQ(R.Host.AddToolsWinFrees, 1);
    EXPECT_EQ(R.Host.AfterAddFormCommands, QList<Integer>{42});
    Send(WM_RibPopupClosed, 0, 0);
    EXPECT_EQ(R.Host.PopupClosedMessages, 1);
}

TEST(RibBand, APressedGroupKeepsTheBandInsideItsBox)
{
    TRibbonOnHost R;
    ASSERT_TRUE(R.Show(ThreeGroupsText));
    R.Parent.show();
    TTool *G = R.Tool("g1");
    const TRect B = G->GetRibbonRect_Virt(true);
    R.Rib->StartRubberBand(B.Left + 5, B.Top + 5, true, true, G);
    ASSERT_TRUE(RibSelect().RibSelector);
    // The band is held inside the group's box: 3 px in at the left and right, 2 px at the top, and
    // at the bottom half the caption band plus one. With a caption height of 16 that is (16+2)/2+1
    // = 10 px.
    EXPECT_EQ(RibSelect().RibSelector->Margs,
              Rect(B.Left + 3, B.Top + 2, R.Rib->width() - B.Right + 3,
                   R.Rib->height() - B.Bottom + (RibbonShared().GroupCapHeight + 2) / 2 + 1));
    // A second start ends the band in progress instead.
    R.Rib->StartRubberBand(0, 0, true, true, nullptr);
    EXPECT_FALSE(RibSelect().RibSelector);
}

TEST(RibEmptyTexts, AnEmptyRibbonShowsItsTexts)
{
    TRibbonOnHost R;
    R.Parent.show();
    R.Rib->SetTextDragOnEmptyRibbon(QStringLiteral("Drop here"), QStringLiteral("files or tools"));
    // Setting the texts measures them, so their size is known before any paint.
    EXPECT_GT(R.Rib->State().FEmptyTxtSize1, 0);
    QImage Img(R.Rib->size(), QImage::Format_ARGB32);
    QPainter P(&Img);
    R.Rib->Paint(P, Img.rect());
    P.end();
    const QImage Back =
        R.Rib->FBackBmp ? R.Rib->FBackBmp->Image() : BuildBackBitmap(R.Rib->BackParams(), *R.Rib->PPalette);
    Integer Differ = 0;
    for (Integer y = 0; y < Img.height(); ++y)
        for (Integer x = 0; x < Img.width(); ++x)
            Differ += (Img.pixel(x, y) | 0xFF000000u) != (Back.pixel(x, y) | 0xFF000000u);
    // More than 20 changed pixels means the texts were painted over the background.
    EXPECT_GT(Differ, 20);
}

} // namespace

namespace {

TEST(ToolControls, AGroupThatGoesOnToTheNextLineHasASecondBoxPairedWithTheFirst)
{
    TRibbonOnHost R;
    // Six 40-px buttons cannot share one line of a 160-px ribbon, so with up to two lines the
    // group carries on to the second line.
    R.Host.DefaultWidth = 160;
    R.Parent.resize(160, 200);
    R.Rib->Self_RibLineMaxCount = 2;
    QByteArray Text = "Tool=0,Group,g\r\nCaption=Long\r\n";
    for (const char *Id : {"a", "b", "c", "d", "e", "f"})
        Text += QByteArray("Tool=0,Button,") + Id + "\r\nCaption=" + Id + "\r\nWidth=40\r\n";
    Text += "Tool=0,EndGroup,e\r\n";
    ASSERT_TRUE(R.Show(Text));
    TTool *G = R.Tool("g");
    ASSERT_GT(G->D.Width2, 0);
    ASSERT_TRUE(G->IsExistToolControl2());
    auto *Box1 = static_cast<TZorGroupBox *>(G->D.Control);
    auto *Box2 = dynamic_cast<TZorGroupBox *>(G->D.Control2);
    ASSERT_TRUE(Box2);
    EXPECT_EQ(Box2->geometry().topLeft(), QPoint(R.Rib->RibMargs.Left + 1, R.L->GetLineTop(1)));
    // The first box has no right side and the second has no left side, so together they draw as
    // one open group.
    EXPECT_FALSE(Box1->Look().IsDrawRightSide);
    EXPECT_FALSE(Box2->Look().IsDrawLeftSide);
    // The members of the later line sit in the second box, and the places agree with the controls.
    TTool *Last = R.Tool("f");
    ASSERT_GT(Last->D.LineInd, G->D.LineInd);
    EXPECT_EQ(Last->D.Control->parentWidget(), Box2);
    const TRect V = Last->GetRibbonRect_Virt(true), Real = Last->GetRibbonRect_Real(true);
    // In the second box the laid-out place and the control's place share their top-left corner.
    EXPECT_EQ(Point(V.Left, V.Top), Point(Real.Left, Real.Top));
    // The second box's caption band is the group's second place.
    const TRect B2 = G->GetRibbonRect_Virt(false);
    bool First = true;
    EXPECT_EQ(R.L->FindToolByRibbonPoint(Point(B2.Left + 2, B2.Bottom - 2), First), G);
    // First is false because the point lies in the group's second place.
    EXPECT_FALSE(First);
    // A step of one box's animation is the other's too.
    Box1->OnChangeAnimationTimer(Box1, 2);
    // A step set on either box is copied to the other, so both boxes animate together.
    EXPECT_EQ(Box2->State().CurOffice2007Ind, 2);
    Box2->OnChangeAnimationTimer(Box2, 1);
    EXPECT_EQ(Box1->State().CurOffice2007Ind, 1);
}

} // namespace
