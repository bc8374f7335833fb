// The layout of a ribbon's tools, headless: fixed-width tools on a ribbon given as plain fields.
// Sub-lines are 22 px high; the ribbon's margins are 2 left and right, 1 at the top.
#include "ToolsTestSupport.h"

#include "zorUni_Lib_TextMeasure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Layout : public THeadlessTools {
protected:
    Layout() : THeadlessTools(1, 3, 3) {}
    Integer CaptionWidth(const QString &Text)
    {
        Host.Canvas.Font = Host.RibbonFont;
        return CalcTextRectWidth(Host.Canvas, Text);
    }
};

// Tools whose sub-lines lie beyond the ribbon's move up, and tools moved up stack under each other.
TEST_F(Layout, SubLinesAreFittedAndStacked)
{
    struct Tool {
        Integer Top, Count, FitTop, FitCount;
    };
    struct Case {
        const char *Name;
        Integer Max;
        bool InGroup; // the caption band takes the bottom sub-line from members
        std::vector<Tool> Tools;
    };
    const Case Cases[] = {
        {"members stored at the caption band stack from the top", 3, true, {{2, 1, 0, 1}, {2, 1, 1, 1}}},
        {"a third moved member finds no room below and starts again",
         3,
         true,
         {{2, 1, 0, 1}, {2, 1, 1, 1}, {2, 1, 0, 1}}},
        {"outside a group the bottom sub-line is free", 3, false, {{2, 1, 2, 1}, {3, 1, 0, 1}}},
        {"too tall reaches down to the bottom", 3, false, {{1, 5, 1, 0}}},
        {"negative values become 0", 3, false, {{-2, -1, 0, 0}}},
        {"a moved tool down to the bottom leaves nothing to stack under", 3, true, {{2, 0, 0, 0}, {2, 1, 0, 1}}},
        {"a tool that stays breaks the stack", 3, true, {{2, 1, 0, 1}, {0, 0, 0, 0}, {2, 1, 0, 1}}},
        {"in a one-sub-line ribbon a member keeps sub-line 0", 1, true, {{0, 1, 0, 1}, {1, 1, 0, 1}}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        Host.SubMax = C.Max;
        if (C.InGroup)
            Add(ttGroup);
        std::vector<TTool *> Tools;
        for (const Tool &T : C.Tools)
            Tools.push_back(Add(ttButton, 20, T.Top, T.Count));
        L->CalcPlacesForOneLineRibbon(false, false);
        for (size_t I = 0; I < Tools.size(); ++I) {
            SCOPED_TRACE(I);
            EXPECT_EQ(Tools[I]->D.SubLineTop, C.Tools[I].FitTop);
            EXPECT_EQ(Tools[I]->D.SubLineCount, C.Tools[I].FitCount);
        }
    }
}

// A tool above the previous one opens a new column right of the widest tool of the column before;
// later tools below it start no further left, and a full-height tool comes after all of them.
TEST_F(Layout, ColumnsOfSubLines)
{
    TTool *A = Add(ttButton, 50, 0, 1);
    TTool *B = Add(ttButton, 30, 1, 1);
    TTool *C = Add(ttButton, 20, 0, 1);
    TTool *D = Add(ttButton, 10, 1, 1);
    TTool *E = Add(ttButton, 16, 2, 1);
    TTool *F = Add(ttButton, 40, 0, 0);
    L->CalcPlacesForOneLineRibbon(false, false);
    EXPECT_EQ(A->D.Left, 2);
    EXPECT_EQ(B->D.Left, 2);
    EXPECT_EQ(C->D.Left, 52);
    EXPECT_EQ(D->D.Left, 52);
    EXPECT_EQ(E->D.Left, 52);
    EXPECT_EQ(F->D.Left, 72);
}

TEST_F(Layout, GroupWidths)
{
    const QString Caption = QStringLiteral("Group caption");
    const Integer C = CaptionWidth(Caption) + 10 + 2 * 14;
    ASSERT_GT(C, 46);
    struct Case {
        const char *Name;
        TToolType MemberType;
        Integer MemberWidth; // the member starts at x 3 in the box
        bool WithCaption;
        Integer Width, Slack;
    };
    const Case Cases[] = {
        {"members ending at 10 give the least width", ttVerSeparator, 7, false, 28, 0},
        {"members ending at 40", ttButton, 37, false, 46, 0},
        {"a caption with two small buttons", ttButton, 37, true, C, C - 46},
    };
    for (const Case &K : Cases) {
        SCOPED_TRACE(K.Name);
        L->Clear();
        TTool *G = Add(ttGroup);
        if (K.WithCaption) {
            G->D.ToolCaptionW = Caption;
            G->D.SmallButtons.resize(2);
        }
        TTool *M = Add(K.MemberType, K.MemberWidth);
        Add(ttGroupEnd);
        TTool *After = Add(ttButton, 20);
        L->CalcPlacesForOneLineRibbon(false, false);
        EXPECT_EQ(M->D.Left, 3);
        EXPECT_EQ(G->D.Width, K.Width);
        EXPECT_EQ(L->Pass.CaptionSlack, K.Slack);
        EXPECT_EQ(After->D.Left, G->D.Left + K.Width);
    }
}

// A group that would start less than 28 px before the line end goes to the next line, unless it is the
// first thing on its line; a group whose members all fit has its box cut at the line end.
TEST_F(Layout, GroupAtTheLineEnd)
{
    Host.Rib.Width = 200; // the line ends at x 198
    struct Case {
        const char *Name;
        Integer Before;      // width of a full-height tool before the group, 0 for none
        Integer MemberWidth; // one member
        Integer GroupLine, GroupWidth;
    };
    const Case Cases[] = {
        {"20 px before the end: next line", 176, 10, 1, 28},
        {"27 px before the end: next line", 169, 20, 1, 29},
        {"28 px before the end, its member fits: the box is cut", 168, 20, 0, 28},
        {"30 px before the end, its member fits: the box is cut", 166, 26, 0, 30},
        {"its one member crosses the end: next line", 120, 80, 1, 89},
        {"first on its line and wider than it: stays", 0, 250, 0, 196},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        if (C.Before)
            Add(ttButton, C.Before);
        TTool *G = Add(ttGroup);
        TTool *M = Add(ttButton, C.MemberWidth);
        Add(ttGroupEnd);
        EXPECT_FALSE(Place());
        EXPECT_EQ(G->D.LineInd, C.GroupLine);
        EXPECT_EQ(M->D.LineInd, C.GroupLine);
        EXPECT_EQ(G->D.Width, C.GroupWidth);
        EXPECT_EQ(G->D.Left, 2 + (C.GroupLine ? 0 : C.Before));
    }
}

// A group with members on both sides of the line end: a first box to the line's end and a second box
// on the next line around the members moved there; one too wide for it is hidden.
TEST_F(Layout, GroupContinuesInASecondBox)
{
    Host.Rib.Width = 200; // 196 available, the line ends at x 198
    TTool *G = Add(ttGroup);
    TTool *M1 = Add(ttButton, 80);  // x 3 .. 83 in the box, from x 6 on the line
    TTool *M2 = Add(ttButton, 80);  // 83 .. 163
    TTool *M3 = Add(ttButton, 40);  // 163 .. 203: crosses the line end
    TTool *M4 = Add(ttButton, 151); // 203 .. 354: no room in the second box
    Add(ttGroupEnd);
    TTool *T = Add(ttButton, 30); // after the box (360 wide) at x 362
    EXPECT_TRUE(Place());         // M4 is left out

    EXPECT_EQ(G->D.LineInd, 0);
    EXPECT_EQ(M1->D.LineInd, 0);
    EXPECT_EQ(M2->D.LineInd, 0);
    EXPECT_EQ(G->D.Width, 196); // the first box runs to the line's end
    // The second box starts where the first member that did not fit started: 163 - 160.
    EXPECT_EQ(M3->D.LineInd, 1);
    EXPECT_EQ(M3->D.Left, 3);
    EXPECT_EQ(M3->D.VisibleType, tvtVisible);
    EXPECT_EQ(M4->D.LineInd, 1);
    EXPECT_EQ(M4->D.VisibleType, tvtTempHide);
    EXPECT_FALSE(G->D.IsAllInclude);
    EXPECT_EQ(G->D.Width2, 43 - 3 + 9); // its members' right end less the first one's left, plus the frame
    // What came after the group moved left by what the boxes saved: 360 - 163 + 3 - 49.
    EXPECT_EQ(T->D.LeftOnOneLine, 362 - 151);
    // and fits beside the second box.
    EXPECT_EQ(T->D.LineInd, 1);
    EXPECT_EQ(T->D.Left, 211 - 160);
    EXPECT_EQ(L->LineHeights.size(), 2);
    // Line 1 starts at the one-line x 166 of the second box's first member.
    EXPECT_EQ(L->X_To_OneLineX(10, 1), 10 + 166 - 2);
    EXPECT_EQ(L->X_To_OneLineX(10, 0), 10);
}

TEST_F(Layout, AllMembersFittingKeepEveryMember)
{
    Host.Rib.Width = 200;
    TTool *G = Add(ttGroup);
    Add(ttButton, 150);
    TTool *M2 = Add(ttButton, 50); // crosses the line end
    Add(ttGroupEnd);
    EXPECT_FALSE(Place());
    EXPECT_TRUE(G->D.IsAllInclude);
    EXPECT_EQ(M2->D.LineInd, 1);
    EXPECT_EQ(M2->D.Left, 3);
    EXPECT_EQ(G->D.Width2, 50 + 9);
}

// With one line allowed, what does not fit is hidden for the moment and reported; the next layout
// shows it again when there is room.
TEST_F(Layout, ToolsBeyondTheLastLineAreHidden)
{
    Host.Rib.Self_RibLineMaxCount = 1;
    TTool *A = Add(ttButton, 150);
    TTool *B = Add(ttButton, 150);
    TTool *C = Add(ttButton, 150);
    EXPECT_TRUE(Place());
    EXPECT_EQ(A->D.VisibleType, tvtVisible);
    EXPECT_EQ(B->D.VisibleType, tvtVisible);
    EXPECT_EQ(C->D.VisibleType, tvtTempHide);
    EXPECT_EQ(L->LineHeights.size(), 1);

    Host.Rib.Width = 600;
    EXPECT_FALSE(Place());
    EXPECT_EQ(C->D.VisibleType, tvtVisible);
    EXPECT_EQ(C->D.Left, 302);

    // A group continued past the last line is also reported, and its second box is hidden.
    L->Clear();
    Host.Rib.Width = 200;
    Add(ttGroup);
    Add(ttButton, 150);
    TTool *M = Add(ttButton, 50);
    Add(ttGroupEnd);
    EXPECT_TRUE(Place());
    EXPECT_EQ(M->D.VisibleType, tvtTempHide);
    EXPECT_EQ(L->LineHeights.size(), 1);
}

// A bar with nothing to show leaves nothing out: no button for tools that did not fit.
TEST_F(Layout, NothingToShowLeavesNothingOut)
{
    struct Case {
        const char *Name;
        std::vector<TToolType> Hidden; // tools the user hid
    };
    const Case Cases[] = {
        {"an empty bar", {}},
        {"a hidden button", {ttButton}},
        {"a hidden group with its member", {ttGroup, ttButton, ttGroupEnd, ttVerSeparator}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        for (const TToolType Type : C.Hidden)
            Add(Type, 30)->D.VisibleType = tvtHide;
        EXPECT_FALSE(Place());
        EXPECT_EQ(L->LineHeights.size(), 1);
        for (Integer I = 0; I < L->Count(); ++I)
            EXPECT_EQ(L->GetItem(I)->D.VisibleType, tvtHide);
    }
}

// Lines beyond 127 keep their numbers and tops.
TEST_F(Layout, ManyLines)
{
    Host.Rib.Self_RibLineMaxCount = 300;
    for (Integer I = 0; I < 200; ++I)
        Add(ttButton, 300, 0, 1);
    EXPECT_FALSE(Place());
    const TTool *Last = L->GetItem(199);
    EXPECT_EQ(Last->D.LineInd, 199);
    EXPECT_EQ(Last->D.ToolTop, 1 + 199 * (22 + LineGap));
    EXPECT_EQ(L->GetAllLinesHeight(), 200 * 22 + 199 * LineGap);
}

// A line count from a bar's text does not make the layout allocate without bound.
TEST_F(Layout, HugeLineCountsAreBounded)
{
    Host.Rib.Self_RibLineMinCount = 2000000000;
    Host.Rib.Self_RibLineMaxCount = 2000000000;
    Add(ttButton, 30);
    EXPECT_FALSE(Place());
    EXPECT_LE(L->LineHeights.size(), 1024);

    // A ribbon with no room places nothing and stops at once.
    Host.Rib.Self_RibLineMinCount = 1;
    Host.Rib.Width = 0;
    EXPECT_TRUE(Place());
    EXPECT_EQ(L->LineHeights.size(), 1);
}

// A fixed width read from a text is capped, so that the places of the tools after it add up in 32 bits.
TEST_F(Layout, AWidthFromATextLeavesRoomForTheToolsAfterIt)
{
    TTools *Shown = nullptr;
    ASSERT_TRUE(L->InsertToolsFromText("Tool=0,Button,a\r\nWidth=2147483647\r\nTool=0,Button,b\r\nWidth=20\r\n", ttfRyn,
                                       false, -1, 0, 0, false, Shown, nullptr));
    ASSERT_EQ(L->Count(), 2);
    TTool *B = L->GetItem(1);
    L->CalcPlacesForOneLineRibbon(false, false);
    EXPECT_EQ(B->D.Left, 2 + 16384);
    EXPECT_FALSE(Place());
    EXPECT_EQ(B->D.LineInd, 1);
    EXPECT_EQ(B->D.Left, 2);
}

TEST_F(Layout, HeightsAndTops)
{
    Host.Rib.Width = 200;
    TTool *A = Add(ttButton, 150, 0, 2);
    TTool *B = Add(ttButton, 150, 0, 1); // crosses the end: the second line
    EXPECT_FALSE(Place());
    ASSERT_EQ(L->LineHeights, QList<Integer>({44, 22}));
    EXPECT_EQ(L->GetAllLinesHeight(), 70);
    EXPECT_EQ(A->D.ToolTop, 1);
    EXPECT_EQ(A->D.Height, 44);
    EXPECT_EQ(B->D.ToolTop, 1 + 44 + LineGap);
    EXPECT_EQ(B->D.Height, 22);

    // Members sit between the group's rows: (66 - caption 16 - 2 x 22) / 3 = 2 px apart.
    L->Clear();
    TTool *G = Add(ttGroup);
    TTool *M0 = Add(ttButton, 30, 0, 1);
    TTool *M1 = Add(ttButton, 30, 1, 1);
    Add(ttGroupEnd);
    TTool *Tall = Add(ttButton, 30, 0, 3);
    EXPECT_FALSE(Place());
    ASSERT_EQ(L->LineHeights, QList<Integer>({66}));
    EXPECT_EQ(G->D.Height, 66);
    EXPECT_EQ(M0->D.ToolTop, 4);
    EXPECT_EQ(M0->D.Height, 22);
    EXPECT_EQ(M1->D.ToolTop, 4 + 24);
    EXPECT_EQ(Tall->D.Height, 66);
}

// The ribbon paints its background for its lines: it is thrown away when they change, and only then.
TEST_F(Layout, BackgroundGoesWhenTheLinesChange)
{
    Host.Rib.Width = 200;
    Add(ttButton, 150, 0, 1);
    TTool *B = Add(ttButton, 150, 0, 1);
    Place();
    Host.Rib.FBackBmp = new TBitmap(10, 10);
    Place();
    EXPECT_NE(Host.Rib.FBackBmp, nullptr);
    B->D.SubLineCount_Start = 2; // the second line grows
    Place();
    EXPECT_EQ(Host.Rib.FBackBmp, nullptr);
    Host.Rib.FBackBmp = new TBitmap(10, 10);
    Host.Rib.Width = 400; // one line
    Place();
    EXPECT_EQ(Host.Rib.FBackBmp, nullptr);
}

// In a ribbon of one sub-line a group is a pixel higher than its line and its members sit 2 px closer.
TEST_F(Layout, OneSubLineRibbon)
{
    Host.SubMax = 1;
    TTool *G = Add(ttGroup);
    TTool *M = Add(ttButton, 30, 0, 1);
    Add(ttGroupEnd);
    EXPECT_FALSE(Place());
    EXPECT_TRUE(L->IsOneSubLineRibbon);
    ASSERT_EQ(L->LineHeights, QList<Integer>({22}));
    EXPECT_EQ(G->D.Height, 23);
    EXPECT_EQ(M->D.SubLineTop, 0);
    EXPECT_EQ(M->D.ToolTop, 0);
    EXPECT_EQ(M->D.Height, 22);
}

// Shrinking and widening a one-line ribbon to the host's width.
TEST_F(Layout, ShrinkWhoseFirstPassGainsNothingIsUndone)
{
    Host.Rib.Self_IsOneLine_ShrinkPanel = true;
    Host.FitLimit = 150;
    TTool *Auto = Add(ttButton, 0, 0, 1);   // measured: 22
    TTool *Wide = Add(ttButton, 200, 1, 1); // below it, it sets the right end
    L->CalcPlacesForOneLineRibbon(false, false);
    ASSERT_EQ(Auto->D.Width, 22);

    // Scaling shrinks the auto button, but the right end stays where the wide one ends.
    L->CalcPlacesForOneLineRibbon(true, false);
    EXPECT_EQ(Auto->D.Width, 22);
    EXPECT_EQ(Wide->D.Width, 200);
    EXPECT_EQ(Auto->D.Left, 2);
    EXPECT_EQ(Wide->D.Left, 2);
    EXPECT_EQ(Auto->D.Width2, 0);
}

TEST_F(Layout, ShrinkScalesAutoWidths)
{
    Host.Rib.Self_IsOneLine_ShrinkPanel = true;
    TTool *Auto = Add(ttButton);
    Auto->D.ToolCaptionW = QStringLiteral("A rather long caption");
    TTool *Fixed = Add(ttButton, 100);
    L->CalcPlacesForOneLineRibbon(false, false);
    const Integer Before = Auto->D.Width;
    Host.FitLimit = 2 + Before + 100 - 30;
    L->CalcPlacesForOneLineRibbon(true, false);
    EXPECT_LT(Auto->D.Width, Before);
    EXPECT_LE(Fixed->D.Left + 100, Host.FitLimit);
    EXPECT_EQ(Fixed->D.Width, 100);
    EXPECT_EQ(Fixed->D.Left, Auto->D.Left + Auto->D.Width);
}

// A caption wider than its group gives its room back first, and what follows moves left by it.
TEST_F(Layout, ShrinkTakesCaptionRoomFirst)
{
    Host.Rib.Self_IsOneLine_ShrinkPanel = true;
    TTool *G = Add(ttGroup);
    G->D.ToolCaptionW = QStringLiteral("A group caption much wider than its content");
    Add(ttButton, 20);
    Add(ttGroupEnd);
    TTool *After = Add(ttButton, 30);
    L->CalcPlacesForOneLineRibbon(false, false);
    const Integer WithCaption = G->D.Width;
    ASSERT_GT(WithCaption, 29 + 10);
    Host.FitLimit = 2 + WithCaption + 30 - 5;
    L->CalcPlacesForOneLineRibbon(true, false);
    EXPECT_EQ(G->D.Width, 29);
    EXPECT_EQ(After->D.Left, 2 + 29);
    EXPECT_EQ(After->D.Width, 30);
}

TEST_F(Layout, ExpandWidensAutoButtonsToTheLimit)
{
    Host.Rib.Self_IsOneLine_ExpandPanel = true;
    Host.FitLimit = 150;
    TTool *A = Add(ttButton, 0, 0, 1); // 22 each, measured
    TTool *F = Add(ttButton, 30, 0, 1);
    TTool *B = Add(ttButton, 0, 0, 1);
    L->CalcPlacesForOneLineRibbon(true, true);
    // 76 -> 118 -> 140 -> 146 -> 148, and the pass that gains nothing more is undone.
    EXPECT_EQ(A->D.Width, 58);
    EXPECT_EQ(F->D.Width, 30);
    EXPECT_EQ(B->D.Width, 58);
    EXPECT_EQ(B->D.Left, 2 + 58 + 30);
    EXPECT_EQ(A->D.DstIcoWidth, 16);
}

TEST_F(Layout, WithoutShrinkOrExpandNoLimitIsAsked)
{
    Host.FitLimit = 10;
    TTool *A = Add(ttButton, 0, 0, 1);
    L->CalcPlacesForOneLineRibbon(false, false);
    EXPECT_EQ(A->D.Width, 22);
    EXPECT_EQ(Host.FitLimitAsks, 0);
}

// The sub-lines that a line uses, raised to the ribbon's least and cut to its most.
TEST_F(Layout, SubLineRangeOfALine)
{
    struct Tool {
        TToolType Type;
        Integer Top, Count;
    };
    struct Case {
        const char *Name;
        Integer Min, Max;
        std::vector<Tool> Tools;
        Integer Top, Bot;
    };
    const Case Cases[] = {
        {"an empty line is its least sub-lines", 3, 8, {}, 0, 2},
        {"raised upwards, not below 0", 3, 8, {{ttButton, 2, 1}}, 0, 2},
        {"raised upwards from sub-line 4", 2, 8, {{ttButton, 4, 1}}, 3, 4},
        {"cut to the most", 1, 3, {{ttButton, 0, 6}}, 0, 2},
        {"a group has its caption band", 1, 8, {{ttGroup, 0, 0}}, 0, 1},
        {"a member is one lower for the band", 1, 8, {{ttGroup, 0, 0}, {ttButton, 1, 2}}, 0, 3},
        {"a group end does not count", 1, 8, {{ttGroupEnd, 5, 1}}, 0, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        Host.SubMin = C.Min;
        Host.SubMax = C.Max;
        for (const Tool &T : C.Tools)
            Add(T.Type, 20, T.Top, T.Count)->D.LineInd = 0;
        L->SetGroupPointers();
        Integer Top = -1, Bot = -1;
        L->GetLineMinMaxSubLines(0, Top, Bot);
        EXPECT_EQ(Top, C.Top);
        EXPECT_EQ(Bot, C.Bot);
    }
}

// Every line's sub-line count from one scan is what the line's own range gives, whatever order the lines' tools
// come in; a line without a tool that spans sub-lines has no count.
TEST_F(Layout, EveryLinesSubLineCountIsItsOwnRange)
{
    struct Tool {
        Integer Line;
        TToolType Type;
        Integer Top, Count;
    };
    const Tool Tools[] = {
        {2, ttButton, 4, 1},   {0, ttButton, 0, 6}, {1, ttGroup, 0, 0},  {1, ttButton, 1, 2},
        {3, ttGroupEnd, 5, 1}, {0, ttButton, 2, 1}, {4, ttButton, 1, 1}, {2, ttButton, 0, 1},
    };
    Host.SubMin = 2;
    Host.SubMax = 4;
    for (const Tool &T : Tools)
        Add(T.Type, 20, T.Top, T.Count)->D.LineInd = T.Line;
    L->SetGroupPointers();
    const QHash<Integer, Integer> Counts = L->LineSubLineCounts();
    EXPECT_EQ(Counts.size(), 4);
    EXPECT_FALSE(Counts.contains(3));
    for (Integer Line : {0, 1, 2, 4}) {
        SCOPED_TRACE(Line);
        Integer Top = -1, Bot = -1;
        L->GetLineMinMaxSubLines(Line, Top, Bot);
        EXPECT_EQ(Counts.value(Line), Bot - Top + 1);
    }
    EXPECT_EQ(Counts.value(0), 4);
}

// A separator's caption follows the sub-lines of its line as the pass has them when it is measured:
// the tools before it fitted to the ribbon, the ones after it as stored.
TEST_F(Layout, CaptionRuleSeesTheLineAsFittedSoFar)
{
    struct Case {
        const char *Name;
        Integer Top, Count; // another tool
        bool IsBefore;
        bool IsFull;
    };
    const Case Cases[] = {
        {"one sub-line: no caption", 0, 1, true, false},
        {"a tall tool before it", 0, 3, true, true},
        {"a tall tool after it", 0, 3, false, true},
        {"before it, too tall: fitted down to sub-line 1", 1, 5, true, false},
        {"after it, too tall and not fitted yet", 1, 5, false, true},
    };
    Integer Widths[2] = {};
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        L->Clear();
        if (C.IsBefore)
            Add(ttButton, 20, C.Top, C.Count);
        TTool *S = Add(ttVerSeparator);
        S->D.ToolCaptionW = QStringLiteral("Caption");
        S->D.ToolCaption_HideByRib_IfSublines_EqualOrLess = 2;
        if (!C.IsBefore)
            Add(ttButton, 20, C.Top, C.Count);
        Place();
        Integer &Known = Widths[C.IsFull];
        if (!Known)
            Known = S->D.Width;
        EXPECT_EQ(S->D.Width, Known);
    }
    EXPECT_EQ(Widths[0], 8);
    EXPECT_NE(Widths[1], 8);
}

// A hidden group gives no room back: what follows it stays where the layout put it.
TEST_F(Layout, HiddenGroupTakesNoPartInShrinking)
{
    Host.Rib.Self_IsOneLine_ShrinkPanel = true;
    TTool *G = Add(ttGroup);
    G->D.VisibleType = tvtHide;
    G->D.Width = 300; // left from when it was shown
    Add(ttButton, 20);
    Add(ttGroupEnd);
    TTool *After = Add(ttButton);
    After->D.ToolCaptionW = QStringLiteral("Caption");
    L->CalcPlacesForOneLineRibbon(false, false);
    const Integer Left = After->D.Left;
    Host.FitLimit = Left + After->D.Width - 1;
    L->CalcPlacesForOneLineRibbon(true, false);
    EXPECT_EQ(After->D.Left, Left);
}

} // namespace
